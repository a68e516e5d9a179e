// The exclude list through the built program: loading, echo, refusals and what it leaves out.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

// Fixture: a source tree whose directory names hold "temp" in several cases and places, and an
// exclude file named by its bare name, as the program looks it up relative to the run directory.
class ExcludeTest : public ::testing::Test {
 protected:
  // Six directories under data, each with one 10-byte f.txt, so each directory left out removes
  // exactly one listed path. Four names (TEMP, templates, MyTemp, temp2007) hold "temp" in some
  // case; TEMP\X lies below one of them.
  void SetUp() override {
    MakeDir(dir_ / "run");
    for (const char* d : {"TEMP", "TEMP/X", "templates", "MyTemp", "old/temp2007", "keep"}) {
      MakeDir(dir_ / ("data/" + std::string(d)));
      MakeFile(dir_ / ("data/" + std::string(d) + "/f.txt"), 10, "2007-03-02 10:30:00");
    }
    // The source is passed upper-cased, and Listed and the log checks search for exactly this
    // spelling.
    source_ = Upper(WinPath(dir_ / "data"));
  }
  // Overwrites run/excl.txt with the bytes as given. Loops that call this again reuse the same run
  // directory, so each run's list and log replace the last.
  RunResult RunWithExcludeFile(const std::string& content) {
    MakeFileWithText(dir_ / "run/excl.txt", content);
    return RunProgram({source_, WinPath(dir_ / "out"), "excl.txt"}, dir_ / "run");
  }
  std::string Log() { return ReadFile(dir_ / "run/logfile.txt"); }
  // Cuts each CR LF line of listfile.txt after its first occurrence of source_, giving
  // source-relative paths such as "\keep\f.txt". Every line is expected to hold source_.
  std::vector<std::string> Listed() {
    std::vector<std::string> paths;
    for (const std::string& line : CrLfLines(ReadFile(dir_ / "run/listfile.txt"))) {
      paths.push_back(line.substr(line.find(source_) + source_.size()));
    }
    return paths;
  }

  TempDir dir_;
  std::string source_;
};

// Matching uses the trimmed, upper-cased entry, so "\t temp " and "te\rmp" both reach TEMP.
// Because "keep" lies after the Ctrl-Z, it is never read and keep stays listed.
TEST_F(ExcludeTest, EchoesLinesAsReadAndKeepsTrimmedUpperCasedEntries) {
  // Blank, duplicate and mixed-case lines; CR LF, LF and a lone CR; a Ctrl-Z ends the file.
  RunResult r = RunWithExcludeFile(
      "\t temp \r\n\r\nTEMP\n  \r\nte\rmp\r\n\x1a"
      "keep\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // The echo shows each line untrimmed, blank lines included, with the lone CR dropped. The last
  // "\r\n" is the blank line that ends the echo.
  EXPECT_EQ(r.Out.substr(0, r.Out.find("Scanning")),
            "Excluded Path: \"\t temp \"\r\n"
            "Excluded Path: \"\"\r\n"
            "Excluded Path: \"TEMP\"\r\n"
            "Excluded Path: \"  \"\r\n"
            "Excluded Path: \"temp\"\r\n"
            "\r\n");
  // TEMP occurs in TEMP, MyTemp, old\temp2007 and templates: each skipped with one line.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"\\keep\\f.txt"}));
  std::string log = Log();
  for (const char* skipped : {"MyTemp", "TEMP", "templates"}) {
    EXPECT_NE(log.find("##### Exclude File Match: Skipping files in path: \"" + source_ + "\\" +
                       skipped + "\"\r\n"),
              std::string::npos)
        << skipped;
  }
  // The nested directory is checked by its quoted full path alone.
  EXPECT_NE(log.find("\"" + source_ + "\\old\\temp2007\""), std::string::npos);
  // Nothing else is written for a skipped subtree: no header, no Latest line.
  EXPECT_EQ(log.find("{TEMP}"), std::string::npos);
  EXPECT_EQ(log.find("Latest in sub directory is 0 (no files)TEMP"), std::string::npos);
  // TEMP\X lies inside the skipped TEMP, so the scan never reaches it and never names it.
  EXPECT_EQ(log.find("TEMP\\X"), std::string::npos);
}

// "…\temp\" matches only paths that continue below TEMP: TEMP keeps its own file, and only TEMP\X
// is skipped.
TEST_F(ExcludeTest, TrailingBackslashEntryKeepsTheDirectoryAndSkipsWhatIsBelow) {
  ASSERT_EQ(RunWithExcludeFile(source_ + "\\temp\\").ExitCode, 0);  // no line end on the last line
  EXPECT_EQ(Listed(),
            (std::vector<std::string>{"\\keep\\f.txt", "\\MyTemp\\f.txt", "\\old\\temp2007\\f.txt",
                                      "\\TEMP\\f.txt", "\\templates\\f.txt"}));
  EXPECT_NE(Log().find("Skipping files in path: \"" + source_ + "\\TEMP\\X\""), std::string::npos);
}

// Entries are matched against the whole path, source included. "DATA" is in every subdirectory's
// path, so all of them go, but files directly in the source stay.
TEST_F(ExcludeTest, AnEntryInTheSourcePathLeavesOnlyTheSourcesOwnFiles) {
  MakeFile(dir_ / "data/top.txt", 1, "2007-03-02 10:30:00");
  ASSERT_EQ(RunWithExcludeFile("DATA\r\n").ExitCode, 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"\\top.txt"}));
}

// A missing file, a directory, an empty file and a file of only blank lines each end the run with
// exit 1. The lines read before the refusal are still echoed.
TEST_F(ExcludeTest, RefusalsLeaveEveryFileUntouched) {
  MakeDir(dir_ / "run/adir");
  struct Case {
    std::string name;
    std::string echo;
  } cases[] = {
      {"missing.txt", ""},
      {"adir", ""},
      {"empty.txt", "\r\n"},
      {"blank.txt", "Excluded Path: \" \t\"\r\nExcluded Path: \"\"\r\n\r\n"},
  };
  MakeFileWithText(dir_ / "run/empty.txt", "");
  MakeFileWithText(dir_ / "run/blank.txt", " \t\r\n\r\n");
  for (const Case& c : cases) {
    RunResult r = RunProgram({source_, WinPath(dir_ / "out"), c.name}, dir_ / "run");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, c.echo + "Error: Exclude file \"" + c.name +
                         "\" specified, but file not found or file is empty\r\n");
    // Only the fixtures remain in run: no log, list, size report or script is created before the
    // refusal.
    EXPECT_EQ(ListDir(dir_ / "run"), (std::vector<std::string>{"adir", "blank.txt", "empty.txt"}));
  }
}

// A 1970 modification time does not stop the file being read. The name is given as OLD.TXT for a
// file on disk named old.txt, and it is still found. Leaving out keep leaves 5 of the 6 files.
TEST_F(ExcludeTest, AFileDatedBefore1980IsStillThere) {
  MakeFileWithText(dir_ / "run/old.txt", "keep\r\n");
  SetFileTime(dir_ / "run/old.txt", "1970-01-01 00:00:00");
  RunResult r = RunProgram({source_, WinPath(dir_ / "out"), "OLD.TXT"}, dir_ / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_EQ(Listed().size(), 5u);
}

TEST_F(ExcludeTest, DecodedByItsByteOrderMarkAsNotepadAndPowerShellSaveIt) {
  // "temp" and "keep", one a line, in each form; and "café" where the text holds more than ASCII.
  auto utf16 = [](const std::string& ascii, bool bigEndian) {
    // Each ASCII char becomes one 16-bit unit after the byte-order mark, with the zero byte first
    // for big-endian and second for little-endian. Only ASCII input is encoded correctly this way.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  MakeDir(dir_ / "data/caf\xc3\xa9");
  MakeFile(dir_ / "data/caf\xc3\xa9/f.txt", 10, "2007-03-02 10:30:00");
  MakeFile(dir_ / "data/top.txt", 1, "2007-03-02 10:30:00");
  struct Case {
    const char* form;
    std::string bytes;
  } cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBFtemp\r\nkeep\r\ncaf\xc3\xa9\r\n"},
      {"UTF-16 LE", utf16("temp\r\nkeep\r\ncaf", false) + std::string("\xe9\0\r\0\n\0", 6)},
      {"UTF-16 BE", utf16("temp\r\nkeep\r\ncaf", true) + std::string("\0\xe9\0\r\0\n", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    RunResult r = RunWithExcludeFile(c.bytes);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    // Whatever the encoding on disk, the echo of each case shows the same text, é included.
    EXPECT_EQ(r.Out.substr(0, r.Out.find("Scanning")),
              "Excluded Path: \"temp\"\r\nExcluded Path: \"keep\"\r\nExcluded Path: "
              "\"caf\xc3\xa9\"\r\n\r\n");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"\\top.txt"}));  // every directory excluded
  }
}

TEST_F(ExcludeTest, UnreadableOrUndecodableFilesAreRefusedWithWhy) {
  // The explicit length keeps the embedded NULs, which a plain literal would cut at the first one.
  MakeFileWithText(dir_ / "run/excl.txt", std::string("t\0e\0m\0p\0", 8));  // UTF-16, no mark
  RunResult nul = RunProgram({source_, WinPath(dir_ / "out"), "excl.txt"}, dir_ / "run");
  EXPECT_EQ(nul.ExitCode, 1);
  EXPECT_EQ(nul.Out,
            "Error: Exclude file \"excl.txt\" holds NUL bytes and no byte-order mark: save it as "
            "UTF-8 or ANSI text\r\n");
  EXPECT_EQ(ListDir(dir_ / "run"), (std::vector<std::string>{"excl.txt"}));

  MakeFileWithText(dir_ / "run/excl.txt", "temp\r\n");
  // Opening or reading excl.txt is made to fail, with 1 as the first such call. Each run ends its
  // process, hence the death test, with the console redirected to console.txt.
  for (FaultPoint point : {FaultPoint::kOpenRead, FaultPoint::kRead}) {
    FaultPlatform platform(Platform::Current(),
                           {"VeltrixDate", source_, WinPath(dir_ / "out"), "excl.txt"});
    platform.FailFrom(point, "excl.txt", 1);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(ReadFile(dir_ / "console.txt"),
              "Error: Exclude file \"excl.txt\" cannot be read: injected failure\r\n");
    EXPECT_EQ(ListDir(dir_ / "run"), (std::vector<std::string>{"excl.txt"}));
  }
}

// "Tmep" is misspelt, so it does not match. Only the two unmatched entries are named, upper-cased
// and in sorted order: "NOWHERE AT ALL" before "TMEP".
TEST_F(ExcludeTest, EntriesThatMatchedNoDirectoryAreListedInAWarning) {
  MakeFile(dir_ / "data/top.txt", 1, "2007-03-02 10:30:00");
  RunResult r = RunWithExcludeFile("Tmep\r\nkeep\r\nnowhere at all\r\ntemp\r\n");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Warning: 2 exclude entries matched no directory: \"NOWHERE AT ALL\" "
                       "\"TMEP\"\r\n"),
            std::string::npos)
      << r.Out;
  // When every entry matches, the warning is not written at all.
  RunResult all = RunWithExcludeFile("keep\r\n");
  EXPECT_EQ(all.Out.find("matched no directory"), std::string::npos);
}

TEST_F(ExcludeTest, LinuxFormsMatchWhatTheirWindowsFormsMatch) {
  // Each entry in the program's own form, the same in Linux form, what is left listed, and the
  // entry as the warning names one that matched nothing.
  const std::string data = dir_ / "data";  // /tmp/..., its Linux path
  const std::vector<std::string> all = {"\\keep\\f.txt",          "\\MyTemp\\f.txt",
                                        "\\old\\temp2007\\f.txt", "\\TEMP\\f.txt",
                                        "\\TEMP\\X\\f.txt",       "\\templates\\f.txt"};
  // Builds the expected listing from all, dropping the paths named in left and keeping the rest in
  // all's order.
  auto allBut = [&](std::vector<std::string> left) {
    std::vector<std::string> listed;
    for (const std::string& path : all) {
      if (std::find(left.begin(), left.end(), path) == left.end()) listed.push_back(path);
    }
    return listed;
  };
  struct Case {
    std::string windows;
    std::string linux;
    std::vector<std::string> listed;
    std::string unmatched;
  } cases[] = {
      {"old\\temp2007", "old/temp2007", allBut({"\\old\\temp2007\\f.txt"}), ""},
      {"old\\temp2007", "old//temp2007", allBut({"\\old\\temp2007\\f.txt"}), ""},
      {"TEMP\\X", "TEMP/X", allBut({"\\TEMP\\X\\f.txt"}), ""},
      // A full path is a fragment too: it holds the start of templates.
      {WinPath(data) + "\\TEMP", data + "/TEMP",
       allBut({"\\TEMP\\f.txt", "\\TEMP\\X\\f.txt", "\\templates\\f.txt"}), ""},
      {WinPath(data) + "\\TEMP\\", data + "/TEMP/", allBut({"\\TEMP\\X\\f.txt"}), ""},
      // From the root: no fragment of the paths below it.
      {"Z:\\TEMP\\X", "/TEMP/X", all, "Z:\\TEMP\\X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linux);
    // Each Linux form must leave the same listing and the same warning as its Windows form.
    for (const std::string& entry : {c.windows, c.linux}) {
      RunResult r = RunWithExcludeFile(entry + "\n");
      ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
      // rfind(…, 0) == 0 checks that the output begins with the entry echoed as typed.
      EXPECT_EQ(r.Out.rfind("Excluded Path: \"" + entry + "\"\r\n", 0), 0u);  // as typed
      EXPECT_EQ(Listed(), c.listed) << entry;
      const size_t warning = r.Out.find("matched no directory");
      if (c.unmatched.empty()) {
        EXPECT_EQ(warning, std::string::npos) << r.Out;
      } else {
        EXPECT_NE(r.Out.find("matched no directory: \"" + c.unmatched + "\"\r\n"),
                  std::string::npos)
            << r.Out;
      }
    }
  }
}

TEST_F(ExcludeTest, TheRootInLinuxFormLeavesNothingOut) {
  // "/" is below nothing the scan spells: in the program's form it would be "\", which every
  // path holds, and every directory would be left out without a word.
  for (const char* entry : {"/", "//", "\\/"}) {
    SCOPED_TRACE(entry);
    // keep follows the root entry, to show that the file goes on being read after the root entry
    // is ignored; only \keep\f.txt disappears from the listing.
    RunResult r = RunWithExcludeFile(std::string(entry) + "\nkeep\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(Listed(), (std::vector<std::string>{"\\MyTemp\\f.txt", "\\old\\temp2007\\f.txt",
                                                  "\\TEMP\\f.txt", "\\TEMP\\X\\f.txt",
                                                  "\\templates\\f.txt"}));
    EXPECT_NE(r.Out.find("Warning: exclude entry \"" + std::string(entry) +
                         "\" names the root, which every directory is below; it was ignored"),
              std::string::npos)
        << r.Out;
  }
}

}  // namespace
}  // namespace veltrix::testing
