// Every console write and every text-file operation of a run, made to fail in turn.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

struct Operation {
  int point;
  std::string file;
  int nth;
  size_t logBytes;
  int phase;
};

std::vector<Operation> ReadTrace(const std::string& path) {
  std::vector<Operation> ops;
  std::istringstream in(ReadFile(path));
  Operation op;
  while (in >> op.point >> op.file >> op.nth >> op.logBytes >> op.phase) {
    if (op.file == "-") op.file.clear();
    ops.push_back(op);
  }
  return ops;
}

std::string CopyLines(const std::string& script) {
  std::string lines;
  for (const std::string& line : CrLfLines(script)) {
    if (line.rfind("copy ", 0) == 0) lines += line + "\r\n";
  }
  return lines;
}

class FaultSweepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src/PICS/2007");
    MakeDir(dir_ / "src/skip");
    MakeFile(dir_ / "src/readme.txt", 100, "2006-12-24 18:45:10");
    MakeFile(dir_ / "src/PICS/a.jpg", 5000, "2007-03-02 10:30:00");
    MakeFile(dir_ / "src/PICS/2007/b.jpg", 4096, "2007-01-15 09:00:00");
    // Two media at /S1: the first takes d1 and the files before it; d2 begins the second, which
    // c does not fit, and c fits no medium.
    MakeFile(dir_ / "src/PICS/d1.jpg", 600000, "2006-06-01 09:00:00");
    MakeFile(dir_ / "src/PICS/d2.jpg", 600000, "2006-05-01 09:00:00");
    MakeFile(dir_ / "src/PICS/2007/c.jpg", 3000000, "2006-01-15 09:00:00");
    MakeFile(dir_ / "src/skip/x", 1, "2007-03-02 10:30:00");
  }
  FaultPlatform MakePlatform() {
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", WinPath(dir_ / "src"),
                                                 WinPath(dir_ / "out"), "excl.txt", "/S1", "/N3"});
    platform.SetInteractiveConsole(true);
    return platform;
  }
  // A directory to run in, with the exclude file.
  std::string RunDir(const std::string& name) {
    MakeDir(dir_ / name);
    MakeFileWithText(dir_ / (name + "/excl.txt"), "SKIP\r\n");
    return dir_ / name;
  }

  // One run without faults, in clean/, that records every operation it makes.
  std::vector<Operation> RecordOperations() {
    FaultPlatform recorder = MakePlatform();
    recorder.RecordTo(dir_ / "trace.txt");
    EXPECT_EXIT(RunInThisProcess(recorder, RunDir("clean"), dir_ / "clean-console.txt"),
                ::testing::ExitedWithCode(0), "");
    return ReadTrace(dir_ / "trace.txt");
  }
  static std::string Describe(const std::string& name, const Operation& op) {
    return name + ": operation " + std::to_string(op.point) + " on '" + op.file + "' #" +
           std::to_string(op.nth) + " in phase " + std::to_string(op.phase);
  }

  TempDir dir_;
};

TEST_F(FaultSweepTest, EveryOperationThatFailsEndsTheRunAsFailureHandlingSays) {
  std::vector<Operation> ops = RecordOperations();
  const std::string cleanLog = ReadFile(dir_ / "clean/logfile.txt");
  const std::string cleanScript = ReadFile(dir_ / "clean/VeltrixCopy.cmd");
  const std::string cleanScript2 = ReadFile(dir_ / "clean/VeltrixCopy2.cmd");
  ASSERT_NE(cleanLog.find("Couldn't include"), std::string::npos);
  ASSERT_FALSE(Exists(dir_ / "clean/VeltrixCopy3.cmd"));
  ASSERT_GT(ops.size(), 40u);

  int index = 0;
  for (const Operation& op : ops) {
    // The exclude file is read at start-up, where a failure refuses the run (its own test).
    if (op.file == "excl.txt") continue;
    std::string name = "run" + std::to_string(index++);
    SCOPED_TRACE(Describe(name, op));
    std::string run = RunDir(name);
    FaultPlatform platform = MakePlatform();
    platform.FailFrom(static_cast<FaultPoint>(op.point), op.file, op.nth);
    EXPECT_EXIT(
        RunInThisProcess(platform, run, dir_ / (name + "-console.txt")),
        ::testing::ExitedWithCode(1),
        "^Exception EInOutError in module VeltrixDate at [0-9A-F]+\\.\r\n[^\r\n]+\\.\r\n\r\n$");

    // No half-written script that looks complete: either none, or an empty one, or all of it.
    if (Exists(run + "/VeltrixCopy.cmd")) {
      std::string script = ReadFile(run + "/VeltrixCopy.cmd");
      EXPECT_TRUE(script.empty() || script == cleanScript) << script;
    }
    if (Exists(run + "/VeltrixCopy2.cmd")) {
      EXPECT_EQ(ReadFile(run + "/VeltrixCopy2.cmd"), cleanScript2);
    }
    EXPECT_FALSE(Exists(run + "/VeltrixCopy.cmd.partial"));
    EXPECT_FALSE(Exists(run + "/VeltrixCopy2.cmd.partial"));
    // The run's scripts stand all together or none: each medium's .cmd with its .sh, and every
    // medium's.
    const bool published =
        Exists(run + "/VeltrixCopy.cmd") && !ReadFile(run + "/VeltrixCopy.cmd").empty();
    for (const char* name : {"VeltrixCopy.sh", "VeltrixCopy2.cmd", "VeltrixCopy2.sh"}) {
      EXPECT_EQ(Exists(run + "/" + name), published) << name;
      EXPECT_FALSE(Exists(run + "/" + name + ".partial")) << name;
    }
    if (Exists(run + "/copyfiles.cmd")) {
      std::string commands = ReadFile(run + "/copyfiles.cmd");
      EXPECT_TRUE(commands.empty() || commands == CopyLines(cleanScript)) << commands;
    }
    // Nothing that was flushed is lost, and nothing else is written.
    if (Exists(run + "/logfile.txt")) {
      std::string log = ReadFile(run + "/logfile.txt");
      EXPECT_GE(log.size(), op.logBytes);
      EXPECT_EQ(cleanLog.compare(0, log.size(), log), 0) << log;
    }
    // The clean-up section runs after a failure in the scan or the selection, and only then; after
    // the console's, without the console.
    if (op.phase == 0) {
      EXPECT_FALSE(Exists(run + "/sizefile.txt"));
      EXPECT_FALSE(Exists(run + "/VeltrixCopy.cmd"));
      EXPECT_FALSE(Exists(run + "/copyfiles.cmd"));
    }
    if (op.phase == 1) {
      EXPECT_TRUE(Exists(run + "/sizefile.txt"));
    }
  }
}

TEST_F(FaultSweepTest, AStopAskedForAtAnyOperationLeavesNoScriptAndNoCopyCommands) {
  std::vector<Operation> ops = RecordOperations();
  ASSERT_GT(ops.size(), 40u);

  int index = 0;
  for (const Operation& op : ops) {
    std::string name = "stop" + std::to_string(index++);
    SCOPED_TRACE(Describe(name, op));
    std::string run = RunDir(name);
    MakeFileWithText(run + "/VeltrixCopy.cmd", "an earlier run's script\r\n");
    FaultPlatform platform = MakePlatform();
    platform.InterruptFrom(static_cast<FaultPoint>(op.point), op.file, op.nth);
    EXPECT_EXIT(
        RunInThisProcess(platform, run, dir_ / (name + "-console.txt")),
        ::testing::ExitedWithCode(1),
        "^Exception EControlC in module VeltrixDate at [0-9A-F]+\\.\r\nControl-C hit\\.\r\n\r\n$");
    // Stopped in the start-up, the run has touched nothing. Once it has made its log, neither
    // this run's script, whole or in part, is left, nor the earlier one's; and no copy commands.
    if (op.point == static_cast<int>(FaultPoint::kCreate) && op.file == "logfile.txt") {
      EXPECT_TRUE(Exists(run + "/logfile.txt"));
    }
    if (Exists(run + "/logfile.txt")) {
      EXPECT_FALSE(Exists(run + "/VeltrixCopy.cmd"));
    } else {
      EXPECT_EQ(op.phase, 0);
      EXPECT_EQ(ReadFile(run + "/VeltrixCopy.cmd"), "an earlier run's script\r\n");
    }
    for (const char* name : {"VeltrixCopy.cmd.partial", "copyfiles.cmd", "VeltrixCopy2.cmd",
                             "VeltrixCopy2.cmd.partial", "copyfiles2.cmd"}) {
      EXPECT_FALSE(Exists(run + "/" + name)) << name;
    }
  }
}

}  // namespace
}  // namespace veltrix::testing
