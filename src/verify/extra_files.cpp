/*
 * Finds the files below a copy's root that the script does not name. TNamedCopies gathers the
 * named copies by directory key through Add, and the walk tests listed files with Contains,
 * building each directory's probe table at its first test. ReportBelow walks a live tree depth
 * first, ReportExtraFilesOnDisc a disc's flat list; both write one "Extra:" line per unnamed file
 * and return how many.
 */
#include "verify/extra_files.h"

#include <algorithm>
#include <functional>
#include <string_view>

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
  // A failed listing does not stop the walk: it goes on with whatever entries came back and with
  // the rest of the tree.
  if (!files.ListEntries(dir, entries)) {
    // What it holds beyond what was listed cannot be told: said, as an extra would be.
    report.WriteLn("Cannot list: \"" + dir + "\": " + files.LastErrorText());
  }
  // Only the directories and the extra files are put in the order a listing shows: most
  // directories of a copy hold nothing else than what the script names.
  TNamedCopies::TDirectory* names = named.Directory(named.Key(relative));
  std::vector<TNameEntry> subdirectories;
  std::vector<TNameEntry> extras;
  std::string key;
  for (TNameEntry& entry : entries) {
    // Directories are never reported, only entered, even where the script names nothing in them; a
    // file is kept only when its directory's names lack it.
    if (entry.IsDirectory()) {
      subdirectories.push_back(std::move(entry));
    } else if (!named.Contains(names, named.Key(entry.Name, key))) {
      extras.push_back(std::move(entry));
    }
  }
  entries.clear();
  SortAsListed(extras);
  for (const TNameEntry& entry : extras) {
    ++extra;
    report.WriteLn("Extra: \"" + dir + entry.Name + "\"");
  }
  extras.clear();
  SortAsListed(subdirectories);
  // Depth first, after this directory's extras: dir keeps the listed spelling for the lines, and
  // relative is what the keys are made from.
  for (const TNameEntry& subdirectory : subdirectories) {
    ReportBelow(files, dir + subdirectory.Name + "\\", relative + subdirectory.Name + "\\", named,
                report, extra);
  }
}

}  // namespace

std::string TNamedCopies::Key(std::string_view text) const {
  return keepLetterCase_ ? std::string(text) : CaseFolded(text);
}

void TNamedCopies::Add(const std::string& relative) {
  std::string_view dir = DirectoryPart(relative);
  // Consecutive copies of one directory skip the map lookup; last_ stays valid across later
  // inserts, since a rehash of an unordered_map never moves its elements.
  if (last_ == nullptr || dir != lastDir_) {
    lastDir_ = dir;
    last_ = &byDir_[Key(lastDir_)];
  }
  last_->Names.push_back(Key(std::string_view(relative).substr(dir.size())));
  // A new name makes the directory's probe table stale, so Contains rebuilds it at its next look.
  last_->Slots.clear();
}

const std::string& TNamedCopies::Key(std::string_view text, std::string& key) const {
  key.clear();
  if (keepLetterCase_) {
    key.append(text);
  } else {
    AppendCaseFolded(key, text);
  }
  return key;
}

TNamedCopies::TDirectory* TNamedCopies::Directory(const std::string& dir) {
  auto it = byDir_.find(dir);
  return it == byDir_.end() ? nullptr : &it->second;
}

bool TNamedCopies::Contains(TDirectory* dir, const std::string& name) {
  if (dir == nullptr) return false;
  const std::vector<std::string>& names = dir->Names;
  std::vector<uint32_t>& slots = dir->Slots;
  const std::hash<std::string_view> hash;
  if (slots.empty()) {
    size_t size = 16;
    while (size < names.size() * 2) size *= 2;
    slots.assign(size, 0);
    for (size_t i = 0; i < names.size(); ++i) {
      size_t at = hash(names[i]) & (size - 1);
      while (slots[at] != 0) at = (at + 1) & (size - 1);
      // 1 + index, so that 0 marks an empty slot; a duplicate name takes a slot of its own.
      slots[at] = static_cast<uint32_t>(i + 1);
    }
  }
  for (size_t at = hash(name) & (slots.size() - 1); slots[at] != 0;
       at = (at + 1) & (slots.size() - 1)) {
    if (names[slots[at] - 1] == name) return true;
  }
  return false;
}

bool TNamedCopies::Contains(const std::string& dir, const std::string& name) {
  return Contains(Directory(dir), name);
}

int64_t ReportExtraFilesOnDisc(const std::string& root, DiscTree& disc, TNamedCopies& named,
                               TTextFile& report) {
  std::vector<std::string> files;
  disc.ListFiles(files);
  // Byte order, so the lines do not depend on the order ListFiles gives.
  std::sort(files.begin(), files.end());
  int64_t extra = 0;
  const std::string shown = AddBackslash(root);
  for (const std::string& file : files) {
    CheckInterrupt();
    const std::string_view dir = DirectoryPart(file);
    // Each file looks its directory up again, where the walk does it once per directory.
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
