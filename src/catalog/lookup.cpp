#include "catalog/lookup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"

namespace veltrix {

int32_t LookUpFiles(const TCatalogText& catalog, std::string_view text, bool foldCase) {
  const std::string wanted = foldCase ? CaseFolded(text) : std::string(text);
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
    if ((foldCase ? folded : path).find(wanted) != std::string::npos) found.push_back(i);
  }
  // The newest first; one file on several media, in the order they were recorded.
  std::stable_sort(found.begin(), found.end(), [&](size_t a, size_t b) {
    return catalog.Files[a].WriteTime > catalog.Files[b].WriteTime;
  });
  size_t labelWidth = 0;
  for (size_t i : found) {
    labelWidth = std::max(labelWidth, catalog.Media[catalog.Files[i].Medium].Label.size());
  }
  std::string line;
  for (size_t i : found) {
    const TCatalogFile& file = catalog.Files[i];
    line = PadRight(catalog.Media[file.Medium].Label, ' ', labelWidth);
    line += "  ";
    const std::string size = Commaize(file.Bytes);
    line.append(size.size() < 14 ? 14 - size.size() : 0, ' ');
    line += size;
    line += " bytes";
    line += "  ";
    AppendDateTimeText(line, file.Time);
    line += "  ";
    line += SourceOf(catalog, file);
    Console().WriteLn(line);
  }
  const std::string count =
      Commaize(static_cast<int64_t>(found.size())) + (found.size() == 1 ? " file" : " files");
  Console().WriteLn("\r\nFound " + count + " whose path holds \"" + std::string(text) +
                    "\", in the catalog of " +
                    Commaize(static_cast<int64_t>(catalog.Media.size())) +
                    (catalog.Media.size() == 1 ? " medium." : " media."));
  return found.empty() ? 1 : 0;
}

}  // namespace veltrix
