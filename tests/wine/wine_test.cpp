// VeltrixDate.exe under Wine: the same outputs as the POSIX build, and a script that Wine's cmd
// runs to recreate the selected files.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

bool WineBuildPresent() {
  return std::string(VELTRIX_WIN_EXE) != "";
}

#define SKIP_WITHOUT_WINE() \
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine"

// Both builds in the same settings: UTC, and the C locale with UTF-8 file names, which is
// English (United States) to both; Wine reads the names as UTF-8 then.
const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

RunResult RunPosix(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{VELTRIX_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunExecutable(argv, cwd, kEnvironment);
}

RunResult RunWindows(const std::vector<std::string>& args, const std::string& cwd) {
  std::vector<std::string> argv{VELTRIX_WINE, VELTRIX_WIN_EXE};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunExecutable(argv, cwd, kEnvironment);
}

// Runs a batch file with Wine's command interpreter.
RunResult RunBatch(const std::string& script, const std::string& cwd) {
  return RunExecutable({VELTRIX_WINE, "cmd", "/c", script}, cwd, kEnvironment);
}

void MakeFileWithContent(const std::string& path, const std::string& content,
                         const std::string& utc) {
  MakeFileWithText(path, content);
  SetFileTime(path, utc);
}

TEST(WindowsBuild, IsOneStaticExecutableWithItsVersion) {
  SKIP_WITHOUT_WINE();
  std::string exe = ReadFile(VELTRIX_WIN_EXE);
  std::u16string version = u"VeltrixDate V1.20";
  std::string versionBytes(reinterpret_cast<const char*>(version.data()), version.size() * 2);
  EXPECT_NE(exe.find(versionBytes), std::string::npos);
  // The only DLLs it imports are the system's own.
  for (const char* dll : {"libstdc++", "libgcc_s", "libwinpthread"}) {
    EXPECT_EQ(exe.find(dll), std::string::npos) << dll;
  }
}

TEST(WindowsBuild, AConsoleWhoseReaderGoesAwayFailsTheRunAsOnLinux) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  // Console text well beyond what a pipe holds: the run is still scanning when the reader goes.
  MakeWideTree(dir / "src", 1500, 1);
  const std::vector<std::string> args{WinPath(dir / "src"), WinPath(dir / "out")};
  for (const bool windows : {false, true}) {
    SCOPED_TRACE(windows ? "VeltrixDate.exe" : "VeltrixDate");
    std::string run = dir / (windows ? "run-windows" : "run-linux");
    MakeDir(run);
    std::vector<std::string> argv{VELTRIX_EXE};
    if (windows) argv = {VELTRIX_WINE, VELTRIX_WIN_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult r = RunWithReaderGone(argv, run, kEnvironment, 40);
    EXPECT_EQ(r.Signal, 0);
    EXPECT_EQ(r.ExitCode, 1);
    // The system's own words for the closed pipe: Broken pipe, or Wine's Pipe not connected.
    EXPECT_TRUE(std::regex_match(r.Err, std::regex("Exception EInOutError in module "
                                                   "VeltrixDate(\\.exe)? at [0-9A-F]+\\.\r\n"
                                                   "Cannot write standard output: [^\r\n]+\\."
                                                   "\r\n\r\n")))
        << r.Err;
    EXPECT_EQ(ListDir(run),
              (std::vector<std::string>{"listfile.txt", "logfile.txt", "sizefile.txt"}));
  }
}

TEST(WindowsBuild, SameOutputsAsThePosixBuild) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeDir(dir / "src/PICS/2007");
  MakeDir(dir / "src/keep (old)");
  MakeDir(dir / "src/skip");
  MakeFile(dir / "src/readme.txt", 100, "2006-12-24 18:45:10");
  MakeFile(dir / "src/PICS/a.jpg", 5000, "2007-03-02 10:30:00");
  MakeFile(dir / "src/PICS/2007/b.jpg", 4096, "2007-01-15 09:00:00");
  MakeFile(dir / "src/PICS/2007/tie1", 3221225473LL, "2007-01-15 09:00:00");
  MakeFile(dir / "src/PICS/2007/tie2", 0, "2007-01-15 09:00:00");
  MakeFile(dir / "src/keep (old)/100% & more!.txt", 2049, "1975-05-05 05:05:05");
  MakeFile(dir / "src/keep (old)/it's, ok^.txt", 1, "2050-01-01 12:00:00");
  MakeFile(dir / "src/skip/never", 1, "2007-03-02 10:30:00");
  // A hidden file (copied by xcopy), a link to a file (its target's size and time), and links to
  // directories (not entered), seen alike by both builds.
  MakeFile(dir / "src/PICS/.thumbs", 7000, "2007-03-02 10:30:02");
  std::filesystem::create_symlink("a.jpg", dir / "src/PICS/a-link.jpg");
  std::filesystem::create_directory_symlink("..", dir / "src/PICS/up");
  MakeDir(dir / "posix");
  MakeDir(dir / "windows");
  for (const char* run : {"posix", "windows"}) {
    MakeFileWithText(dir / (std::string(run) + "/excl.txt"), "  skip\r\nnothing\n");
  }
  const std::vector<std::string> args{WinPath(dir / "src"), WinPath(dir / "out"), "excl.txt",
                                      "/S3000"};
  RunResult posix = RunPosix(args, dir / "posix");
  RunResult windows = RunWindows(args, dir / "windows");
  ASSERT_EQ(posix.ExitCode, 0) << posix.Out << posix.Err;
  ASSERT_EQ(windows.ExitCode, 0) << windows.Out << windows.Err;
  // The media's labels hold the time of each plan.
  EXPECT_EQ(WithoutMediumLabels(windows.Out), WithoutMediumLabels(posix.Out));
  for (const char* file : {"logfile.txt", "listfile.txt", "sizefile.txt", "VeltrixCopy.cmd"}) {
    EXPECT_EQ(ReadFile(dir / ("windows/" + std::string(file))),
              ReadFile(dir / ("posix/" + std::string(file))))
        << file;
  }
  // Each build's record of the medium holds the same files, sizes and times; the medium's line
  // differs by its id, and the end line with it.
  auto fileLines = [](const std::string& record) {
    std::vector<std::string> lines;
    for (size_t at = record.find("\nF\t"); at != std::string::npos;
         at = record.find("\nF\t", at + 1)) {
      lines.push_back(record.substr(at + 1, record.find('\n', at + 1) - at - 1));
    }
    return lines;
  };
  const std::vector<std::string> recorded = fileLines(ReadFile(dir / "posix/VeltrixMedium.txt"));
  EXPECT_FALSE(recorded.empty());
  EXPECT_EQ(fileLines(ReadFile(dir / "windows/VeltrixMedium.txt")), recorded);
  EXPECT_NE(ReadFile(dir / "posix/logfile.txt").find("Couldn't include"), std::string::npos);
  const std::string script = ReadFile(dir / "windows/VeltrixCopy.cmd");
  EXPECT_EQ(CountOf(script, "\r\nxcopy \""), 1u) << script;
  EXPECT_NE(script.find("\\PICS\\.thumbs\"    \""), std::string::npos);
  EXPECT_NE(script.find("\\PICS\\\" /h /k /y\r\n"), std::string::npos);
  EXPECT_EQ(CountOf(ReadFile(dir / "windows/listfile.txt"), "\\PICS\\a-link.jpg"), 1u);
  EXPECT_EQ(ReadFile(dir / "windows/listfile.txt").find("\\up\\"), std::string::npos);
}

TEST(WindowsBuild, DirectoryOrderFollowsEachPlatformsCollation) {
  // The MD lines are sorted by the locale's comparison. The C library compares bytes, so "a-b"
  // comes before "a\sub"; Windows' word sort passes over the hyphen first, so it compares "ab"
  // with "a\sub" and puts the backslash, a symbol, before the letter.
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeDir(dir / "src/a/sub");
  MakeDir(dir / "src/a-b");
  MakeFile(dir / "src/a/sub/f", 1, "2007-03-02 10:30:00");
  MakeFile(dir / "src/a-b/g", 1, "2007-03-02 10:30:00");
  MakeDir(dir / "posix");
  MakeDir(dir / "windows");
  const std::vector<std::string> args{WinPath(dir / "src"), WinPath(dir / "out")};
  ASSERT_EQ(RunPosix(args, dir / "posix").ExitCode, 0);
  ASSERT_EQ(RunWindows(args, dir / "windows").ExitCode, 0);
  const std::string T = WinPath(dir / "out") + "\\" + Upper(WinPath(dir / "src")).substr(3);
  auto tail = [](const std::string& script) {
    std::vector<std::string> lines = CrLfLines(script);
    return std::vector<std::string>(lines.end() - 5, lines.end() - 2);
  };
  EXPECT_EQ(tail(ReadFile(dir / "posix/VeltrixCopy.cmd")),
            (std::vector<std::string>{"MD  \"" + T + "\\a\"", "MD  \"" + T + "\\a-b\"",
                                      "MD  \"" + T + "\\a\\sub\""}));
  EXPECT_EQ(tail(ReadFile(dir / "windows/VeltrixCopy.cmd")),
            (std::vector<std::string>{"MD  \"" + T + "\\a\"", "MD  \"" + T + "\\a\\sub\"",
                                      "MD  \"" + T + "\\a-b\""}));
}

TEST(WindowsBuild, ScriptRecreatesTheSelectedFilesUnderWinesCmd) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  // Names with the command interpreter's special characters, and accented letters of the ANSI
  // code page, which the script must write in the OEM code page that cmd reads it in.
  const std::vector<std::string> names = {
      "plain.txt",
      "with blanks.txt",
      "(paren).txt",
      "a&b.txt",
      "caret^.txt",
      "100%.txt",
      "%PATH%.txt",
      "bang!.txt",
      "it's.txt",
      "comma,semi;=.txt",
      "\xc3\xa9\xc3\xbc\xc3\x9f\xc3\xb1.txt",  // é ü ß ñ in the UTF-8 of the file system
  };
  MakeDir(dir / "src/sub dir (1)/50% & more");
  int minute = 10;
  for (const std::string& name : names) {
    std::string time = "2007-03-02 10:" + std::to_string(minute++) + ":00";
    MakeFileWithContent(dir / ("src/" + name), "content of " + name, time);
    MakeFileWithContent(dir / ("src/sub dir (1)/50% & more/" + name), "deep " + name, time);
  }
  // Left out by the capacity: older than all the others and larger than what is left.
  MakeFile(dir / "src/too old and big", 10 * 1048576, "2001-01-01 00:00:00");
  // A name of no ANSI code page letter (Cyrillic), and one the OEM code page lacks (the euro).
  MakeFileWithContent(dir / "src/\xd0\xb6.txt", "zhe", "2007-03-02 11:00:00");
  MakeFileWithContent(dir / "src/\xe2\x82\xac.txt", "euro", "2007-03-02 11:01:00");
  MakeDir(dir / "run");

  RunResult run = RunWindows({WinPath(dir / "src"), WinPath(dir / "out"), "/S5"}, dir / "run");
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  std::string log = ReadFile(dir / "run/logfile.txt");
  EXPECT_NE(log.find("Couldn't include file"), std::string::npos);
  EXPECT_EQ(CountOf(log, "Script cannot copy file"), 2u) << log;

  RunResult script = RunBatch("VeltrixCopy.cmd", dir / "run");
  EXPECT_EQ(script.ExitCode, 0) << script.Out << script.Err;

  std::map<std::string, std::string> expected;
  for (const std::string& name : names) {
    expected[name] = "content of " + name;
    expected["sub dir (1)/50% & more/" + name] = "deep " + name;
  }
  // The destination holds each file under its source directory without the drive; the source
  // path was upper-cased, and so are the directories the script made for it.
  const std::string prefix = Upper(dir.Path().substr(1) + "/src/");
  std::map<std::string, std::string> actual;
  for (const auto& [path, content] : FilesACopyReads(dir / "out")) {
    ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
    actual[path.substr(prefix.size())] = content;
  }
  EXPECT_EQ(actual, expected);
}

TEST(WindowsBuild, RawCommandLineIsSplitByTheProgramsOwnRules) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeDir(dir / "my data");
  MakeFile(dir / "my data/f", 1, "2007-03-02 10:30:00");
  MakeDir(dir / "run");
  const std::string exe = "Z:" + std::string(VELTRIX_WIN_EXE);
  std::string winExe = exe;
  std::replace(winExe.begin(), winExe.end(), '/', '\\');
  const std::string base = WinPath(dir.Path());
  struct Case {
    const char* what;
    std::string arguments;  // as they stand on the command line
    std::string header;     // the log's first line
  } cases[] = {
      // A backslash before a quote stays a backslash, unlike the C runtime's rule.
      {"trailing backslash", "\"" + base + "\\my data\\\" \"" + base + "\\out\"",
       "Level: 0  {" + Upper(base) + "\\MY DATA\\} {}"},
      {"stretches that touch", base + "\\\"my \"data " + base + "\\out",
       "Level: 0  {" + Upper(base) + "\\MY DATA} {}"},
      {"empty quotes are no parameter", "\"\" " + base + "\\\"my data\" \"\" " + base + "\\out",
       "Level: 0  {" + Upper(base) + "\\MY DATA} {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFileWithText(dir / "run/go.cmd", "@\"" + winExe + "\" " + c.arguments + "\r\n");
    fs::remove_all(dir / "run/logfile.txt");
    RunResult r = RunBatch("go.cmd", dir / "run");
    ASSERT_TRUE(Exists(dir / "run/logfile.txt")) << r.Out << r.Err;
    EXPECT_EQ(CrLfLines(ReadFile(dir / "run/logfile.txt"))[0], c.header);
  }
}

// Runs each script with Wine's command interpreter into a fresh destination: it must copy exactly
// the files its copy lines name, with their sources' bytes. Returns the names below src of every
// file the scripts copied, each once.
std::set<std::string> CopiedByEachScript(const TempDir& dir,
                                         const std::vector<std::string>& scripts) {
  const std::string prefix = Upper(dir.Path().substr(1) + "/src/");
  std::set<std::string> seen;
  for (const std::string& script : scripts) {
    SCOPED_TRACE(script);
    std::filesystem::remove_all(dir / "out");
    RunResult r = RunBatch(script, dir / "run");
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::vector<std::string> named;  // what the script's copy lines name, in order
    for (const std::string& line : CrLfLines(ReadFile(dir / ("run/" + script)))) {
      size_t end = line.find("\"    \"");
      if (end != std::string::npos)
        named.push_back(line.substr(line.find('"') + 1, end - line.find('"') - 1));
    }
    EXPECT_FALSE(named.empty());
    std::map<std::string, std::string> copied = FilesACopyReads(dir / "out");
    EXPECT_EQ(copied.size(), named.size());
    for (const auto& [path, content] : copied) {
      EXPECT_EQ(path.rfind(prefix, 0), 0u) << path;
      std::string name = path.substr(prefix.size());
      EXPECT_EQ(content, ReadFile(dir / ("src/" + name))) << name;
      EXPECT_TRUE(seen.insert(name).second) << name << " is on two media";
    }
  }
  return seen;
}

TEST(WindowsBuild, EachMediumsScriptCopiesExactlyItsFilesIntoAFreshDestination) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  // At /S1 (512 blocks): three media, a tie of times at a boundary, an empty file, and one that
  // fits no medium.
  const std::vector<std::tuple<std::string, int64_t, std::string>> files = {
      {"n1", 700000, "2007-03-09 10:00:00"},     {"sub/n2", 300000, "2007-03-08 10:00:00"},
      {"tie-a", 500000, "2007-03-07 10:00:00"},  {"sub/tie-b", 500000, "2007-03-07 10:00:00"},
      {"empty", 0, "2007-03-06 10:00:00"},       {"big", 3000000, "2007-03-05 10:00:00"},
      {".hidden", 600000, "2007-03-04 10:00:00"}};
  MakeDir(dir / "src/sub");
  for (const auto& [name, size, time] : files) {
    MakeFileWithContent(dir / ("src/" + name), std::string(static_cast<size_t>(size), 'x') + name,
                        time);
  }
  MakeDir(dir / "run");
  RunResult run =
      RunWindows({WinPath(dir / "src"), WinPath(dir / "out"), "/S1", "/N3"}, dir / "run");
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  // Every file on exactly one medium, but big, which fits none.
  EXPECT_EQ(CopiedByEachScript(dir, {"VeltrixCopy.cmd", "VeltrixCopy2.cmd", "VeltrixCopy3.cmd"}),
            (std::set<std::string>{"n1", "sub/n2", "tie-a", "sub/tie-b", "empty", ".hidden"}));
  EXPECT_EQ(CountOf(ReadFile(dir / "run/logfile.txt"), "Larger than a medium, left out"), 1u);
}

TEST(WindowsBuild, AFilledMediumsScriptCopiesTheFilesAfterTheOneItPassedOver) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  // At /S1 (1,024K) with /F: the video does not fit after a, and b, c and d still do.
  const std::vector<std::tuple<std::string, int64_t, std::string>> files = {
      {"a", 300, "2007-03-09 10:00:00"}, {"video", 800, "2007-03-08 10:00:00"},
      {"b", 200, "2007-03-07 10:00:00"}, {"sub/c", 300, "2007-03-06 10:00:00"},
      {"d", 100, "2007-03-05 10:00:00"}, {"sub/e", 150, "2007-03-03 10:00:00"}};
  MakeDir(dir / "src/sub");
  for (const auto& [name, kbytes, time] : files) {
    MakeFileWithContent(dir / ("src/" + name),
                        name + std::string(static_cast<size_t>(kbytes * 1024) - name.size(), 'x'),
                        time);
  }
  MakeDir(dir / "run");
  RunResult run =
      RunWindows({WinPath(dir / "src"), WinPath(dir / "out"), "/S1", "/F"}, dir / "run");
  ASSERT_EQ(run.ExitCode, 0) << run.Out << run.Err;
  EXPECT_EQ(CopiedByEachScript(dir, {"VeltrixCopy.cmd"}),
            (std::set<std::string>{"a", "b", "sub/c", "d"}));
  std::filesystem::remove_all(dir / "out");
  RunResult two =
      RunWindows({WinPath(dir / "src"), WinPath(dir / "out"), "/S1", "/F", "/N2"}, dir / "run");
  ASSERT_EQ(two.ExitCode, 0) << two.Out << two.Err;
  EXPECT_EQ(CopiedByEachScript(dir, {"VeltrixCopy2.cmd"}),
            (std::set<std::string>{"video", "sub/e"}));
}

TEST(WindowsBuild, CtrlCEndsTheRunWithExitCodeOneAndNoScript) {
  // Wine hands a SIGINT to a console program as Ctrl-C, through its console control handler.
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeWideTree(dir / "src", 300, 100);
  MakeDir(dir / "run");
  MakeFileWithText(dir / "run/VeltrixCopy.cmd", "an earlier run's script\r\n");
  RunResult r =
      RunAndSignal({VELTRIX_WINE, VELTRIX_WIN_EXE, WinPath(dir / "src"), WinPath(dir / "out")},
                   dir / "run", kEnvironment, {SIGINT});
  EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Exception EControlC in module VeltrixDate.exe at "), std::string::npos)
      << r.Err;
  EXPECT_NE(r.Err.find("\r\nControl-C hit.\r\n"), std::string::npos) << r.Err;
  EXPECT_TRUE(Exists(dir / "run/logfile.txt"));
  EXPECT_FALSE(Exists(dir / "run/VeltrixCopy.cmd"));
  EXPECT_FALSE(Exists(dir / "run/VeltrixCopy.cmd.partial"));
  EXPECT_FALSE(Exists(dir / "run/copyfiles.cmd"));
}

TEST(WindowsBuild, SaysWhatItDidNotDoAsAskedAsThePosixBuildDoes) {
  // A switch typo, an exclude entry that matches nothing, files that do not fit, a file dated
  // after the clock and a destination inside the source: the same warnings from both builds, and
  // the same files.
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeDir(dir / "src/keep");
  MakeFile(dir / "src/keep/a", 3 * 1024 * 1024, "2007-03-02 10:30:00");
  MakeFile(dir / "src/keep/camera.jpg", 1, "2035-06-01 12:00:00");
  MakeFile(dir / "src/b", 4 * 1024 * 1024, "2007-03-01 10:30:00");
  MakeFile(dir / "src/c", 1, "2007-02-01 10:30:00");
  for (const char* run : {"posix", "windows"}) {
    MakeDir(dir / run);
    MakeFileWithText(dir / (std::string(run) + "/excl.txt"), "\xEF\xBB\xBFnowhere\r\n");
  }
  const std::vector<std::string> args{"..\\src", "..\\src\\out", "excl.txt", "/S5", "/N100"};
  RunResult posix = RunPosix(args, dir / "posix");
  RunResult windows = RunWindows(args, dir / "windows");
  ASSERT_EQ(posix.ExitCode, 0) << posix.Out << posix.Err;
  ASSERT_EQ(windows.ExitCode, 0) << windows.Out << windows.Err;
  // The media's labels hold the time of each plan.
  EXPECT_EQ(WithoutMediumLabels(windows.Out), WithoutMediumLabels(posix.Out));
  for (const char* warning :
       {"Warning: /N100 is not a number of media from 2 to 99; one medium was made\r\n",
        "Warning: 1 exclude entry matched no directory: \"NOWHERE\"\r\n",
        "\\src\\out\" is inside the source: the next run would back the backup up",
        "Warning: 1 file is dated more than a day after this computer's clock, and planned by that "
        "date; the first: ",
        "\\keep\\camera.jpg\", 6/1/2035 12:00:00 PM\r\n",
        "Warning: 2 files, 4,098K, were not taken for lack of room; the first that did not "
        "fit: "}) {
    EXPECT_NE(windows.Out.find(warning), std::string::npos) << warning << windows.Out;
  }
  for (const char* file : {"logfile.txt", "listfile.txt", "VeltrixCopy.cmd"}) {
    EXPECT_EQ(ReadFile(dir / ("windows/" + std::string(file))),
              ReadFile(dir / ("posix/" + std::string(file))))
        << file;
  }
}

TEST(WindowsBuild, TwoRunsInOneDirectoryCannotBothWrite) {
  SKIP_WITHOUT_WINE();
  TempDir dir;
  MakeWideTree(dir / "src", 300, 100);
  MakeDir(dir / "run");
  auto [first, second] =
      RunDuring({VELTRIX_WINE, VELTRIX_WIN_EXE, WinPath(dir / "src"), WinPath(dir / "out")},
                {VELTRIX_WINE, VELTRIX_WIN_EXE, WinPath(dir / "src"), WinPath(dir / "out2")},
                dir / "run", kEnvironment);
  EXPECT_EQ(second.ExitCode, 1) << second.Out << second.Err;
  EXPECT_NE(second.Out.find("Error: Another VeltrixDate run is writing its files in this "
                            "directory"),
            std::string::npos)
      << second.Out;
  ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
  const std::string script = ReadFile(dir / "run/VeltrixCopy.cmd");
  EXPECT_EQ(CountOf(script, "\r\ncopy "), 30000u);
  EXPECT_EQ(script.find("out2"), std::string::npos);
}

}  // namespace
}  // namespace veltrix::testing
