#include "util/filelist.h"

#include <utility>

namespace veltrix {

void SortFileList(TList& list, TListSortCompare compare) {
  if (list.empty()) return;
  // Ranges still to sort. A range pushed here waits until the range taken before it is sorted
  // completely, which is the order of the recursive form, without its depth on the call stack.
  std::vector<std::pair<ptrdiff_t, ptrdiff_t>> pending{
      {0, static_cast<ptrdiff_t>(list.size()) - 1}};
  while (!pending.empty()) {
    auto [L, R] = pending.back();
    pending.pop_back();
    ptrdiff_t I;
    do {
      I = L;
      ptrdiff_t J = R;
      // The pivot is the entry itself, wherever the exchanges move it.
      const TListItem* P = list[(L + R) / 2].get();
      do {
        while (compare(*list[I], *P) < 0) ++I;
        while (compare(*list[J], *P) > 0) --J;
        if (I <= J) {
          std::swap(list[I], list[J]);
          ++I;
          --J;
        }
      } while (I <= J);
      if (L < J) {
        // Sort L..J first; I..R waits on the stack below it.
        if (I < R) pending.emplace_back(I, R);
        pending.emplace_back(L, J);
        break;
      }
      L = I;
    } while (I < R);
  }
}

}  // namespace veltrix
