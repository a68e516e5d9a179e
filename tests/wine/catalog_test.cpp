// The catalog with the Windows build under Wine: a medium copied by cmd and checked by the exe is
// recorded, an incremental run with the source typed in another letter case takes only what
// changed, a look-up ignores letter case as Windows does, and the two builds read each other's
// catalog.
#include <gtest/gtest.h>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

RunResult Exe(std::vector<std::string> args, const std::string& cwd) {
  args.insert(args.begin(), {VELTRIX_WINE, VELTRIX_WIN_EXE});
  return RunExecutable(args, cwd, kEnvironment);
}

TEST(CatalogUnderWine, AnIncrementalRunKnowsTheSourceInAnyLetterCaseOrTypedWithDots) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  TempDir dir;
  // A root whose name upper-cases beyond a to z, which the source path's upper-casing leaves.
  const std::string cafe = "Caf\xC3\xA9";
  MakeDir(dir / (cafe + "/sub"));
  MakeDir(dir / "run");
  MakeFileWithText(dir / (cafe + "/a.txt"), "one");
  SetFileTime(dir / (cafe + "/a.txt"), "2026-11-02 10:00:00");
  MakeFileWithText(dir / (cafe + "/sub/b.txt"), "two");
  SetFileTime(dir / (cafe + "/sub/b.txt"), "2026-11-03 10:00:00");
  ASSERT_EQ(Exe({WinPath(dir / cafe), WinPath(dir / "week1")}, dir / "run").ExitCode, 0);
  RunResult cmd =
      RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, dir / "run", kEnvironment);
  ASSERT_EQ(cmd.ExitCode, 0) << cmd.Out << cmd.Err;
  ASSERT_EQ(Exe({"/V"}, dir / "run").ExitCode, 0);

  const std::string catalog = "/K" + WinPath(dir / "run/VeltrixCatalog.txt");
  struct Typed {
    std::string source;
    std::string cwd;
  } typed[] = {
      {WinPath(dir / "CAF\xC3\x89"), "run"},
      {WinPath(dir / "caf\xC3\xA9") + "\\", "run"},
      {"..\\" + cafe + "\\sub\\..", "run"},
      {"..", cafe + "/sub"},
  };
  int n = 0;
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.source);
    RunResult run =
        Exe({t.source, WinPath(dir / ("i" + std::to_string(n++))), "/I", catalog}, dir / t.cwd);
    ASSERT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_NE(run.Out.find("Incremental (/I): 2 files, 4K left out"), std::string::npos) << run.Out;
  }
}

TEST(CatalogUnderWine, AMediumCopiedByCmdIsRecordedAndOnlyWhatChangedIsTakenNext) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  TempDir dir;
  MakeDir(dir / "src/Docs");
  MakeDir(dir / "run");
  const std::string cafe = "Docs/caf\xC3\xA9 \xE2\x80\x99x\xE2\x80\x99.txt";
  MakeFileWithText(dir / ("src/" + cafe), "caf\xC3\xA9");
  SetFileTime(dir / ("src/" + cafe), "2026-11-01 10:00:00");
  MakeFileWithText(dir / "src/Docs/a.txt", "one");
  SetFileTime(dir / "src/Docs/a.txt", "2026-11-02 10:00:00");
  MakeFileWithText(dir / "src/b.txt", "two two");
  SetFileTime(dir / "src/b.txt", "2026-11-03 10:00:00");

  ASSERT_EQ(Exe({WinPath(dir / "src"), WinPath(dir / "week1")}, dir / "run").ExitCode, 0);
  RunResult cmd =
      RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, dir / "run", kEnvironment);
  ASSERT_EQ(cmd.ExitCode, 0) << cmd.Out << cmd.Err;
  RunResult recorded = Exe({"/V"}, dir / "run");
  ASSERT_EQ(recorded.ExitCode, 0) << recorded.Out;
  EXPECT_NE(recorded.Out.find("Recorded in VeltrixCatalog.txt as \""), std::string::npos)
      << recorded.Out;

  // The same size, a later write: changed. A file added. The source typed in lower case.
  MakeFileWithText(dir / "src/b.txt", "two 2!!");
  SetFileTime(dir / "src/b.txt", "2026-12-01 10:00:00");
  MakeFileWithText(dir / "src/Docs/new.txt", "new");
  SetFileTime(dir / "src/Docs/new.txt", "2026-12-02 10:00:00");
  std::string lower = WinPath(dir / "src");
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  RunResult next = Exe({lower, WinPath(dir / "week2"), "/I"}, dir / "run");
  ASSERT_EQ(next.ExitCode, 0) << next.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir / "run/VeltrixCopy.cmd")),
            (std::vector<std::string>{"new.txt", "b.txt"}));
  EXPECT_NE(next.Out.find("Incremental (/I): 2 files, 4K left out"), std::string::npos) << next.Out;

  // Letter case ignored as Windows ignores it, beyond ASCII too; the Linux build keeps it.
  RunResult found = Exe({"/WCAF\xC3\x89"}, dir / "run");
  EXPECT_EQ(found.ExitCode, 0) << found.Out;
  EXPECT_NE(found.Out.find("Found 1 file whose path holds"), std::string::npos) << found.Out;
  RunResult linux = RunExecutable({VELTRIX_EXE, "/WCAF\xC3\x89"}, dir / "run", {"TZ=UTC"});
  EXPECT_EQ(linux.ExitCode, 1) << linux.Out;
  RunResult linuxFound = RunExecutable({VELTRIX_EXE, "/Wcaf\xC3\xA9"}, dir / "run", {"TZ=UTC"});
  EXPECT_EQ(linuxFound.ExitCode, 0) << linuxFound.Out;

  // The Linux build reads the exe's catalog alike; a medium it records, the exe leaves out.
  MakeDir(dir / "run-linux");
  const std::string shared = "-K" + dir / "run/VeltrixCatalog.txt";
  const std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C"};
  RunResult byLinux =
      RunExecutable({VELTRIX_EXE, WinPath(dir / "src"), WinPath(dir / "week2-linux"), "/I", shared},
                    dir / "run-linux", env);
  ASSERT_EQ(byLinux.ExitCode, 0) << byLinux.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir / "run-linux/VeltrixCopy.cmd")),
            (std::vector<std::string>{"new.txt", "b.txt"}));
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run-linux", {}).ExitCode, 0);
  RunResult linuxRecorded = RunExecutable({VELTRIX_EXE, "/V", shared}, dir / "run-linux", env);
  ASSERT_EQ(linuxRecorded.ExitCode, 0) << linuxRecorded.Out;
  RunResult nothing = Exe({WinPath(dir / "src"), WinPath(dir / "week3"), "/I"}, dir / "run");
  EXPECT_EQ(nothing.ExitCode, 0) << nothing.Out;
  EXPECT_NE(nothing.Out.find("Nothing new to back up"), std::string::npos) << nothing.Out;
}

// The .cmd flow: cmd copies the medium, the exe checks it whole and leaves the medium's record
// with its digests at the root, and the medium is then checked from anywhere by that record; an
// empty root is said to hold none of it, and changes nothing in the catalog.
TEST(CatalogUnderWine, TheRecordReachesAMediumTheCmdCopiedAndTheMediumIsCheckedByIt) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  TempDir dir;
  MakeDir(dir / "src/Docs");
  MakeDir(dir / "run");
  MakeDir(dir / "elsewhere");
  MakeDir(dir / "empty");
  MakeFileWithText(dir / "src/Docs/a.txt", "one");
  SetFileTime(dir / "src/Docs/a.txt", "2026-11-02 10:00:00");
  MakeFileWithText(dir / "src/b.txt", "two two");
  SetFileTime(dir / "src/b.txt", "2026-11-03 10:00:00");
  ASSERT_EQ(Exe({WinPath(dir / "src"), WinPath(dir / "stick")}, dir / "run").ExitCode, 0);
  RunResult cmd =
      RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, dir / "run", kEnvironment);
  ASSERT_EQ(cmd.ExitCode, 0) << cmd.Out << cmd.Err;
  EXPECT_FALSE(Exists(dir / "stick/VeltrixMedium.txt"));
  RunResult checked = Exe({"/V", "/LStick 1"}, dir / "run");
  ASSERT_EQ(checked.ExitCode, 0) << checked.Out;
  EXPECT_NE(checked.Out.find("Wrote the medium's record, with the digest of each file, to \""),
            std::string::npos)
      << checked.Out;
  const std::string record = ReadFile(dir / "stick/VeltrixMedium.txt");
  EXPECT_EQ(record.rfind("VeltrixMedium 1\nI\t", 0), 0u) << record;
  EXPECT_EQ(CountOf(record, "\nF\t"), 2u) << record;
  EXPECT_EQ(CountOf(record, "\t-\t"), 0u) << record;  // every file with its digest
  EXPECT_NE(record.find("\tStick 1\t"), std::string::npos) << record;

  RunResult alone = Exe({"/V", WinPath(dir / "stick")}, dir / "elsewhere");
  EXPECT_EQ(alone.ExitCode, 0) << alone.Out;
  EXPECT_NE(alone.Out.find("Checking medium 1, \"Stick 1\", of the run of "), std::string::npos)
      << alone.Out;
  EXPECT_NE(alone.Out.find("2 equal, 0 missing, 0 different, 0 unreadable"), std::string::npos)
      << alone.Out;
  MakeFileWithText(dir / ("stick/" + Upper(dir.Path().substr(1)) + "/SRC/b.txt"), "two 2!!");
  EXPECT_EQ(Exe({"/V", WinPath(dir / "stick")}, dir / "elsewhere").ExitCode, 1);

  const std::string catalog = ReadFile(dir / "run/VeltrixCatalog.txt");
  RunResult empty = Exe({"/V", WinPath(dir / "empty")}, dir / "run");
  EXPECT_EQ(empty.ExitCode, 1) << empty.Out;
  EXPECT_NE(empty.Out.find("none of medium 1's files are here; is the disc mounted?"),
            std::string::npos)
      << empty.Out;
  EXPECT_EQ(ReadFile(dir / "run/VeltrixCatalog.txt"), catalog);
}

}  // namespace
}  // namespace veltrix::testing
