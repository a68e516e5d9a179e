// Several media in one run (/N): each medium begins where the one before stopped, and every file
// is taken by exactly one medium or logged as fitting none.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "records/medium_record_text.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

class MediaTest : public ::testing::Test {
 protected:
  // At /S1 (512 blocks, 1 MiB): n1 to n3 fill the first medium to the block; tie-a and tie-b, of
  // one time, stand at the boundary of the second; big fits no medium; empty takes no room.
  void SetUp() override {
    const std::vector<std::tuple<std::string, int64_t, std::string>> files = {
        {"n1", 400000, "2007-03-09 10:00:00"},    {"n2", 300000, "2007-03-08 10:00:00"},
        {"n3", 346000, "2007-03-07 10:00:00"},    {"tie-a", 600000, "2007-03-06 10:00:00"},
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
    EXPECT_NE(r.Out.find("VeltrixCopy.cmd: 2 files, 900K of 1,024K (87 %)"), std::string::npos)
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

// Each medium of a plan has its record beside its scripts: its id, which no other medium of this
// run or another has, its number, the label /L gives with its number, and each of its files with
// its path below the destination, source, size and last write, no digest. The .sh says the label
// and puts the record at the destination as it is in the run's directory.
TEST_F(MediaTest, EachMediumHasItsRecordAndTheShCarriesIt) {
  RunResult r = Run("run", {"/N9", "/LPhotos week 50"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  RunResult again = Run("again", {"/N9", "/LPhotos week 50"});
  ASSERT_EQ(again.ExitCode, 0) << again.Out << again.Err;
  const std::map<std::string, int64_t> sizes = {
      {"n1", 400000}, {"n2", 300000}, {"n3", 346000}, {"tie-a", 600000}, {"tie-b", 600000},
      {"empty", 0},   {"o1", 500000}, {"o2", 500000}, {"o3", 100000}};
  const std::string source = Upper(WinPath(dir_ / "src")) + "\\";
  std::set<std::string> ids;
  for (int m = 1; m <= 5; ++m) {
    SCOPED_TRACE("medium " + std::to_string(m));
    const std::string suffix = m == 1 ? "" : std::to_string(m);
    const std::string label = "Photos week 50 " + std::to_string(m);
    for (const char* run : {"run", "again"}) {
      TMediumRecord record;
      std::string why;
      ASSERT_EQ(ParseMediumRecord(File(run, "VeltrixMedium" + suffix + ".txt"), record, why),
                TMediumRecordRead::kRead)
          << why;
      EXPECT_TRUE(ids.insert(record.Id).second) << record.Id;
      EXPECT_EQ(record.Id.size(), 32u);
      EXPECT_EQ(record.Number, m);
      EXPECT_EQ(record.Media, 5);
      EXPECT_EQ(record.Label, label);
      EXPECT_EQ(record.SourceRoot, source);
      EXPECT_EQ(record.Destination, WinPath(dir_ / "out"));
      std::vector<std::string> names;
      for (const TFileRecord& file : record.Files) {
        const std::string name = file.Relative.substr(file.Relative.rfind('\\') + 1);
        names.push_back(name);
        EXPECT_EQ(file.Source, source + (name[0] == 'o' ? "sub\\" : "") + name);
        EXPECT_EQ(file.Relative, file.Source.substr(3));
        EXPECT_EQ(file.Bytes, sizes.at(name));
        EXPECT_GT(file.WriteTime, 0);
        EXPECT_FALSE(file.Digested);
      }
      EXPECT_EQ(names, CopiedNames(File(run, "VeltrixCopy" + suffix + ".cmd")));
    }
    EXPECT_NE(r.Out.find("; label \"" + label + "\"\r\n"), std::string::npos) << r.Out;
    EXPECT_EQ(File("run", "VeltrixCopy" + suffix + ".sh")
                  .find("#!/bin/sh\n# Medium " + std::to_string(m) + ", \"" + label + "\"\n"),
              0u);
    // The round trip: the medium holds the plan's record at its root, byte for byte.
    std::filesystem::remove_all(dir_ / "out");
    RunResult copied = RunExecutable({"/bin/sh", "VeltrixCopy" + suffix + ".sh"}, dir_ / "run", {});
    ASSERT_EQ(copied.ExitCode, 0) << copied.Err;
    EXPECT_EQ(ReadFile(dir_ / "out/VeltrixMedium.txt"),
              File("run", "VeltrixMedium" + suffix + ".txt"));
  }
  EXPECT_EQ(ids.size(), 10u);
  // A record the .sh cannot copy makes its exit status 1, and says so.
  std::filesystem::remove_all(dir_ / "out");
  std::filesystem::remove(dir_ / "run/VeltrixMedium.txt");
  RunResult lost = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {});
  EXPECT_EQ(lost.ExitCode, 1);
  EXPECT_NE(lost.Err.find("VeltrixCopy.sh: not copied: VeltrixMedium.txt"), std::string::npos)
      << lost.Err;
}

// Without /L a medium is labelled by the time of its plan and its number; /L without /N names the
// one medium as given; a label of more than one line is refused before the run makes a file.
TEST_F(MediaTest, AMediumWithoutALabelGivenIsLabelledByThePlansTime) {
  RunResult refused = Run("refused", {"/LPhotos\nweek 50"});
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Out.find("Error: A label is one line of text"), std::string::npos)
      << refused.Out;
  EXPECT_TRUE(ListDir(dir_ / "refused").empty());
  for (bool labelled : {false, true}) {
    const std::string run = labelled ? "labelled" : "run";
    std::vector<std::string> switches;
    if (labelled) switches.push_back("/LHoliday");
    ASSERT_EQ(Run(run, switches).ExitCode, 0);
    const std::vector<std::string> medium = MediumLineOf(dir_ / (run + "/VeltrixMedium.txt"));
    ASSERT_EQ(medium.size(), 7u);
    if (labelled) {
      EXPECT_EQ(medium[3], "Holiday");
    } else {
      EXPECT_TRUE(std::regex_match(medium[3], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d #1)")))
          << medium[3];
      EXPECT_EQ(medium[3], medium[4] + " #1");
    }
  }
}

// The record is a file on the medium: where the capacity counts what a volume keeps beside the
// files (here a stick's clusters, /C2), the plan counts it, a line more for each file taken, so
// that a medium planned to the block still holds it. Without it, a and b would fill /S1 to the
// block; and a thousand small files fill /S2 with their record, which grows with each of them.
TEST(MediaRecordRoom, TheRecordIsCountedAsItGrowsSoNoMediumOverflows) {
  TempDir dir;
  MakeDir(dir / "exact");
  MakeFile(dir / "exact/a", 300 * 2048, "2007-03-03 10:00:00");
  MakeFile(dir / "exact/b", 212 * 2048, "2007-03-02 10:00:00");
  MakeDir(dir / "many/photographs from the holiday by the seaside");
  for (int i = 0; i < 1100; ++i) {
    MakeFile(dir / ("many/photographs from the holiday by the seaside/picture " +
                    std::to_string(i) + ".jpg"),
             1, "2007-03-02 10:00:00");
  }
  struct Case {
    const char* tree;
    const char* capacity;
    int64_t blocks;
    int64_t least;  // what the first medium holds at the least, counted closely
  } cases[] = {{"exact", "/S1", 512, 301}, {"many", "/S2", 1024, 960}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    const std::string run = dir / (std::string("run-") + c.tree);
    const std::string out = dir / (std::string("out-") + c.tree);
    MakeDir(run);
    RunResult r = RunProgram({WinPath(dir / c.tree), WinPath(out), c.capacity, "/C2", "/N2"}, run);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    ASSERT_TRUE(Exists(run + "/VeltrixCopy2.cmd")) << r.Out;
    RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, run, {});
    ASSERT_EQ(sh.ExitCode, 0) << sh.Err;
    // What the first medium holds, the record among it, in whole blocks.
    int64_t blocks = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
      if (entry.is_regular_file()) blocks += (entry.file_size() + 2047) / 2048;
    }
    const int64_t recordBlocks =
        (static_cast<int64_t>(std::filesystem::file_size(out + "/VeltrixMedium.txt")) + 2047) /
        2048;
    EXPECT_LE(blocks, c.blocks);
    // Counted closely: the next file and its line would not have fitted.
    EXPECT_GE(blocks, c.least) << "record: " << recordBlocks;
    EXPECT_GT(recordBlocks, std::string(c.tree) == "many" ? 40 : 0);
  }
  EXPECT_EQ(CopiedNames(ReadFile(dir / "run-exact/VeltrixCopy.cmd")),
            (std::vector<std::string>{"a"}));
  EXPECT_EQ(CopiedNames(ReadFile(dir / "run-exact/VeltrixCopy2.cmd")),
            (std::vector<std::string>{"b"}));
}

}  // namespace
}  // namespace veltrix::testing
