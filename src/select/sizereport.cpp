#include "select/sizereport.h"

#include <vector>

#include "util/checked.h"
#include "util/interrupt.h"
#include "util/runstate.h"
#include "util/size_report.h"
#include "util/text.h"

namespace veltrix {

int CompareByBlocksDesc(const TListItem& a, const TListItem& b) {
  if (a.Blocks > b.Blocks) return -1;
  return a.Blocks == b.Blocks ? 0 : 1;
}

void WriteSizeReport() {
  Console().WriteLn("\r\nSorting Files by size...");
  // The report of each medium, by its number.
  std::vector<TTextFile*> reports{nullptr};
  for (TMediumView medium : MadeMedia()) reports.push_back(&medium.SizeFile);
  for (size_t m = 1; m < reports.size(); ++m) reports[m]->Create();
  TList& list = *RunState.FileList;
  SortFileList(list, CompareByBlocksDesc);
  std::string path;
  std::string line;
  for (size_t i = 0; i < list.size(); ++i) {
    CheckInterrupt();
    const TListItem* item = list[i];
    if (item->Medium != 0) {
      path.clear();
      list.AppendPathName(path, *item);
      line.clear();
      AppendSizeReportLine(line, item->Blocks, path);
      reports[item->Medium]->WriteLn(line);
    }
  }
  list.ReleaseEntries();  // all at once: they share their blocks
  for (size_t m = 1; m < reports.size(); ++m) reports[m]->Close();
}

}  // namespace veltrix
