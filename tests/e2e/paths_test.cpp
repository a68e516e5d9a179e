// Every path means to the command interpreter and to Windows' file systems what it means to the
// program: paths made full, names that differ only in letter case, names the interpreter cannot
// reach, and a source Linux holds twice in different case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

// A file with the directories above it.
void MakeFile(const std::string& path, int64_t size, const std::string& utc) {
  fs::create_directories(fs::path(path).parent_path());
  testing::MakeFile(path, size, utc);
}

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDir(dir_ / "run"); }
  RunResult Run(const std::vector<std::string>& args) { return RunProgram(args, dir_ / "run"); }
  std::string RunFile(const std::string& name) { return ReadFile(dir_ / ("run/" + name)); }

  TempDir dir_;
};

TEST_F(PathsTest, OfNamesThatDifferOnlyInCaseTheNewerIsTakenAndTheOtherReported) {
  // Each pair is one name to Windows; the newer of each is the one taken.
  MakeFile(dir_ / "src/index.html", 10, "2007-01-01 10:00:00");
  MakeFile(dir_ / "src/Index.html", 20, "2007-01-02 10:00:00");
  MakeFile(dir_ / "src/Docs/a.txt", 30, "2007-01-03 10:00:00");
  MakeFile(dir_ / "src/docs/a.txt", 40, "2007-01-01 10:00:00");
  MakeFile(dir_ / "src/docs/b.txt", 50, "2007-01-01 10:00:00");  // no other b.txt: taken
  MakeFile(dir_ / "src/notes", 60, "2007-01-04 10:00:00");       // a file, then a directory
  MakeFile(dir_ / "src/NOTES/x", 70, "2007-01-01 10:00:00");
  MakeFile(dir_ / "src/Data/f", 80, "2007-01-05 10:00:00");  // a directory, then a file
  MakeFile(dir_ / "src/data", 90, "2007-01-01 10:00:00");
  MakeFile(dir_ / "src/\xc3\x89t\xc3\xa9/x", 1, "2007-01-06 10:00:00");  // Été and été
  MakeFile(dir_ / "src/\xc3\xa9t\xc3\xa9/x", 1, "2007-01-01 10:00:00");
  RunResult r = Run({WinPath(dir_ / "src"), WinPath(dir_ / "out")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string S = Upper(WinPath(dir_ / "src"));
  const std::string log = RunFile("logfile.txt");
  const std::string script = RunFile("VeltrixCopy.cmd");
  for (const char* taken :
       {"\\Index.html", "\\Docs\\a.txt", "\\docs\\b.txt", "\\notes", "\\Data\\f"}) {
    EXPECT_NE(script.find("copy \"" + S + taken + "\""), std::string::npos) << taken;
  }
  EXPECT_NE(log.find(") \"" + S + "\\\xc3\x89t\xc3\xa9\\x\"    1 blocks"), std::string::npos);
  struct Left {
    const char* path;
    const char* why;
  } left[] = {
      {"\\index.html",
       "another file of this medium or one before has the same name but for letter case"},
      {"\\docs\\a.txt",
       "another file of this medium or one before has the same name but for letter case"},
      {"\\\xc3\xa9t\xc3\xa9\\x",
       "another file of this medium or one before has the same name but for letter case"},
      {"\\NOTES\\x",
       "a directory in its path has the same name as another file of this medium or one "
       "before but for letter case"},
      {"\\data", "a directory of this medium or one before has the same name but for letter case"},
  };
  for (const Left& l : left) {
    EXPECT_NE(log.find("Script cannot copy file \"" + S + l.path + "\": " + l.why),
              std::string::npos)
        << l.path << "\n"
        << log;
    EXPECT_EQ(script.find(S + l.path + "\""), std::string::npos) << l.path;
  }
  EXPECT_EQ(CountOf(script, "\r\ncopy "), 6u) << script;
  EXPECT_NE(r.Out.find("Warning: 5 files are on no medium: Windows and its discs cannot hold "
                       "their names or paths"),
            std::string::npos);
  // The blocks of what was left out are not counted: six files of one block each.
  EXPECT_NE(log.find("Total Blocks: 6 "), std::string::npos);
}

TEST_F(PathsTest, EachMediumTakesOneOfNamesThatDifferOnlyInCase) {
  // The medium that takes one of a pair cannot take the other; another medium could, but the
  // selection passes each file once: the other is reported.
  MakeFile(dir_ / "src/A.txt", 2048, "2007-01-03 10:00:00");
  MakeFile(dir_ / "src/a.txt", 2048, "2007-01-02 10:00:00");
  MakeFile(dir_ / "src/b.txt", 2048 * 512, "2007-01-01 10:00:00");
  RunResult r = Run({WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1", "/N2"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(CountOf(RunFile("VeltrixCopy.cmd"), "\r\ncopy "), 1u);
  EXPECT_NE(RunFile("VeltrixCopy.cmd").find("\\A.txt\""), std::string::npos);
  EXPECT_NE(RunFile("VeltrixCopy2.cmd").find("\\b.txt\""), std::string::npos);
  EXPECT_NE(RunFile("logfile.txt").find("\\a.txt\": another file of this medium"),
            std::string::npos);
}

TEST_F(PathsTest, NamesTheInterpreterCannotAddressAreReportedNotCopied) {
  const std::vector<std::string> unreachable = {"notes.",       "memo ",   "dir./f.txt",
                                                "..../hidden",  "nul.txt", "prn.log",
                                                "aux/file.txt", "com1",    "sub/LPT3.doc"};
  for (const std::string& name : unreachable) {
    MakeFile(dir_ / ("src/" + name), 1, "2007-01-02 10:00:00");
  }
  MakeFile(dir_ / "src/notes", 3 * 1024 * 1024, "2007-01-01 10:00:00");  // what notes. became
  RunResult r = Run({WinPath(dir_ / "src"), WinPath(dir_ / "out")});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string S = Upper(WinPath(dir_ / "src"));
  const std::string log = RunFile("logfile.txt");
  for (std::string name : unreachable) {
    std::replace(name.begin(), name.end(), '/', '\\');
    const bool dot = name.find(". ") != std::string::npos || name.back() == '.' ||
                     name.back() == ' ' || name.find(".\\") != std::string::npos;
    EXPECT_NE(log.find("Script cannot copy file \"" + S + "\\" + name + "\": " +
                       (dot ? "a name in its path ends in a dot or a blank, which the command "
                              "interpreter drops"
                            : "a name in its path is a device name to the command interpreter")),
              std::string::npos)
        << name;
  }
  const std::string script = RunFile("VeltrixCopy.cmd");
  EXPECT_EQ(CountOf(script, "\r\ncopy "), 1u) << script;
  EXPECT_NE(script.find("copy \"" + S + "\\notes\""), std::string::npos);
  EXPECT_NE(r.Out.find("Warning: 9 files are on no medium"), std::string::npos);
}

TEST_F(PathsTest, ANameThatIsNoUtf8IsReportedOnEveryFormat) {
  // Wine would read each byte of such a name as U+FFFD and make another name: no line of any
  // format copies it, since the medium's plan holds what every format copies alike.
  MakeFile(dir_ / "src/lat1\xe9\xff.txt", 10, "2007-01-03 10:00:00");
  MakeFile(dir_ / "src/dir\xe9/x.txt", 10, "2007-01-02 10:00:00");
  MakeFile(dir_ / "src/caf\xc3\xa9.txt", 10, "2007-01-01 10:00:00");
  RunResult r = Run({WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/G"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string log = RunFile("logfile.txt");
  for (const std::string name : {"lat1\xe9\xff.txt", "dir\xe9\\x.txt"}) {
    EXPECT_NE(log.find("\\" + name + "\": the command interpreter cannot read its path back"),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(CountOf(log, "Script cannot copy file"), 2u) << log;
  for (const char* format : {"VeltrixCopy.cmd", "VeltrixCopy.sh", "VeltrixCopy.graft"}) {
    const std::string text = RunFile(format);
    EXPECT_EQ(text.find("\xe9\xff"), std::string::npos) << format;
    EXPECT_EQ(text.find("dir\xe9"), std::string::npos) << format;
    EXPECT_NE(text.find("caf"), std::string::npos) << format;
  }
}

TEST_F(PathsTest, RelativePathsGiveTheLinesOfTheSamePathsTypedInFull) {
  MakeFile(dir_ / "src/PICS/a.jpg", 5000, "2007-03-02 10:30:00");
  MakeFile(dir_ / "src/b.txt", 100, "2007-03-01 10:30:00");
  MakeDir(dir_ / "r/real");
  fs::create_directory_symlink(dir_ / "src", dir_ / "r/real/link");
  MakeDir(dir_ / "full");
  RunResult full = RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out")}, dir_ / "full");
  ASSERT_EQ(full.ExitCode, 0) << full.Out << full.Err;
  struct Case {
    std::string cwd;  // below dir_
    std::string source;
    std::string dest;
  } cases[] = {
      {"run", "..\\src", "..\\out"},
      {"run", "../src/", "../out/PICS/.."},
      {"run", ".\\..\\.\\src\\PICS\\..", "..\\\\out"},
      {"r/real", "..\\..\\src", "..\\..\\out"},
      // Rooted on the current drive, and relative to the current directory of drive Z:.
      {"run", "\\" + WinPath(dir_ / "src").substr(3), "Z:..\\out"},
      // A link's .. is taken as text, as Windows takes it: the real directory above the link.
      {"run", WinPath(dir_ / "r/real/link/../../../src"), WinPath(dir_ / "out")},
  };
  for (const Case& c : cases) {
    RunResult r = RunProgram({c.source, c.dest}, dir_ / c.cwd);
    ASSERT_EQ(r.ExitCode, 0) << c.source << " " << r.Out << r.Err;
    std::string where = dir_ / (c.cwd + "/");
    EXPECT_EQ(ReadFile(where + "VeltrixCopy.cmd"), ReadFile(dir_ / "full/VeltrixCopy.cmd"))
        << c.source;
    // A trailing separator stays, as typed in full: only the log's first header line shows it.
    if (c.source.back() != '/') {
      EXPECT_EQ(ReadFile(where + "logfile.txt"), ReadFile(dir_ / "full/logfile.txt")) << c.source;
    }
    fs::remove(where + "logfile.txt");
    fs::remove(where + "listfile.txt");
    fs::remove(where + "sizefile.txt");
    fs::remove(where + "VeltrixCopy.cmd");
  }
}

TEST_F(PathsTest, RefusedAtStartUpWithNothingTouched) {
  MakeFile(dir_ / "src/a.txt", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "twice/data/a.txt", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "twice/Data/b.txt", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "dotted./a.txt", 1, "2007-03-02 10:30:00");
  MakeDir(dir_ / "backup");
  const std::string src = WinPath(dir_ / "src");
  const std::string cannot = "Error: Destination Path cannot be used by VeltrixCopy.cmd: ";
  const std::string dot =
      "a name in its path ends in a dot or a blank, which the command interpreter drops.\r\n";
  const std::string device = "a name in its path is a device name to the command interpreter.\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      // The command interpreter drops the dots and blanks: the script would write into backup.
      {{src, WinPath(dir_ / "backup.")}, cannot + dot},
      {{src, WinPath(dir_ / "backup..")}, cannot + dot},
      {{src, WinPath(dir_ / "backup ")}, cannot + dot},
      {{src, WinPath(dir_ / "out/nul")}, cannot + device},
      {{src, WinPath(dir_ / "com1.txt/out")}, cannot + device},
      {{WinPath(dir_ / "dotted."), WinPath(dir_ / "out")},
       "Error: Source Path cannot be used by VeltrixCopy.cmd: " + dot},
      // Linux holds data and Data; to Windows, and to Wine's command interpreter, they are one.
      {{WinPath(dir_ / "twice/data"), WinPath(dir_ / "out")},
       "Error: Source Path names more than one directory when letter case is ignored, as it is by "
       "VeltrixCopy.cmd: \"" +
           WinPath(dir_ / "twice/Data") + "\" \"" + WinPath(dir_ / "twice/data") + "\"\r\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, 1) << c.args[1];
    EXPECT_EQ(r.Out, c.out) << c.args[1];
    EXPECT_TRUE(ListDir(dir_ / "run").empty());
  }
}

}  // namespace
}  // namespace veltrix::testing
