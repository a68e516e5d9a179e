#include <gtest/gtest.h>

#include <random>

#include "select/selection.h"
#include "select/sizereport.h"
#include "util/filelist.h"

namespace veltrix {
namespace {

TList MakeList(const std::vector<std::pair<std::string, int32_t>>& entries) {
  TList list;
  for (const auto& [name, time] : entries) {
    auto item = std::make_unique<TListItem>();
    item->PathName = name;
    item->FileTime = time;
    item->Blocks = time;
    list.push_back(std::move(item));
  }
  return list;
}

std::string Names(const TList& list) {
  std::string names;
  for (const auto& item : list) names += item->PathName;
  return names;
}

TEST(SortFileList, TieOrdersOfTheQuicksort) {
  struct Case {
    std::vector<std::pair<std::string, int32_t>> entries;
    std::string order;
  } cases[] = {
      {{}, ""},
      {{{"A", 1}}, "A"},
      {{{"A", 7}, {"B", 7}}, "BA"},
      {{{"A", 7}, {"B", 7}, {"C", 7}}, "CBA"},
      {{{"A", 7}, {"B", 7}, {"C", 7}, {"D", 7}}, "CDAB"},
      {{{"A", 3}, {"B", 5}, {"C", 3}, {"D", 5}, {"E", 1}}, "BDCAE"},
      {{{"A", 1}, {"B", 2}, {"C", 3}}, "CBA"},
      // A negative time stamp (2044 and later) counts as the oldest.
      {{{"A", -5}, {"B", 2}}, "BA"},
  };
  for (Case& c : cases) {
    TList byTime = MakeList(c.entries);
    SortFileList(byTime, CompareByTimeDesc);
    EXPECT_EQ(Names(byTime), c.order);
    // The size sort is the same quicksort with another comparison.
    TList byBlocks = MakeList(c.entries);
    SortFileList(byBlocks, CompareByBlocksDesc);
    EXPECT_EQ(Names(byBlocks), c.order);
  }
}

// The quicksort written recursively, step by step; the list's sort must leave every input
// exactly as this does.
void RecursiveQuickSort(TList& list, ptrdiff_t L, ptrdiff_t R, TListSortCompare compare) {
  ptrdiff_t I;
  do {
    I = L;
    ptrdiff_t J = R;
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
    if (L < J) RecursiveQuickSort(list, L, J, compare);
    L = I;
  } while (I < R);
}

TEST(SortFileList, LeavesEveryInputAsTheRecursiveQuicksortDoes) {
  std::mt19937 random(20071231);
  for (int round = 0; round < 300; ++round) {
    size_t n = random() % 60 + 1;
    int32_t distinct = static_cast<int32_t>(random() % 8 + 1);  // many ties
    std::vector<std::pair<std::string, int32_t>> entries;
    for (size_t i = 0; i < n; ++i) {
      entries.emplace_back(std::to_string(i) + ",", static_cast<int32_t>(random() % distinct));
    }
    TList actual = MakeList(entries);
    TList expected = MakeList(entries);
    SortFileList(actual, CompareByTimeDesc);
    RecursiveQuickSort(expected, 0, static_cast<ptrdiff_t>(n) - 1, CompareByTimeDesc);
    ASSERT_EQ(Names(actual), Names(expected)) << "round " << round;
  }
}

}  // namespace
}  // namespace veltrix
