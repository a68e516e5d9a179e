// A real run stopped by a signal, as a user stops it with Ctrl-C or a system with SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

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

}  // namespace
}  // namespace veltrix::testing
