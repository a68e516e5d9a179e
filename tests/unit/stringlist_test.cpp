#include <gtest/gtest.h>

#include "support/memory_texts.h"
#include "util/stringlist.h"

namespace veltrix {
namespace {

std::vector<std::string> Entries(const TStringList& list) {
  return {list.begin(), list.end()};
}

TEST(SortedStringList, IgnoresCaseAndKeepsTheFirstSpelling) {
  testing::MemoryTexts texts;
  TStringList list(texts);
  EXPECT_TRUE(list.Add("C:\\Data\\Pics\\"));
  EXPECT_FALSE(list.Add("C:\\DATA\\PICS\\"));
  EXPECT_FALSE(list.Add("c:\\data\\pics\\"));
  EXPECT_TRUE(list.Add("C:\\DATA\\"));
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"C:\\DATA\\", "C:\\Data\\Pics\\"}));
  EXPECT_FALSE(list.Add("c:\\data\\"));
  EXPECT_TRUE(list.Add("C:\\DAT"));  // a beginning of an entry is another entry
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"C:\\DAT", "C:\\DATA\\", "C:\\Data\\Pics\\"}));
}

TEST(SortedStringList, OrderOfTheCLocale) {
  // Letters fold to lower case, then bytes compare: a backslash (92) and an underscore (95) sort
  // before every letter (97 on), the backslash first.
  testing::MemoryTexts texts;
  TStringList list(texts);
  for (const char* s : {"E:\\OUT\\b", "E:\\OUT", "E:\\OUT_X", "E:\\OUT\\A", "E:\\OUTA", "E:\\OU"}) {
    list.Add(s);
  }
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"E:\\OU", "E:\\OUT", "E:\\OUT\\A",
                                                     "E:\\OUT\\b", "E:\\OUT_X", "E:\\OUTA"}));
  EXPECT_EQ(list.Count(), 6u);
}

TEST(SortedStringList, LettersOutsideAToZAreNotFolded) {
  testing::MemoryTexts texts;
  TStringList list(texts);
  list.Add("\xe9t\xe9");
  EXPECT_TRUE(list.Add("\xc9T\xc9"));
  EXPECT_EQ(list.Count(), 2u);
}

// One entry is one name to Windows' file systems: a locale's equal words are two.
TEST(SortedStringList, KeepsEveryNameAFileSystemKeeps) {
  testing::MemoryTexts texts;
  TStringList list(texts);
  EXPECT_TRUE(list.Add("E:\\OUT\\strasse"));
  EXPECT_TRUE(list.Add("E:\\OUT\\stra\xc3\x9f\x65"));
  EXPECT_TRUE(list.Add("E:\\OUT\\ae"));
  EXPECT_TRUE(list.Add("E:\\OUT\\\xc3\xa6"));
  EXPECT_TRUE(list.Add("E:\\OUT\\\xc3\xa9t\xc3\xa9"));
  EXPECT_FALSE(list.Add("E:\\OUT\\\xc3\x89T\xc3\x89"));  // one directory: one MD line
  EXPECT_FALSE(list.Add("e:\\out\\STRASSE"));
  EXPECT_EQ(list.Count(), 5u);
}

}  // namespace
}  // namespace veltrix
