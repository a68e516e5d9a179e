#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "select/selection.h"
#include "select/sizereport.h"
#include "util/filelist.h"
#include "util/text.h"

namespace veltrix {
namespace {

void Fill(TList& list, const std::vector<std::pair<std::string, int32_t>>& entries) {
  for (const auto& [name, time] : entries) list.Add(name, "", time, time);
}

std::string Names(const TList& list) {
  std::string names;
  for (const auto& item : list) list.AppendPathName(names, *item);
  return names;
}

std::string PathName(const TList& list, const TListItem& item) {
  std::string path;
  list.AppendPathName(path, item);
  return path;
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
    TList byTime;
    Fill(byTime, c.entries);
    SortFileList(byTime, CompareByTimeDesc);
    EXPECT_EQ(Names(byTime), c.order);
    // The size sort is the same quicksort with another comparison.
    TList byBlocks;
    Fill(byBlocks, c.entries);
    SortFileList(byBlocks, CompareByBlocksDesc);
    EXPECT_EQ(Names(byBlocks), c.order);
  }
}

// The quicksort written recursively, step by step; the list's sort must leave every input
// exactly as this does.
void RecursiveQuickSort(std::vector<TListItem*>& list, ptrdiff_t L, ptrdiff_t R,
                        int (*compare)(const TListItem&, const TListItem&)) {
  ptrdiff_t I;
  do {
    I = L;
    ptrdiff_t J = R;
    const TListItem* P = list[(L + R) / 2];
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
    TList actual;
    TList expected;
    Fill(actual, entries);
    Fill(expected, entries);
    SortFileList(actual, CompareByTimeDesc);
    RecursiveQuickSort(expected.Items(), 0, static_cast<ptrdiff_t>(n) - 1, CompareByTimeDesc);
    ASSERT_EQ(Names(actual), Names(expected)) << "round " << round;
  }
}

// Entries keep their paths and fields wherever the list's storage puts them.
TEST(TList, EntriesHoldTheirJoinedPathsAcrossStorageBlocks) {
  TList list;
  std::vector<std::string> paths;
  for (int i = 0; i < 20000; ++i) {
    // Now and then a path longer than a block of storage.
    std::string name = i % 5000 == 7 ? std::string(3 << 20, 'x') : std::to_string(i) + ".txt";
    paths.push_back("C:\\DIR" + std::to_string(i % 7) + "\\" + name);
    list.Add("C:\\DIR" + std::to_string(i % 7) + "\\", name, i, -i);
  }
  ASSERT_EQ(list.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_EQ(PathName(list, *list[i]), paths[i]);
    ASSERT_EQ(list[i]->FileTime, static_cast<int32_t>(i));
    ASSERT_EQ(list[i]->Blocks(), -static_cast<int64_t>(i));
    ASSERT_FALSE(list[i]->Included);
  }
  EXPECT_EQ(list.DirCount(), 20000u);  // the directory changes with every entry
  list.ReleaseEntries();
  EXPECT_EQ(list.size(), paths.size());
  EXPECT_EQ(list[0], nullptr);
}

// An entry holds its size, name and flags exactly at every width: most fit the entry's own small
// fields, and a long name or a size beyond them is kept beside it, among entries that are not.
TEST(TList, EntriesKeepSizesAndNamesBeyondTheirSmallFields) {
  struct Case {
    size_t nameLength;
    int64_t blocks;
    uint16_t slack;
  } cases[] = {
      {1, 0, 0},
      {254, 1, 2047},
      {255, 2, 1},
      {256, 3, 0},
      {4000, int64_t{1} << 40, 5},         // a name no file system gives, a sparse file of 2 PiB
      {7, UINT32_MAX, 2047},               // the largest size the entry's own field holds
      {8, int64_t{UINT32_MAX} + 1, 2047},  // and the smallest it does not
      {9, INT64_MAX / 2048, 0},            // the largest size in bytes a file may have
      {10, -1, 0},
  };
  TList list;
  for (size_t i = 0; i < std::size(cases); ++i) {
    TListItem& item = list.Add("C:\\D" + std::to_string(i % 2) + "\\",
                               std::string(cases[i].nameLength, static_cast<char>('a' + i)),
                               static_cast<int32_t>(i), cases[i].blocks);
    item.Slack = cases[i].slack & 0x7FF;
    item.WriteTime = -static_cast<int64_t>(i) * 10'000'000'000;
    item.HiddenOrSystem = i % 2;
    item.Form = i % 4;
    item.Medium = static_cast<uint8_t>(i);
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TListItem& item = *list[i];
    EXPECT_EQ(item.Name(), std::string(cases[i].nameLength, static_cast<char>('a' + i))) << i;
    EXPECT_EQ(list.DirectoryOf(item), "C:\\D" + std::to_string(i % 2) + "\\") << i;
    EXPECT_EQ(item.Blocks(), cases[i].blocks) << i;
    EXPECT_EQ(item.Bytes(), cases[i].blocks * 2048 - cases[i].slack) << i;
    EXPECT_EQ(item.FileTime, static_cast<int32_t>(i)) << i;
    EXPECT_EQ(item.WriteTime, -static_cast<int64_t>(i) * 10'000'000'000) << i;
    EXPECT_EQ(static_cast<size_t>(item.HiddenOrSystem), i % 2) << i;
    EXPECT_EQ(static_cast<size_t>(item.Form), i % 4) << i;
    EXPECT_EQ(static_cast<size_t>(item.Medium), i) << i;
    EXPECT_FALSE(item.Included) << i;
    EXPECT_EQ(static_cast<size_t>(item.DirNumber), i) << i;
  }
}

// Entries share a directory number, and with it the text of their directory part, exactly when
// that part is the one of the entry before; the part ends at the path's last '\\' or ':', in
// either of the pieces joined.
TEST(TList, DirectoryNumbersFollowRunsOfTheSameDirectoryPart) {
  TList list;
  const std::pair<std::string, std::string> entries[] = {
      {"C:\\A\\", "x"},
      {"C:\\A\\", "y"},
      {"C:\\A\\B\\", "z"},
      {"C:\\A\\", "PICS\\w"},
      {"C:\\A\\PICS\\v", ""},
      {"C:\\A\\PI", "CS\\"},
      {"C:\\a\\", "u"},
      {"C:\\A\\", "t"},
      {"C:", "s"},
      {"C", ":r"},
      {"", "q"},
      {"p", "o"},
      {"C:\\A\\PICS", "\\n.jpg"},
  };
  for (const auto& [start, end] : entries) list.Add(start, end, 0, 0);
  std::vector<uint32_t> numbers;
  for (const TListItem* item : list) numbers.push_back(item->DirNumber);
  EXPECT_EQ(numbers, (std::vector<uint32_t>{0, 0, 1, 2, 2, 2, 3, 4, 5, 5, 6, 6, 7}));
  EXPECT_EQ(list.DirCount(), 8u);
  for (size_t i = 0; i < list.size(); ++i) {
    std::string path = entries[i].first + entries[i].second;
    EXPECT_EQ(PathName(list, *list[i]), path) << i;
    EXPECT_EQ(list.DirectoryOf(*list[i]), DirectoryPart(path)) << i;
    EXPECT_EQ(list[i]->Name(), path.substr(DirectoryPart(path).size())) << i;
  }
}

}  // namespace
}  // namespace veltrix
