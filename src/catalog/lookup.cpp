#include "catalog/lookup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"

namespace veltrix {

int32_t LookUpFiles(const TCatalogText& catalog, std::string_view text, bool foldCase,
                    const TLocaleSettings& dates, TTextFile& console) {
  const std::string wanted = foldCase ? CaseFolded(text) : std::string(text);
  // The source's root is kept upper-cased (a to z) as the run spelled it: where letter case counts
  // elsewhere, text found in a medium's root ignoring that case finds all its files.
  std::vector<bool> inRoot(catalog.Media.size(), false);
  if (!foldCase) {
    std::string upper(text);
    for (char& c : upper) c = UpperAz(c);
    for (size_t m = 0; m < catalog.Media.size(); ++m) {
      inRoot[m] = catalog.Media[m].SourceRoot.find(upper) != std::string::npos;
    }
  }
  std::vector<size_t> found;
  std::string path;
  std::string folded;
  for (size_t i = 0; i < catalog.Files.size(); ++i) {
    if ((i & 0xFFFF) == 0) CheckInterrupt();
    path.clear();
    AppendSourceOf(path, catalog, catalog.Files[i]);
    if (foldCase) {
      folded.clear();
      AppendCaseFolded(folded, path);
    }
    const std::string& root = catalog.Media[catalog.Files[i].Medium].SourceRoot;
    const size_t rootSize = path.starts_with(root) ? root.size() : 0;
    if (inRoot[catalog.Files[i].Medium] ||
        (foldCase ? folded.find(wanted) != std::string::npos
                  : HoldsKeepingRootCase(path, rootSize, wanted))) {
      found.push_back(i);
    }
  }
  // The newest first; one file on several media, in the order they were recorded.
  std::stable_sort(found.begin(), found.end(), [&](size_t a, size_t b) {
    return catalog.Files[a].WriteTime > catalog.Files[b].WriteTime;
  });
  // A medium a check found not whole is named so: the file may be lost from it.
  auto label = [&](uint32_t m) {
    const TCatalogMedium& medium = catalog.Media[m];
    return medium.NotWhole ? medium.Label + " (found not whole)" : medium.Label;
  };
  size_t labelWidth = 0;
  for (size_t i : found) labelWidth = std::max(labelWidth, label(catalog.Files[i].Medium).size());
  std::string line;
  for (size_t i : found) {
    const TCatalogFile& file = catalog.Files[i];
    line = PadRight(label(file.Medium), ' ', labelWidth);
    line += "  ";
    const std::string size = Commaize(file.Bytes);
    line.append(size.size() < 14 ? 14 - size.size() : 0, ' ');
    line += size;
    line += " bytes";
    line += "  ";
    AppendDateTimeText(line, file.Time, dates);
    line += "  ";
    line += SourceOf(catalog, file);
    console.WriteLn(line);
  }
  // Which copies of such a medium were found damaged: another copy of it may be whole.
  std::vector<bool> said(catalog.Media.size(), false);
  for (size_t i : found) {
    const uint32_t m = catalog.Files[i].Medium;
    if (!catalog.Media[m].NotWhole || said[m]) continue;
    said[m] = true;
    console.WriteLn("\"" + catalog.Media[m].Label +
                    "\" is not whole: " + DamageText(catalog.Media[m]) + ".");
  }
  const std::string count =
      Commaize(static_cast<int64_t>(found.size())) + (found.size() == 1 ? " file" : " files");
  console.WriteLn("\r\nFound " + count + " whose path holds \"" + std::string(text) +
                  "\", in the catalog of " + Commaize(static_cast<int64_t>(catalog.Media.size())) +
                  (catalog.Media.size() == 1 ? " medium." : " media."));
  return found.empty() ? 1 : 0;
}

}  // namespace veltrix
