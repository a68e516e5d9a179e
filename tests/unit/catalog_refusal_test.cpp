// A catalog that cannot be read, of another format, or that cannot be added to refuses what was
// asked with one line and is left as it was, on a file system in memory.

#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/run_refusal.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;

class FixedClock : public Clock {
 public:
  int32_t PackedLocalTimeFromNow(int64_t) override { return 0x5B8E5000; }  // 2025-12-14 10:00
};

TEST(CatalogRefusal, EachSaysWhyInOneLineAndLeavesTheCatalogAsItWas) {
  struct Case {
    const char* what;
    std::string contents;    // the catalog's; empty: none
    const char* failOpen;    // why opening it fails; null: it opens
    bool record;             // added to (a medium recorded), or read
    const char* lineStarts;  // the console's line
  } cases[] = {
      {"another program's file, read", "NotACatalog 7\r\nwhatever\r\n", nullptr, false,
       "Error: \"C:\\RUN\\VeltrixCatalog.txt\" is no catalog"},
      {"another program's file, added to", "NotACatalog 7\r\nwhatever\r\n", nullptr, true,
       "Error: \"C:\\RUN\\VeltrixCatalog.txt\" is no catalog"},
      {"one that cannot be opened, added to", "", "locked", true,
       "Error: The catalog \"C:\\RUN\\VeltrixCatalog.txt\" cannot be opened to add to it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\RUN");
    fs.SetCurrentDirectory("C:\\RUN");
    const std::string path = "C:\\RUN\\VeltrixCatalog.txt";
    if (!c.contents.empty()) fs.AddFile(path, c.contents);
    if (c.failOpen != nullptr) fs.FailOpening(path, c.failOpen);
    MemoryTexts texts;
    FixedClock clock;
    TTextFile console("C:\\RUN\\console.txt");
    console.Create(fs, texts);
    const TCatalogIo io{fs, clock, console};
    int32_t exitCode = -1;
    try {
      if (c.record) {
        TMediumRecord record;
        record.Id = "0123456789abcdef";
        record.Number = 1;
        record.Media = 1;
        record.Label = "Week 50";
        RecordMedium(io, path, record);
      } else {
        TCatalogText catalog;
        ReadCatalog(io, path, catalog);
      }
    } catch (const ERunRefusal& refusal) {
      exitCode = refusal.ExitCode();
    }
    console.Close();
    EXPECT_EQ(exitCode, 1);
    // The refusal is the console's last line, its only error (one that waited for the catalog
    // said so first).
    const std::string said = fs.Contents("C:\\RUN\\console.txt");
    ASSERT_GE(said.size(), 2u);
    const size_t last = said.rfind("\r\n", said.size() - 3);
    const size_t lastLine = last == std::string::npos ? 0 : last + 2;
    EXPECT_EQ(said.find(c.lineStarts), lastLine) << said;
    EXPECT_EQ(said.find("Error"), said.rfind("Error")) << said;
    EXPECT_EQ(fs.Exists(path), !c.contents.empty());
    if (!c.contents.empty()) {
      EXPECT_EQ(fs.Contents(path), c.contents);
    }
  }
}

}  // namespace
}  // namespace veltrix
