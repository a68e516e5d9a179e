#include "select/sizereport.h"

#include "main/runstate.h"
#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr size_t kSizeWidth = 16;

}  // namespace

int CompareByBlocksDesc(const TListItem& a, const TListItem& b) {
  if (a.Blocks > b.Blocks) return -1;
  return a.Blocks == b.Blocks ? 0 : 1;
}

void WriteSizeReport() {
  Console().WriteLn("\r\nSorting Files by size...");
  RunState.SizeFile.Create();
  TList& list = *RunState.FileList;
  SortFileList(list, CompareByBlocksDesc);
  for (auto& item : list) {
    if (item->Included) {
      std::string bytes = Commaize(CheckedMul<int64_t>(item->Blocks, BLOCK_SIZE));
      RunState.SizeFile.WriteLn(RightAligned(bytes, kSizeWidth) + " " + item->PathName);
    }
    item.reset();
  }
  RunState.SizeFile.Close();
}

}  // namespace veltrix
