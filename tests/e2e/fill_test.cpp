// Fill mode (/F): a medium takes, newest first, every file that still fits its room, and passes the
// others over to the next medium; without /F a medium ends at the first file that does not fit.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

// The fixture's files, newest first, in kilobytes: at /S1 (1,024K) the large video stands between
// small photos, and huge fits no medium at all.
const std::vector<std::pair<std::string, int64_t>> kFiles = {
    {"a", 300}, {"video", 800}, {"b", 200},     {"sub/c", 300},
    {"d", 100}, {"huge", 2000}, {"sub/e", 150},
};

class FillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src/sub");
    int day = 9;
    for (const auto& [name, kbytes] : kFiles) {
      MakeFile(dir_ / ("src/" + name), kbytes * 1024,
               "2007-03-0" + std::to_string(day--) + " 10:00:00");
    }
  }
  RunResult Run(const std::string& run, const std::vector<std::string>& switches) {
    MakeDir(dir_ / run);
    std::vector<std::string> args{WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1"};
    args.insert(args.end(), switches.begin(), switches.end());
    return RunProgram(args, dir_ / run);
  }
  std::string S() { return Upper(WinPath(dir_ / "src")); }

  TempDir dir_;
};

TEST_F(FillTest, EachMediumTakesWhatStillFitsAndEveryFileIsOnOneMediumOrCounted) {
  std::map<std::string, int64_t> kbytesOf;
  for (const auto& [name, kbytes] : kFiles) kbytesOf[name.substr(name.find('/') + 1)] = kbytes;
  struct Case {
    std::vector<std::string> switches;
    std::vector<std::vector<std::string>> media;
    std::string notTaken;  // the console's warning of the files no medium took
  } cases[] = {
      {{},
       {{"a"}},
       "6 files, 3,550K, were not taken for lack of room; the first that did not "
       "fit: \"" +
           S() +
           "\\video\", 800K; it ended medium 1 at 29 % of its capacity, and /F would fill it "
           "past that file"},
      {{"/N3"},
       {{"a"}, {"video", "b"}, {"c", "d", "e"}},
       "1 file, 2,000K, was not taken for lack of room (1 is larger than a medium)"},
      {{"/F"},
       {{"a", "b", "c", "d"}},
       "3 files, 2,950K, were not taken for lack of room (1 is larger than a medium); the first "
       "that did not fit: \"" +
           S() + "\\video\", 800K"},
      {{"/f", "/N3"},
       {{"a", "b", "c", "d"}, {"video", "e"}},
       "1 file, 2,000K, was not taken for lack of room (1 is larger than a medium)"},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string run = "run" + std::to_string(index++);
    SCOPED_TRACE(run);
    RunResult r = Run(run, c.switches);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    std::set<std::string> onAMedium;
    for (size_t m = 0; m < c.media.size(); ++m) {
      std::string suffix = m == 0 ? "" : std::to_string(m + 1);
      std::vector<std::string> names =
          CopiedNames(ReadFile(dir_ / (run + "/VeltrixCopy" + suffix + ".cmd")));
      EXPECT_EQ(names, c.media[m]) << "medium " << m + 1;
      int64_t kbytes = 0;
      for (const std::string& name : names) {
        kbytes += kbytesOf[name];
        EXPECT_TRUE(onAMedium.insert(name).second) << name << " is on two media";
      }
      EXPECT_LE(kbytes, 1024) << "medium " << m + 1;
    }
    EXPECT_FALSE(
        Exists(dir_ / (run + "/VeltrixCopy" + std::to_string(c.media.size() + 1) + ".cmd")));
    // The files on no medium are the ones the warning counts.
    EXPECT_NE(r.Out.find("Warning: " + c.notTaken + "\r\n"), std::string::npos) << r.Out;
    size_t counted = std::stoul(c.notTaken);
    EXPECT_EQ(onAMedium.size() + counted, kFiles.size());
  }
}

TEST_F(FillTest, TheLogSaysWhatEachMediumPassedOverAndThatItWasFilled) {
  RunResult r = Run("run", {"/F", "/N3"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string log = ReadFile(dir_ / "run/logfile.txt");
  const std::string s = S();
  for (const std::string& lines : std::vector<std::string>{
           "Passed over, larger than the room left (724K): file \"" + s +
               "\\video\", size: 800Kbytes\r\n",
           "Larger than a medium, left out: file \"" + s +
               "\\huge\", size: 2,000Kbytes\r\n"
               "Passed over, larger than the room left (124K): file \"" +
               s +
               "\\sub\\e\", size: 150Kbytes\r\n"
               "Medium 1 filled: 2 files passed over, 124K of room left\r\n"
               "Oldest Date/Time included in Sort File: 3/5/2007 10:00:00 AM\r\n",
           std::string("Medium 2 filled: 0 files passed over, 74K of room left\r\n"
                       "Oldest Date/Time included in medium 2: 3/3/2007 10:00:00 AM\r\n"),
       }) {
    EXPECT_NE(log.find(lines), std::string::npos) << lines << "\n" << log;
  }
  EXPECT_EQ(CountOf(log, "Couldn't include"), 0u);
  EXPECT_EQ(CountOf(log, "\\huge\""), 1u);  // left out once, not passed on
}

// A file a medium passes over, the next looks at again: the log names the first thousand a
// medium passes over, and counts them all.
TEST(FillLog, NamesTheFirstThousandFilesPassedOverAndCountsThemAll) {
  TempDir dir;
  MakeDir(dir / "src/many");
  MakeFile(dir / "src/first", 1020 * 1024, "2007-03-09 10:00:00");  // 4K of room left
  for (int i = 0; i < 1001; ++i) {
    MakeFile(dir / ("src/many/" + std::to_string(i)), 6 * 1024, "2007-03-08 10:00:00");
  }
  MakeDir(dir / "run");
  RunResult r = RunProgram({WinPath(dir / "src"), WinPath(dir / "out"), "/S1", "/F"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string log = ReadFile(dir / "run/logfile.txt");
  EXPECT_EQ(CountOf(log, "Passed over, larger than the room left (4K): file \""), 1000u);
  EXPECT_NE(log.find("Medium 1 filled: 1,001 files passed over (the first 1,000 named above), 4K "
                     "of room left\r\n"),
            std::string::npos);
  EXPECT_NE(r.Out.find("Warning: 1001 files, 6,006K, were not taken for lack of room"),
            std::string::npos)
      << r.Out;
}

}  // namespace
}  // namespace veltrix::testing
