// Failures injected through the platform layer: how each ends the run, which clean-up ran and
// what is left on disk. Each run happens in a child process (a death test), as it ends the process.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

constexpr int kManyFiles = 1000;  // enough lines to fill every file's buffer more than once
// The name the script is written under until it is whole.
const std::string kPartialScript = "VeltrixCopy.cmd.partial";

class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src/sub");
    MakeDir(dir_ / "run");
    for (int i = 0; i < kManyFiles; ++i) {
      std::string day = std::to_string(10 + i % 18);
      MakeFile(dir_ / ("src/sub/file" + std::to_string(i)), 100 * i,
               "2007-03-" + day + " 10:30:00");
    }
  }
  FaultPlatform MakePlatform() {
    return FaultPlatform(Platform::Current(),
                         {"VeltrixDate", WinPath(dir_ / "src"), WinPath(dir_ / "out")});
  }
  std::string RunFile(const std::string& name) { return ReadFile(dir_ / ("run/" + name)); }
  std::string Console() { return ReadFile(dir_ / "console.txt"); }

  TempDir dir_;
};

// The report of an unhandled failure, for a message without its full stop.
std::string Report(const std::string& className, const std::string& message) {
  return "^Exception " + className + " in module VeltrixDate at [0-9A-F]+\\.\r\n" + message +
         "\\.\r\n\r\n$";
}

TEST_F(FailureTest, EachFaultPointEndsTheRunAsItShould) {
  struct Case {
    const char* what;
    FaultPoint point;
    std::string file;
    int nth;
    std::string message;
    // What is left: sizefile.txt, and VeltrixCopy.cmd with copy lines.
    bool sizeReport;
    bool script;
  } cases[] = {
      {"creating the log, before the guarded part", FaultPoint::kCreate, "logfile.txt", 1,
       "Cannot create logfile.txt: injected failure", false, false},
      {"writing the file list during the scan", FaultPoint::kWrite, "listfile.txt", 1,
       "Cannot write listfile.txt: injected failure", true, false},
      {"flushing the log during the scan", FaultPoint::kWrite, "logfile.txt", 2,
       "Cannot write logfile.txt: injected failure", true, false},
      {"creating the script once the media are chosen", FaultPoint::kCreate, kPartialScript, 1,
       "Cannot create VeltrixCopy.cmd.partial: injected failure", true, false},
      // The clean-up runs without the console, which takes no line after its failure.
      {"the console, during the scan", FaultPoint::kConsoleWrite, "", 1,
       "Cannot write standard output: injected failure", true, false},
      {"writing the script", FaultPoint::kWrite, kPartialScript, 1,
       "Cannot write VeltrixCopy.cmd.partial: injected failure", true, false},
      // The script stood whole before the size report: it is the plan's, whatever came after.
      {"closing the size report", FaultPoint::kClose, "sizefile.txt", 1,
       "Cannot close sizefile.txt: injected failure", true, true},
      // A script whose close failed may not be whole on disk: it never takes the script's name.
      {"closing the script in the summary", FaultPoint::kClose, kPartialScript, 1,
       "Cannot close VeltrixCopy.cmd.partial: injected failure", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir runDir;
    FaultPlatform platform = MakePlatform();
    platform.FailFrom(c.point, c.file, c.nth);
    EXPECT_EXIT(RunInThisProcess(platform, runDir.Path(), dir_ / "console.txt"),
                ::testing::ExitedWithCode(1), Report("EInOutError", c.message));
    EXPECT_EQ(Exists(runDir / "sizefile.txt"), c.sizeReport);
    bool script = Exists(runDir / "VeltrixCopy.cmd") &&
                  ReadFile(runDir / "VeltrixCopy.cmd").find("copy ") != std::string::npos;
    EXPECT_EQ(script, c.script);
    EXPECT_FALSE(Exists(runDir / "VeltrixCopy.cmd.partial"));
    EXPECT_FALSE(Exists(runDir / "copyfiles.cmd")) << "left only by the selection's refusal";
  }
}

TEST_F(FailureTest, AnEarlierScriptThatCannotBeRemovedEndsTheRunBeforeItsLog) {
  MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", "copy \"old\"    \"selection\"\r\n");
  FaultPlatform platform = MakePlatform();
  platform.FailRemovalOf("VeltrixCopy.cmd");
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(1),
              Report("EInOutError", "Cannot remove VeltrixCopy.cmd: injected failure"));
  EXPECT_FALSE(Exists(dir_ / "run/logfile.txt"));
}

TEST_F(FailureTest, AFailureInTheScanRunsTheCleanUpWithNothingSelected) {
  // An earlier run's script is gone with the run's first file: it is no script of this run.
  MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", "copy \"old\"    \"selection\"\r\n");
  FaultPlatform platform = MakePlatform();
  platform.FailFrom(FaultPoint::kWrite, "listfile.txt", 1);
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(1), "listfile.txt");
  EXPECT_EQ(RunFile("sizefile.txt"), "");  // created, empty: nothing was taken
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy.cmd"));
  EXPECT_NE(Console().find("\r\nSorting Files by size...\r\n"), std::string::npos);
  EXPECT_EQ(Console().find("Sorting Files by time"), std::string::npos);
  // Every trace line the scan flushed before the failure is on disk.
  EXPECT_NE(RunFile("logfile.txt").find("Level: 1"), std::string::npos);
}

TEST_F(FailureTest, AFailureWhileTheScriptIsWrittenLeavesNoneOfIt) {
  FaultPlatform platform = MakePlatform();
  platform.FailFrom(FaultPoint::kWrite, kPartialScript, 2);
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(1), "VeltrixCopy.cmd.partial");
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy.cmd"));
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy.cmd.partial"));
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy.sh"));
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy.sh.partial"));
  // The size report lists what the plan took: it was whole before the script was written.
  EXPECT_EQ(CrLfLines(RunFile("sizefile.txt")).size(), static_cast<size_t>(kManyFiles));
}

TEST_F(FailureTest, AScriptThatCannotTakeItsNameLeavesNoneOfTheRun) {
  // Three media at /S1 with every format: the last rename, one in the middle and the first fail.
  MakeDir(dir_ / "three");
  for (int i = 0; i < 3; ++i) {
    MakeFile(dir_ / ("three/f" + std::to_string(i)), 600000,
             "2007-03-1" + std::to_string(i) + " 10:30:00");
  }
  const std::vector<std::string> params{
      "VeltrixDate", WinPath(dir_ / "three"), WinPath(dir_ / "out"), "/S1", "/N3", "/G"};
  {
    FaultPlatform clean(Platform::Current(), params);
    TempDir runDir;
    EXPECT_EXIT(RunInThisProcess(clean, runDir.Path(), dir_ / "console.txt"),
                ::testing::ExitedWithCode(0), "");
    ASSERT_EQ(
        ListDir(runDir.Path()),
        (std::vector<std::string>{
            "VeltrixCopy.cmd", "VeltrixCopy.graft", "VeltrixCopy.sh", "VeltrixCopy2.cmd",
            "VeltrixCopy2.graft", "VeltrixCopy2.sh", "VeltrixCopy3.cmd", "VeltrixCopy3.graft",
            "VeltrixCopy3.sh", "VeltrixMedium.txt", "VeltrixMedium2.txt", "VeltrixMedium3.txt",
            "listfile.txt", "logfile.txt", "sizefile.txt", "sizefile2.txt", "sizefile3.txt"}));
  }
  for (const char* partial : {"VeltrixCopy3.graft.partial", "VeltrixCopy2.sh.partial",
                              "VeltrixCopy.cmd.partial", "VeltrixMedium3.txt.partial"}) {
    SCOPED_TRACE(partial);
    TempDir runDir;
    FaultPlatform platform(Platform::Current(), params);
    platform.FailRenameOf(partial);
    std::string final = std::string(partial).substr(0, std::string(partial).size() - 8);
    EXPECT_EXIT(RunInThisProcess(platform, runDir.Path(), dir_ / "console.txt"),
                ::testing::ExitedWithCode(1),
                Report("EInOutError", "Cannot rename " + std::string(partial) + " to " + final +
                                          ": injected failure"));
    // No script of any medium, whole or partial: the logs and size reports alone.
    EXPECT_EQ(ListDir(runDir.Path()),
              (std::vector<std::string>{"listfile.txt", "logfile.txt", "sizefile.txt",
                                        "sizefile2.txt", "sizefile3.txt"}));
    EXPECT_EQ(Console().find("has been generated"), std::string::npos) << Console();
    EXPECT_EQ(Console().find("The image of medium"), std::string::npos) << Console();
  }
}

TEST_F(FailureTest, LongNameEntriesAndUnlistableDirectories) {
  MakeDir(dir_ / "src/locked");
  MakeFile(dir_ / "src/locked/hidden", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "src/lfn", 5000, "2030-03-02 10:30:00");
  FaultPlatform platform = MakePlatform();
  platform.OverrideAttributes("lfn", 15);
  platform.MakeUnlistable("\\locked");
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(0), "");
  std::string log = RunFile("logfile.txt");
  EXPECT_NE(log.find("\r\nLFNATTR: lfn 3/2/2030 10:30:00 AM Size: 0 b;  0 blks\r\n"),
            std::string::npos);
  // The newer long-name entry is never the directory's latest: the directory has no other file.
  EXPECT_NE(log.find("\r\nLatest in directory is 0 (no files)\r\nLevel: 1"), std::string::npos);
  EXPECT_NE(log.find("{locked}\r\nLatest in directory is 0 (no files)\r\n"), std::string::npos);
  EXPECT_EQ(RunFile("listfile.txt").find("hidden"), std::string::npos);
  EXPECT_NE(RunFile("listfile.txt").find("             0 bytes        0 blk    "),
            std::string::npos);
}

TEST_F(FailureTest, RefusalsReachARedirectedConsole) {
  FaultPlatform platform(Platform::Current(),
                         {"VeltrixDate", WinPath(dir_ / "missing"), WinPath(dir_ / "out")});
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(Console(), "Error: Source Path does not exist.\r\n");
}

}  // namespace
}  // namespace veltrix::testing
