// Several media in one run (/N): each medium begins where the one before stopped, and every file
// is taken by exactly one medium or logged as fitting none.
#include <gtest/gtest.h>

#include <map>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

class MediaTest : public ::testing::Test {
 protected:
  // At /S1 (512 blocks, 1 MiB): n1 to n3 and the medium's record (a block) fill the first medium
  // to the block; tie-a and tie-b, of
  // one time, stand at the boundary of the second; big fits no medium; empty takes no room.
  void SetUp() override {
    const std::vector<std::tuple<std::string, int64_t, std::string>> files = {
        {"n1", 400000, "2007-03-09 10:00:00"},    {"n2", 300000, "2007-03-08 10:00:00"},
        {"n3", 344000, "2007-03-07 10:00:00"},    {"tie-a", 600000, "2007-03-06 10:00:00"},
        {"tie-b", 600000, "2007-03-06 10:00:00"}, {"big", 2000000, "2007-03-05 10:00:00"},
        {"empty", 0, "2007-03-04 10:00:00"},      {"o1", 500000, "2007-03-03 10:00:00"},
        {"o2", 500000, "2007-03-02 10:00:00"},    {"o3", 100000, "2007-03-01 10:00:00"},
    };
    MakeDir(dir_ / "src/sub");
    for (const auto& [name, size, time] : files) {
      MakeFile(dir_ / ("src/" + std::string(name[0] == 'o' ? "sub/" : "") + name), size, time);
    }
  }
  RunResult Run(const std::string& run, const std::vector<std::string>& switches) {
    MakeDir(dir_ / run);
    std::vector<std::string> args{WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1"};
    args.insert(args.end(), switches.begin(), switches.end());
    return RunProgram(args, dir_ / run);
  }
  std::string File(const std::string& run, const std::string& name) {
    return ReadFile(dir_ / (run + "/" + name));
  }

  TempDir dir_;
};

TEST_F(MediaTest, EveryFileIsTakenByOneMediumInNewestFirstOrderOrFitsNone) {
  RunResult r = Run("run", {"/N9"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // Of the tie, the file the second medium cannot take begins the third; big, which fits no
  // medium, is passed over there and ends none, so empty joins the third.
  const std::vector<std::vector<std::string>> media = {
      {"n1", "n2", "n3"}, {"tie-a"}, {"tie-b", "empty"}, {"o1", "o2"}, {"o3"}};
  for (size_t m = 0; m < media.size(); ++m) {
    std::string suffix = m == 0 ? "" : std::to_string(m + 1);
    SCOPED_TRACE("medium " + std::to_string(m + 1));
    EXPECT_EQ(CopiedNames(File("run", "VeltrixCopy" + suffix + ".cmd")), media[m]);
    EXPECT_EQ(CrLfLines(File("run", "sizefile" + suffix + ".txt")).size(), media[m].size());
  }
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy6.cmd"));  // every other file is taken
  std::string log = File("run", "logfile.txt");
  EXPECT_EQ(CountOf(log, "Larger than a medium, left out: file \""), 1u);
  EXPECT_EQ(CountOf(log, "\\big\", size: "), 1u);  // said once, by no "Couldn't include"
  const std::string big = Upper(WinPath(dir_ / "src")) + "\\big\", size: 1,954Kbytes\r\n";
  EXPECT_NE(log.find("\\tie-b\"    293 blocks (586Kbytes)  586K total\r\n"
                     "Larger than a medium, left out: file \"" +
                     big),
            std::string::npos)
      << log;
  for (const char* heading : {"Medium 2: Files: 1  Total Blocks: 293 ", "Medium 5: Files: 1  "}) {
    EXPECT_NE(log.find(heading), std::string::npos) << heading;
  }
  EXPECT_NE(r.Out.find("VeltrixCopy4.cmd: 2 files, 980K of 1,024K (95 %), newest 3/3/2007 "
                       "10:00:00 AM, oldest "
                       "3/2/2007 10:00:00 AM; label \""),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("Warning: 1 file, 1,954K, was not taken for lack of room (1 is larger "
                       "than a medium)\r\nThe file \"VeltrixCopy.cmd\" has been generated."),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(CountOf(r.Out, ".cmd: "), 5u);
  // No script leaves out a directory its files need, nor creates one it does not.
  EXPECT_NE(File("run", "VeltrixCopy4.cmd").find("\\sub\"\r\n"), std::string::npos);
  EXPECT_EQ(File("run", "VeltrixCopy2.cmd").find("\\sub\"\r\n"), std::string::npos);
}

TEST_F(MediaTest, TheFirstMediumIsTheRunWithoutTheSwitch) {
  ASSERT_EQ(Run("plain", {}).ExitCode, 0);
  struct Case {
    const char* switchText;
    bool several;
  } cases[] = {{"/N1", false}, {"/N100", false}, {"/N0", false}, {"/Nx", false},
               {"/N", false},  {"/N2", true},    {"-n99", true}};
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switchText);
    std::string run = "run" + std::to_string(index++);
    RunResult r = Run(run, {c.switchText});
    ASSERT_EQ(r.ExitCode, 0);
    for (const char* name : {"VeltrixCopy.cmd", "sizefile.txt", "listfile.txt"}) {
      EXPECT_EQ(File(run, name), File("plain", name)) << name;
    }
    EXPECT_EQ(Exists(dir_ / (run + "/VeltrixCopy2.cmd")), c.several);
    std::string log = File(run, "logfile.txt");
    std::string plainLog = File("plain", "logfile.txt");
    if (c.several) {
      // The same lines up to the first medium's oldest time, then the further media's blocks.
      size_t end = plainLog.find("Alloc:");
      EXPECT_EQ(log.substr(0, end), plainLog.substr(0, end));
    } else {
      EXPECT_EQ(log, plainLog);
    }
  }
}

// A file no medium can hold (a device name to Windows) takes no room and ends no medium: the one
// medium holds the older file after it, /N2 makes no second, and the .sh copies what it names.
TEST(MediaNeeds, AFileNoMediumCanHoldEndsNoneAndMakesNone) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeFile(dir / "src/a.bin", 600 * 1024, "2007-03-03 10:00:00");
  MakeFile(dir / "src/nul.txt", 500 * 1024, "2007-03-02 10:00:00");  // more than the room left
  MakeFile(dir / "src/c.bin", 300 * 1024, "2007-03-01 10:00:00");
  int index = 0;
  for (bool several : {false, true}) {
    SCOPED_TRACE(several ? "/N2" : "one medium");
    const std::string run = dir / ("run" + std::to_string(index));
    const std::string out = dir / ("out" + std::to_string(index++));
    MakeDir(run);
    std::vector<std::string> args{WinPath(dir / "src"), WinPath(out), "/S1"};
    if (several) args.push_back("/N2");
    RunResult r = RunProgram(args, run);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(CopiedNames(ReadFile(run + "/VeltrixCopy.cmd")),
              (std::vector<std::string>{"a.bin", "c.bin"}));
    EXPECT_FALSE(Exists(run + "/VeltrixCopy2.cmd"));
    EXPECT_NE(r.Out.find("VeltrixCopy.cmd: 2 files, 900K of 1,024K (88 %)"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("Warning: 1 file is on no medium: Windows and its discs cannot hold its "
                         "name or path"),
              std::string::npos)
        << r.Out;
    EXPECT_EQ(r.Out.find("not taken"), std::string::npos) << r.Out;
    const std::string log = ReadFile(run + "/logfile.txt");
    EXPECT_EQ(CountOf(log, "Script cannot copy file \""), 1u) << log;
    EXPECT_EQ(CountOf(log, "Couldn't include"), 0u) << log;
    EXPECT_EQ(CrLfLines(ReadFile(run + "/sizefile.txt")).size(), 2u);
    // The round trip: what the .sh copies is the tree less the file no medium holds.
    RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, run, {});
    ASSERT_EQ(sh.ExitCode, 0) << sh.Err;
    std::map<std::string, std::string> expected = FilesACopyReads(dir / "src");
    expected.erase("nul.txt");
    EXPECT_EQ(FilesACopyReads(out + "/" + Upper(dir.Path().substr(1)) + "/SRC"), expected);
  }
}

TEST_F(MediaTest, EarlierScriptsOfEveryMediumAreRemoved) {
  MakeDir(dir_ / "run");
  for (const char* name : {"VeltrixCopy7.cmd", "veltrixcopy2.CMD", "VeltrixCopy100.cmd"}) {
    MakeFileWithText(dir_ / ("run/" + std::string(name)), "old\r\n");
  }
  ASSERT_EQ(Run("run", {}).ExitCode, 0);
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy7.cmd"));
  EXPECT_FALSE(Exists(dir_ / "run/veltrixcopy2.CMD"));
  EXPECT_TRUE(Exists(dir_ / "run/VeltrixCopy100.cmd"));  // no script of this program
}

}  // namespace
}  // namespace veltrix::testing
