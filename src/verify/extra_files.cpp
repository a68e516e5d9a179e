#include "verify/extra_files.h"

#include <algorithm>

#include "platform/case_fold.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

void ReportBelow(FileSystem& files, const std::string& dir, const std::string& relative,
                 TNamedCopies& named, TTextFile& report, int64_t& extra) {
  CheckInterrupt();
  std::vector<TNameEntry> entries;
  if (!files.ListEntries(dir, entries)) {
    // What it holds beyond what was listed cannot be told: said, as an extra would be.
    report.WriteLn("Cannot list: \"" + dir + "\": " + files.LastErrorText());
  }
  SortAsListed(entries);
  const std::string dirKey = named.Key(relative);
  std::vector<std::string> subdirectories;
  for (const TNameEntry& entry : entries) {
    if (entry.IsDirectory()) {
      subdirectories.push_back(entry.Name);
    } else if (!named.Contains(dirKey, named.Key(entry.Name))) {
      ++extra;
      report.WriteLn("Extra: \"" + dir + entry.Name + "\"");
    }
  }
  for (const std::string& subdirectory : subdirectories) {
    ReportBelow(files, dir + subdirectory + "\\", relative + subdirectory + "\\", named, report,
                extra);
  }
}

}  // namespace

std::string TNamedCopies::Key(std::string_view text) const {
  return keepLetterCase_ ? std::string(text) : CaseFolded(text);
}

void TNamedCopies::Add(const std::string& relative) {
  std::string_view dir = DirectoryPart(relative);
  if (last_ == nullptr || dir != lastDir_) {
    lastDir_ = dir;
    last_ = &byDir_[Key(lastDir_)];
  }
  last_->Names.push_back(Key(std::string_view(relative).substr(dir.size())));
  last_->Sorted = false;
}

bool TNamedCopies::Contains(const std::string& dir, const std::string& name) {
  auto it = byDir_.find(dir);
  if (it == byDir_.end()) return false;
  std::vector<std::string>& names = it->second.Names;
  if (!it->second.Sorted) {
    std::sort(names.begin(), names.end());
    it->second.Sorted = true;
  }
  return std::binary_search(names.begin(), names.end(), name);
}

int64_t ReportExtraFilesOnDisc(const std::string& root, DiscTree& disc, TNamedCopies& named,
                               TTextFile& report) {
  std::vector<std::string> files;
  disc.ListFiles(files);
  std::sort(files.begin(), files.end());
  int64_t extra = 0;
  const std::string shown = AddBackslash(root);
  for (const std::string& file : files) {
    CheckInterrupt();
    const std::string_view dir = DirectoryPart(file);
    if (named.Contains(named.Key(dir), named.Key(std::string_view(file).substr(dir.size())))) {
      continue;
    }
    ++extra;
    report.WriteLn("Extra: \"" + shown + file + "\"");
  }
  return extra;
}

int64_t ReportExtraFiles(FileSystem& files, const std::string& root, TNamedCopies& named,
                         TTextFile& report) {
  int64_t extra = 0;
  ReportBelow(files, AddBackslash(root), "", named, report, extra);
  return extra;
}

}  // namespace veltrix
