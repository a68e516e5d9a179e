// The media's size reports written on a file system in memory: each holds its own medium's files,
// largest first, and a report stands for the first medium whatever the run made.
#include "select/sizereport.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "records/size_report.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;

// The paths of the report name holds, in its order, with their sizes in bytes.
std::vector<std::pair<std::string, int64_t>> Report(MemoryFileSystem& fs, const std::string& name) {
  std::vector<std::pair<std::string, int64_t>> lines;
  TTextFile report(name);
  MemoryTexts texts;
  if (!report.TryOpenRead(fs, texts)) return {{"(none)", 0}};
  size_t badLine = 0;
  EXPECT_TRUE(ReadSizeReport(
      report, [&](std::string_view path, int64_t bytes) { lines.emplace_back(path, bytes); },
      badLine));
  report.Close();
  return lines;
}

TEST(SizeReport, EachMediumsReportHoldsItsOwnFilesLargestFirst) {
  struct Case {
    const char* what;
    size_t media;
    std::vector<uint8_t> mediumOf;  // of a.txt, b.txt, c.txt, d.txt, of 1, 3, 2 and 5 blocks
    std::vector<std::pair<std::string, int64_t>> first, second;
  } cases[] = {
      {"two media, a file on none",
       2,
       {2, 1, 0, 1},
       {{"C:\\SRC\\d.txt", 10240}, {"C:\\SRC\\b.txt", 6144}},
       {{"C:\\SRC\\a.txt", 2048}}},
      {"no medium made", 0, {0, 0, 0, 0}, {}, {{"(none)", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\RUN");
    fs.SetCurrentDirectory("C:\\RUN");
    TList list;
    const int64_t blocks[] = {1, 3, 2, 5};
    const char* names[] = {"a.txt", "b.txt", "c.txt", "d.txt"};
    for (size_t i = 0; i < 4; ++i) {
      list.Add("C:\\SRC\\", names[i], 0x3A5C5000, blocks[i]).Medium = c.mediumOf[i];
    }
    MemoryTexts texts;
    WriteSizeReport(list, c.media, fs, texts);
    EXPECT_EQ(Report(fs, "sizefile.txt"), c.first);
    EXPECT_EQ(Report(fs, "sizefile2.txt"), c.second);
  }
}

}  // namespace
}  // namespace veltrix
