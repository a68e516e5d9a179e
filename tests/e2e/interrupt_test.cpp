// A real run stopped by a signal, as a user stops it with Ctrl-C or a system with SIGTERM, and
// one whose console's reader goes away (| head).
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

TEST(Interrupt, ASignalEndsTheRunWithExitCodeOneAndNoScript) {
  TempDir dir;
  MakeWideTree(dir / "src", 300, 100);
  struct Case {
    const char* what;
    std::vector<int> signals;
    std::string report;  // what standard error holds
  } cases[] = {
      {"SIGINT (Ctrl-C)", {SIGINT}, "Control-C hit."},
      {"SIGTERM", {SIGTERM}, "Control-C hit."},
      {"SIGHUP (the terminal closed)", {SIGHUP}, "Control-C hit."},
      {"a second SIGINT, which ends the process at once", {SIGINT, SIGINT}, ""},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string run = dir / ("run" + std::to_string(index++));
    MakeDir(run);
    MakeFileWithText(run + "/VeltrixCopy.cmd", "an earlier run's script\r\n");
    RunResult stopped = RunAndSignal({VELTRIX_EXE, WinPath(dir / "src"), WinPath(dir / "out")}, run,
                                     {"TZ=UTC", "LC_ALL=C"}, c.signals);
    EXPECT_EQ(stopped.ExitCode, 1) << stopped.Err;
    EXPECT_NE(stopped.Err.find(c.report), std::string::npos) << stopped.Err;
    if (c.signals.size() == 1) {
      EXPECT_EQ(stopped.Err.rfind("Exception EControlC in module VeltrixDate at ", 0), 0u);
    }
    EXPECT_TRUE(Exists(run + "/logfile.txt"));
    EXPECT_FALSE(Exists(run + "/VeltrixCopy.cmd"));
    EXPECT_FALSE(Exists(run + "/copyfiles.cmd"));
    if (c.signals.size() == 1) {
      EXPECT_FALSE(Exists(run + "/VeltrixCopy.cmd.partial"));
    }
  }
}

TEST(Interrupt, AConsoleWhoseReaderGoesAwayFailsTheRunWithItsReportAndNoScript) {
  TempDir dir;
  // Console text well beyond what a pipe holds: the run is still scanning when the reader goes.
  MakeWideTree(dir / "src", 1500, 1);
  MakeDir(dir / "run");
  MakeFileWithText(dir / "run/VeltrixCopy.cmd", "an earlier run's script\r\n");
  RunResult run = RunWithReaderGone({VELTRIX_EXE, WinPath(dir / "src"), WinPath(dir / "out")},
                                    dir / "run", {"TZ=UTC", "LC_ALL=C"}, 40);
  EXPECT_EQ(run.Signal, 0) << "SIGPIPE ends no run";
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Out.rfind("Scanning Files...\r\n", 0), 0u) << run.Out;
  EXPECT_TRUE(std::regex_match(run.Err, std::regex("Exception EInOutError in module VeltrixDate at "
                                                   "[0-9A-F]+\\.\r\nCannot write standard "
                                                   "output: Broken pipe\\.\r\n\r\n")))
      << run.Err;
  // The clean-up ran without the console: the size report of nothing taken, and no script, of
  // this run or an earlier one.
  ASSERT_EQ(ListDir(dir / "run"),
            (std::vector<std::string>{"listfile.txt", "logfile.txt", "sizefile.txt"}));
  EXPECT_EQ(ReadFile(dir / "run/sizefile.txt"), "");
}

}  // namespace
}  // namespace veltrix::testing
