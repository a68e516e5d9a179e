// Checking a medium: /V reads the medium's script, finds every file it copies at its destination,
// and compares the bytes with the source's.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

class VerifyTest : public ::testing::Test {
 protected:
  // Two media of 1 MB: a.txt, b.bin and sub/c.txt on the first, big on the second.
  void SetUp() override {
    MakeDir(dir_ / "src/sub");
    MakeDir(dir_ / "run");
    MakeFileWithText(dir_ / "src/a.txt", "alpha");
    SetFileTime(dir_ / "src/a.txt", "2007-03-05 10:00:00");
    MakeFileWithText(dir_ / "src/b.bin", std::string(3 * 1024 * 1024 / 4, 'b'));
    SetFileTime(dir_ / "src/b.bin", "2007-03-04 10:00:00");
    MakeFileWithText(dir_ / "src/sub/c.txt", "gamma");
    SetFileTime(dir_ / "src/sub/c.txt", "2007-03-03 10:00:00");
    MakeFileWithText(dir_ / "src/big", std::string(900 * 1024, 'B'));
    SetFileTime(dir_ / "src/big", "2007-03-01 10:00:00");
    RunResult plan =
        RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1", "/N2"}, dir_ / "run");
    ASSERT_EQ(plan.ExitCode, 0) << plan.Out << plan.Err;
    ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
    copied_ = dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC");
  }
  RunResult Verify(const std::vector<std::string>& args) { return RunProgram(args, dir_ / "run"); }
  std::string Report() { return ReadFile(dir_ / "run/verifyfile.txt"); }
  std::string S() { return Upper(WinPath(dir_ / "src")); }
  // Where the script puts the source's files.
  std::string D() { return WinPath(dir_ / "out") + "\\" + S().substr(3); }

  TempDir dir_;
  std::string copied_;
};

TEST_F(VerifyTest, AWholeCopyIsEqualAndEachFaultHasItsLine) {
  RunResult whole = Verify({"/V"});
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out << whole.Err;
  EXPECT_NE(whole.Out.find("Verified 3 files, 772K: 3 equal, 0 missing, 0 different, 0 "
                           "unreadable\r\n"),
            std::string::npos)
      << whole.Out;
  EXPECT_EQ(Report(), "");

  // One byte changed, with the same size and time; one file gone; one cut short; one extra.
  std::string b = ReadFile(copied_ + "/b.bin");
  b[700000] = 'x';
  MakeFileWithText(copied_ + "/b.bin", b);
  SetFileTime(copied_ + "/b.bin", "2007-03-04 10:00:00");
  fs::remove(copied_ + "/a.txt");
  MakeFileWithText(copied_ + "/sub/c.txt", "gam");
  MakeFileWithText(copied_ + "/sub/stray.txt", "?");
  MakeDir(copied_ + "/new/deeper");
  MakeFileWithText(copied_ + "/new/deeper/stray", "?");
  RunResult faulty = Verify({"/V1"});
  EXPECT_EQ(faulty.ExitCode, 1);
  EXPECT_NE(faulty.Out.find("Verified 3 files, 772K: 0 equal, 1 missing, 2 different, 0 "
                            "unreadable; 2 extra\r\nSee verifyfile.txt for each file.\r\n"),
            std::string::npos)
      << faulty.Out;
  EXPECT_EQ(CrLfLines(Report()),
            (std::vector<std::string>{
                "Missing: \"" + D() + "\\a.txt\" from \"" + S() + "\\a.txt\"",
                "Different at byte 700000: \"" + D() + "\\b.bin\" from \"" + S() + "\\b.bin\"",
                "Size differs (3 bytes, the source 5): \"" + D() + "\\sub\\c.txt\" from \"" + S() +
                    "\\sub\\c.txt\"",
                "Extra: \"" + D() + "\\new\\deeper\\stray\"",
                "Extra: \"" + D() + "\\sub\\stray.txt\"",
            }));

  // A directory where a file should be.
  fs::remove(copied_ + "/sub/c.txt");
  MakeDir(copied_ + "/sub/c.txt");
  EXPECT_EQ(Verify({"/V"}).ExitCode, 1);
  EXPECT_NE(Report().find("Destination unreadable (Is a directory): \"" + D() + "\\sub\\c.txt\""),
            std::string::npos)
      << Report();
}

TEST_F(VerifyTest, AnotherRootAndTheSecondMediumOnItsOwn) {
  // The first medium's copy, as the disc or the stick shows it elsewhere; the second medium's
  // copy where its script puts it.
  fs::rename(dir_ / "out", dir_ / "disc");
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy2.sh"}, dir_ / "run", {}).ExitCode, 0);
  RunResult elsewhere = Verify({"/V", WinPath(dir_ / "disc")});
  EXPECT_EQ(elsewhere.ExitCode, 0) << elsewhere.Out;
  EXPECT_EQ(Report(), "");
  RunResult second = Verify({"/V2"});
  EXPECT_EQ(second.ExitCode, 0) << second.Out;
  EXPECT_NE(second.Out.find("Verified 1 files, 900K: 1 equal"), std::string::npos) << second.Out;
  RunResult firstWhereItIsNot = Verify({"/V1"});
  EXPECT_EQ(firstWhereItIsNot.ExitCode, 1);
  EXPECT_NE(Report().find("Missing: \"" + D() + "\\a.txt\""), std::string::npos) << Report();
  EXPECT_NE(Report().find("Extra: \"" + D() + "\\big\""), std::string::npos) << Report();
  RunResult secondElsewhere = Verify({"/V2", dir_ / "disc"});  // a Linux path is a root too
  EXPECT_EQ(secondElsewhere.ExitCode, 1);
}

TEST_F(VerifyTest, AFailedReadIsReportedNotACrash) {
  for (bool sourceSide : {false, true}) {
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V"});
    std::string file = (sourceSide ? S() : D()) + "\\b.bin";
    platform.FailFrom(FaultPoint::kRead, file, 1);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Report().find(sourceSide ? "Source missing or unreadable (injected failure): \""
                                       : "Destination unreadable (injected failure): \""),
              std::string::npos)
        << Report();
    EXPECT_NE(ReadFile(dir_ / "console.txt").find("2 equal, 0 missing, 0 different, 1 unreadable"),
              std::string::npos);
  }
}

TEST_F(VerifyTest, WhatCannotBeVerifiedIsRefusedInOneLine) {
  MakeDir(dir_ / "empty");
  RunResult none = RunProgram({"/V"}, dir_ / "empty");
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Out,
            "Error: VeltrixCopy.cmd is not here: run VeltrixDate /V in the directory where the run "
            "left its files.\r\n");
  MakeFileWithText(dir_ / "empty/VeltrixCopy.cmd", "MD  \"E:\\OUT\"\r\n@echo off\r\n");
  RunResult foreign = RunProgram({"/V"}, dir_ / "empty");
  EXPECT_EQ(foreign.ExitCode, 1);
  EXPECT_EQ(foreign.Out,
            "Error: VeltrixCopy.cmd is not a script VeltrixDate wrote, or is cut short: line 2 is "
            "none of its lines.\r\n");
  RunResult noRoot = Verify({"/V", WinPath(dir_ / "no-such-disc")});
  EXPECT_EQ(noRoot.ExitCode, 1);
  EXPECT_EQ(noRoot.Out,
            "Error: The root \"" + WinPath(dir_ / "no-such-disc") + "\" does not exist.\r\n");
  RunResult badMedium = Verify({"/V100"});
  EXPECT_EQ(badMedium.ExitCode, 1);
  EXPECT_EQ(badMedium.Out,
            "Error: /V100 names no medium: /V or /V1 is the first, /V2 to /V99 the others.\r\n");
  EXPECT_EQ(Verify({"/V3"}).ExitCode, 1);  // a medium the run did not make
}

TEST(VerifyByDesign, FilesTheScriptCannotCopyAreCountedFromTheLog) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  MakeFileWithText(dir / "src/kept.txt", "kept");
  MakeFileWithText(dir / "src/notes.", "the command interpreter drops the dot");
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult r = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Verified 1 files, 2K: 1 equal, 0 missing, 0 different, 0 unreadable; 1 "
                       "left out by design (\"Script cannot copy file\" in logfile.txt)\r\n"),
            std::string::npos)
      << r.Out;
}

TEST(VerifySignals, ASignalEndsAVerificationWithExitCodeOne) {
  TempDir dir;
  MakeWideTree(dir / "src", 300, 100);
  MakeDir(dir / "run");
  // Nothing copied: each file is missing, and its source is read all the same.
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  RunResult stopped =
      RunAndSignal({VELTRIX_EXE, "/V"}, dir / "run", {"TZ=UTC", "LC_ALL=C"}, {SIGTERM});
  EXPECT_EQ(stopped.ExitCode, 1) << stopped.Out << stopped.Err;
  EXPECT_NE(stopped.Err.find("Control-C hit."), std::string::npos) << stopped.Err;
}

}  // namespace
}  // namespace veltrix::testing
