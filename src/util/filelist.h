// The file entries of a run and the sort that orders them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrix {

// One file found by the scan. Entries are made by a TList only, which keeps each entry's name
// right behind it and its directory's text once for all the entries in that directory.
struct TListItem {
  // The last part of the path, after its directory part.
  std::string_view Name() const {
    if (nameLength_ != kWide) return {reinterpret_cast<const char*>(this + 1), nameLength_};
    const TWide& wide = Wide();
    return {reinterpret_cast<const char*>(&wide + 1), static_cast<size_t>(wide.NameLength)};
  }

  // Its size in 2048-byte blocks, rounded up.
  int64_t Blocks() const { return nameLength_ != kWide ? blocks_ : Wide().Blocks; }
  // Its size in bytes: Blocks whole, less what the last block leaves unused.
  int64_t Bytes() const { return Blocks() * 2048 - Slack; }

  int64_t WriteTime = 0;  // last write, UTC, as TSearchRec::WriteTime; 0 where not told
  int32_t FileTime = 0;   // last write, packed DOS date-time, local time
  // Entries added one after another with the same directory part share a number, under which
  // the list keeps that part's text, and what is made once per directory can be found again.
  uint32_t DirNumber = 0;

 private:
  friend class TList;
  // What does not fit the entry's own fields (a name of 255 bytes or more, a block count beyond
  // 32 bits or below 0), kept between the entry and its name where nameLength_ is kWide: rare, so
  // that the entry of every other file stays within 24 bytes.
  static constexpr uint8_t kWide = 255;
  struct TWide {
    int64_t Blocks;
    uint64_t NameLength;
  };
  const TWide& Wide() const { return *reinterpret_cast<const TWide*>(this + 1); }

  uint32_t blocks_ = 0;

 public:
  // The bytes of the last block the file leaves unused (below 2048), held with the flags in one
  // unit of two bytes (of one type, as Windows' compilers pack only such).
  uint16_t Slack : 11 = 0;
  uint16_t Included : 1 = 0;  // a medium takes it
  // Hidden or system: the command interpreter's copy does not see such a file.
  uint16_t HiddenOrSystem : 1 = 0;
  // How the .cmd writes its line (a TLineForm), as the plan holds it (TMediaPlan::Forms), given
  // with Medium; 0 until then.
  uint16_t Form : 2 = 0;
  uint8_t Medium = 0;  // the medium that takes it, from 1; 0 while none does

 private:
  uint8_t nameLength_ = 0;
};

// Every run holds one entry per file: a million of them within 24 MB.
static_assert(sizeof(TListItem) == 24, "an entry grows every run's memory by a million times");

// The entries in list order. A list owns its entries and their texts, kept together in blocks of
// 2 MiB: a million small allocations would cost more time and memory than the entries
// themselves. A path is mostly its directory part, which the entries of a directory share.
// Sorting moves the pointers, never the entries.
class TList {
 public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  ~TList();

  // A new entry at the end, its path the two pieces joined, Included false.
  TListItem& Add(std::string_view pathStart, std::string_view pathEnd, int32_t fileTime,
                 int64_t blocks);

  // The directory part of an entry's path: all of it up to its last '\' or ':'.
  std::string_view DirectoryOf(const TListItem& item) const {
    const TDirText& dir = dirs_[item.DirNumber];
    return {dirTexts_.data() + dir.Start, dir.Length};
  }

  // An entry's full path, appended to text.
  void AppendPathName(std::string& text, const TListItem& item) const {
    text += DirectoryOf(item);
    text += item.Name();
  }

  // How many directory numbers the entries have: each is below this.
  uint32_t DirCount() const { return static_cast<uint32_t>(dirs_.size()); }

  // Releases every entry; the list keeps its length, each place empty.
  void ReleaseEntries();

  // A pass at entry i asks the processor to fetch the entry a few places ahead, where there is
  // one: a pass over a list far larger than its caches, in an order other than the one its entries
  // were made in, reads each entry from memory (bench/RESULTS.md, "A medium's plan").
  void FetchAhead(size_t i) const {
    constexpr size_t kAhead = 16;
    if (i + kAhead < items_.size()) __builtin_prefetch(items_[i + kAhead]);
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  TListItem* operator[](size_t i) const { return items_[i]; }
  std::vector<TListItem*>& Items() { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  // A block of kBlockSize bytes, or of its own size for an entry too long for one.
  static constexpr size_t kBlockSize = size_t{2} << 20;
  using TBlock = std::unique_ptr<std::byte[]>;

  void NewBlock(size_t atLeast);

  std::vector<TListItem*> items_;
  std::vector<TBlock> blocks_;
  std::byte* free_ = nullptr;  // the unused end of the newest block
  size_t freeSize_ = 0;
  // The directory parts, by number: one text holds them all, so that finding one reads a small
  // table rather than a string apart for each.
  struct TDirText {
    size_t Start;
    size_t Length;
  };
  std::vector<TDirText> dirs_;
  std::string dirTexts_;
};

namespace detail {

// The run's quicksort on any sequence: less(a, b) and greater(a, b) tell whether a goes before or
// after b, and pivots are taken by value, as an entry the exchanges may move.
template <typename T, typename Less, typename Greater>
void QuickSort(std::vector<T>& list, Less less, Greater greater) {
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
      const T P = list[(L + R) / 2];
      do {
        while (less(list[I], P)) ++I;
        while (greater(list[J], P)) --J;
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

}  // namespace detail

// Sorts in place with the run's quicksort; compare(a, b) is negative when a goes before b, zero
// when the two are equal for the sort, positive when a goes after b. It is not stable: the order
// it leaves equal entries in decides which of equally old files are taken, so it must not be
// exchanged for another sort. A comparison handed in as a lambda is compiled into the sort.
template <typename Compare>
void SortFileList(TList& list, Compare compare) {
  detail::QuickSort(
      list.Items(), [&compare](TListItem* a, TListItem* b) { return compare(*a, *b) < 0; },
      [&compare](TListItem* a, TListItem* b) { return compare(*a, *b) > 0; });
}

}  // namespace veltrix
