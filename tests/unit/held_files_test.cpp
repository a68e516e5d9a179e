// An incremental run's account of the files the catalog's media hold: the log names the first of
// them by the medium that holds each, and the count and the console's note take every one, by
// medium, whatever the log names.
#include "select/held_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/fixture_tree.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;

TEST(HeldFiles, TheLogNamesEachByItsMediumAndTheCountTakesEveryOne) {
  struct Case {
    const char* what;
    std::vector<THeldFiles> held;  // by the catalog's medium
    std::vector<std::pair<std::string, uint32_t>> named;
    std::vector<std::string> log;
    std::string note;
  } cases[] = {
      {"named in part, a medium between holding none",
       {{2, 10}, {0, 0}, {1, 4}},
       {{"C:\\SRC\\a.txt", 2}, {"C:\\SRC\\b.txt", 0}},
       {"", "Already on medium \"Wed\": \"C:\\SRC\\a.txt\"",
        "Already on medium \"Mon\": \"C:\\SRC\\b.txt\"",
        "3 files, 28K already on media of the catalog (the first 2 named above)"},
       "Incremental (/I): 3 files, 28K left out, already on \"Mon\": 2 files, 20K; \"Wed\": 1 "
       "file, 8K; see \"Already on medium\" in logfile.txt"},
      {"every one named",
       {{0, 0}, {1, 1234}, {0, 0}},
       {{"C:\\SRC\\c", 1}},
       {"", "Already on medium \"Tue\": \"C:\\SRC\\c\"",
        "1 file, 2,468K already on media of the catalog"},
       "Incremental (/I): 1 file, 2,468K left out, already on \"Tue\": 1 file, 2,468K; see "
       "\"Already on medium\" in logfile.txt"},
      {"none held",
       {{0, 0}, {0, 0}, {0, 0}},
       {},
       {"", "0 files, 0K already on media of the catalog"},
       "Incremental (/I): no file found is on a medium of the catalog yet; every file was "
       "planned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\RUN");
    fs.SetCurrentDirectory("C:\\RUN");
    TTextFile log("logfile.txt");
    testing::MemoryTexts texts;
    log.Create(fs, texts);
    const std::string note = ReportFilesAlreadyHeld({"Mon", "Tue", "Wed"}, c.held, c.named, log);
    log.Close();
    EXPECT_EQ(testing::CrLfLines(fs.Contents("C:\\RUN\\logfile.txt")), c.log);
    EXPECT_EQ(note, c.note);
  }
}

}  // namespace
}  // namespace veltrix
