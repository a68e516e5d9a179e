#include "select/sizereport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "records/run_files.h"
#include "records/size_report.h"
#include "util/checked.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"

namespace veltrix {

int CompareByBlocksDesc(const TListItem& a, const TListItem& b) {
  if (a.Blocks() > b.Blocks()) return -1;
  return a.Blocks() == b.Blocks() ? 0 : 1;
}

void WriteSizeReport(TList& list, size_t media, FileSystem& files, LocaleTexts& texts) {
  // Each medium's report, by its number; the first medium's even where the run made none (after a
  // failure before the selection took a file), empty.
  media = std::max<size_t>(1, media);
  std::vector<std::unique_ptr<TTextFile>> reports;
  for (size_t m = 1; m <= media; ++m) {
    reports.push_back(std::make_unique<TTextFile>(
        MediumFileName(kSizeReportName, static_cast<int32_t>(m)), kRunFileBufferSize));
    reports.back()->Create(files, texts);
  }
  SortFileList(list,
               [](const TListItem& a, const TListItem& b) { return CompareByBlocksDesc(a, b); });
  std::string path;
  for (size_t i = 0; i < list.size(); ++i) {
    CheckInterrupt();
    list.FetchAhead(i);
    const TListItem* item = list[i];
    if (item->Medium != 0) {
      path.clear();
      list.AppendPathName(path, *item);
      TTextFile& report = *reports[item->Medium - 1u];
      AppendSizeReportLine(report.BeginLine(), item->Blocks(), path);
      report.EndLine();
    }
  }
  list.ReleaseEntries();  // all at once: they share their blocks
  for (auto& report : reports) report->Close();
}

}  // namespace veltrix
