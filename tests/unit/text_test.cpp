#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "support/memory_file_system.h"
#include "util/destination.h"
#include "util/text.h"
#include "util/whole_file.h"
#include "winnames/batchtext.h"

namespace veltrix {
namespace {

TEST(Text, AddBackslash) {
  std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"C", "C"},
      {"C:", "C:\\"},
      {"AB", "AB"},
      {"\\\\", "\\\\"},
      {"C:\\", "C:\\"},
      {"C:\\DATA", "C:\\DATA\\"},
      {"C:\\DATA\\", "C:\\DATA\\"},
      {"abc", "abc\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AddBackslash(in), out) << in;
}

TEST(Text, PadRightNeverCuts) {
  EXPECT_EQ(PadRight("ab", ' ', 5), "ab   ");
  EXPECT_EQ(PadRight("abcdef", ' ', 3), "abcdef");
  EXPECT_EQ(PadRight("", '-', 2), "--");
}

TEST(Text, WordCountAndWordPosition) {
  struct Case {
    std::string s;
    int count;
    std::vector<size_t> positions;  // of words 1..count
  } cases[] = {
      {"C:\\A\\B", 3, {1, 4, 6}},
      {"\\A\\\\B\\", 2, {2, 5}},
      {"", 0, {}},
      {"\\\\\\", 0, {}},
      {"\\\\SRV\\SHARE\\OUT", 3, {3, 7, 13}},
      {"word", 1, {1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordCount(c.s, "\\"), c.count) << c.s;
    for (int n = 1; n <= c.count; ++n) {
      size_t pos = 0;
      ASSERT_TRUE(WordPosition(n, c.s, "\\", pos)) << c.s << " word " << n;
      EXPECT_EQ(pos, c.positions[n - 1]) << c.s << " word " << n;
    }
    size_t pos = 0;
    EXPECT_FALSE(WordPosition(c.count + 1, c.s, "\\", pos)) << c.s;
    EXPECT_FALSE(WordPosition(0, c.s, "\\", pos)) << c.s;
  }
}

TEST(Text, Commaize) {
  std::pair<int64_t, std::string> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {-1234, "-1,234"},
      {-999, "-999"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "-9,223,372,036,854,775,808"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(Commaize(v), text);
  EXPECT_EQ(Commaize(int32_t{INT32_MIN}), "-2,147,483,648");
  EXPECT_EQ(Commaize(int32_t{2147483646}), "2,147,483,646");
}

TEST(Text, RightAlignedKeepsLongTextWhole) {
  auto rightAligned = [](auto value, size_t width) {
    std::string line = "|";  // appended to what the line holds
    AppendRightAligned(line, value, width);
    return line;
  };
  EXPECT_EQ(rightAligned(std::string_view("6,144"), 16), "|           6,144");
  EXPECT_EQ(rightAligned(std::string_view("12345678901"), 10), "|12345678901");
  EXPECT_EQ(rightAligned(std::string_view(""), 3), "|   ");
  EXPECT_EQ(rightAligned(int64_t{912413632}, 10), "| 912413632");
  EXPECT_EQ(rightAligned(int64_t{-5}, 6), "|    -5");
  EXPECT_EQ(rightAligned(INT64_MIN, 6), "|-9223372036854775808");
}

TEST(Text, UpperCaseAndTrimTouchOnlyWhatTheyShould) {
  EXPECT_EQ(UpperCase("c:\\data\\\xe9t\xe9 z{}"), "C:\\DATA\\\xe9T\xe9 Z{}");
  EXPECT_EQ(TrimControls(" \t\x01MY DOCS\r\x1f "), "MY DOCS");
  EXPECT_EQ(TrimControls(" \t "), "");
  EXPECT_EQ(TrimControls("\xa0x\xa0"), "\xa0x\xa0");  // only codes 0 to 32 are trimmed
}

TEST(Paths, DirectoryPart) {
  EXPECT_EQ(DirectoryPart("C:\\DATA\\PICS\\a.jpg"), "C:\\DATA\\PICS\\");
  EXPECT_EQ(DirectoryPart("C:\\a.jpg"), "C:\\");
  EXPECT_EQ(DirectoryPart("C:a.jpg"), "C:");
  EXPECT_EQ(DirectoryPart("a.jpg"), "");
}

TEST(Paths, DestinationDirectory) {
  struct Case {
    std::string dir, dest, result;
  } cases[] = {
      {"C:\\DATA\\PICS\\", "E:\\OUT", "E:\\OUT\\DATA\\PICS"},
      {"C:\\DATA\\PICS\\", "E:\\OUT\\", "E:\\OUT\\DATA\\PICS"},
      {"C:\\", "E:\\OUT", "E:\\OUT"},
      {"C:\\", "E:\\OUT\\", "E:\\OUT"},
      {"DATA\\", "E:\\OUT", "E:\\OUT\\A"},
      {"AB", "E:\\OUT", "E:\\OUT"},
      {"C:\\X\\", "", "\\X"},
      // A UNC source keeps its server and share below the destination; a drive is three
      // characters, whatever their bytes.
      {"\\\\SRV\\SHARE\\DIR\\", "E:\\OUT", "E:\\OUT\\SRV\\SHARE\\DIR"},
      {"\xc3\xa9\xc3\xa9\xc3\xa9X\\", "E:\\OUT", "E:\\OUT\\X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DestinationDirectory(c.dest, c.dir), c.result) << c.dir << " " << c.dest;
  }
}

TEST(BatchText, PercentSignsAreDoubledAndNamesWrittenInTheInterpretersCodePage) {
  // The tests run in the C locale: the code page of English (United States), 437, as the
  // platform's texts write it.
  LocaleTexts& texts = Platform::Current();
  struct Case {
    std::string path;
    std::optional<std::string> text;
  } cases[] = {
      {"C:\\a b\\(1) & ^x!, 'y';=.txt", "\"C:\\a b\\(1) & ^x!, 'y';=.txt\""},
      {"C:\\100%\\%PATH%.txt", "\"C:\\100%%\\%%PATH%%.txt\""},
      {"C:\\%~dp0", "\"C:\\%%~dp0\""},
      {"Z:/tmp/out\\SUB/x", "\"Z:\\tmp\\out\\SUB\\x\""},  // the slashes a Linux path was typed with
      {"C:\\\xc3\xa9\xc3\xbc\xc3\x9f\xc3\xb1", "\"C:\\\x82\x81\xe1\xa4\""},  // é ü ß ñ
      // Characters code page 437 lacks, and look-alikes that must not stand for them.
      {"C:\\\xc5\x81\xc3\xb3"
       "d\xc5\xba",
       std::nullopt},                                                     // Łódź
      {"C:\\\xef\xbd\x86ull.txt", std::nullopt},                          // fullwidth f
      {"C:\\John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac", std::nullopt},  // ’ – €
      {"C:\\\xe4\xb8\xad\xe6\x96\x87", std::nullopt},                     // 中文
      {"C:\\\xe9\xfc", std::nullopt},                                     // bytes that are no UTF-8
      // Nothing a Windows file name may not hold can be written.
      {"C:\\a?b", std::nullopt},
      {"C:\\a*", std::nullopt},
      {"C:\\a\"b", std::nullopt},
      {"C:\\a<b>c|d", std::nullopt},
      {"C:\\a:b", std::nullopt},
      {"C:\\tab\there", std::nullopt},
      {"C:\\line\nend", std::nullopt},
      {"OUT", "\"OUT\""},
      {"C:\\x?y\\name", std::nullopt},  // a directory no Windows path may hold
      {"C:\\a\\x:y", std::nullopt},     // a colon past the drive, in the name
      {"C::", std::nullopt},
  };
  for (const Case& c : cases) {
    // Appended to a line, the text, here between the line's double quotes; no text leaves the line
    // as it was.
    std::string line = "copy \"";
    EXPECT_EQ(AppendBatchText(texts, line, c.path), c.text.has_value()) << c.path;
    if (c.text.has_value()) line += '"';
    EXPECT_EQ(line, c.text.has_value() ? "copy " + *c.text : "copy \"") << c.path;
    // The directory part and the name written one after the other make the same text.
    std::string_view dir = DirectoryPart(c.path);
    line.clear();
    bool pieces = AppendBatchText(texts, line, dir) &&
                  AppendBatchText(texts, line, c.path.substr(dir.size()));
    EXPECT_EQ(pieces, c.text.has_value()) << c.path;
    if (pieces) {
      EXPECT_EQ('"' + line + '"', *c.text);
    }
  }
}

// A read to the end after the file's head was read into bytes: size is what is left of the file
// as it was found (a file may have grown or shrunk since), and bytes ends with all of it, once.
TEST(Text, ReadToEndAfterAHead) {
  const std::string file = std::string(70000, 'a') + std::string(70000, 'b') + "end";
  struct Case {
    size_t head;
    size_t size;
  } cases[] = {
      {0, file.size()},        // all of it, as found
      {64, file.size() - 64},  // what is left after a head
      {64, 1000},              // grown since its size was found
      {64, file.size()},       // shrunk since
      {64, 0},                 // a size not known
      {file.size(), 0},        // nothing left
  };
  for (const Case& c : cases) {
    testing::MemoryFileSystem files;
    files.AddFile("C:\\f", file);
    std::unique_ptr<PlatformFile> opened = files.OpenForReading("C:\\f");
    ASSERT_NE(opened, nullptr);
    std::string bytes(c.head, '\0');
    size_t got = 0;
    if (c.head > 0) {
      ASSERT_TRUE(opened->Read(bytes.data(), c.head, got));
    }
    ASSERT_EQ(got, c.head);
    ASSERT_TRUE(ReadToEnd(*opened, bytes, c.size));
    EXPECT_EQ(bytes, file) << c.head << " " << c.size;
  }
}

}  // namespace
}  // namespace veltrix
