// Nothing left out without a word, and two runs never mix: what a run did not take, could not
// list, or did not read as asked is said on the console before its final message, and the run's
// files are its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

const char kFinal[] =
    "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the copy "
    "operation\r\n";
const char kDefaultCapacity[] =
    "Capacity: 2285479 blocks, 4,570,958K, the default (/Snnn sets nnn megabytes)\r\n";

class WarningsTest : public ::testing::Test {
 protected:
  void SetUp() override { MakeDir(dir_ / "run"); }
  RunResult Run(std::vector<std::string> extra) {
    std::vector<std::string> args{WinPath(dir_ / "src"), WinPath(dir_ / "out")};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, dir_ / "run");
  }
  // The console's lines between "Sorting Files by size..." and the final message, after the
  // lines of the media.
  static std::string Warnings(const RunResult& r) {
    size_t from = r.Out.find("Sorting Files by size...\r\n");
    size_t to = r.Out.find(kFinal);
    if (from == std::string::npos || to == std::string::npos) return "(no end) " + r.Out;
    from += 26;
    while (r.Out.compare(from, 11, "VeltrixCopy") == 0) from = r.Out.find("\r\n", from) + 2;
    return r.Out.substr(from, to - from);
  }
  std::string S() { return Upper(WinPath(dir_ / "src")); }

  TempDir dir_;
};

TEST_F(WarningsTest, FilesNotTakenForLackOfRoomAreCountedWithTheFirstThatDidNotFit) {
  MakeDir(dir_ / "src");
  MakeFile(dir_ / "src/new", 600 * 1024, "2007-03-05 10:00:00");
  MakeFile(dir_ / "src/video", 900 * 1024, "2007-03-04 10:00:00");   // ends the one medium
  MakeFile(dir_ / "src/photo1", 100 * 1024, "2007-03-03 10:00:00");  // would fit, not tried
  MakeFile(dir_ / "src/photo2", 100 * 1024, "2007-03-02 10:00:00");
  RunResult r = Run({"/S1"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Warnings(r),
            "Warning: 3 files, 1,100K, were not taken for lack of room; the first "
            "that did not fit: \"" +
                S() +
                "\\video\", 900K; it ended medium 1 at 58 % of its capacity, and /F would fill it "
                "past that file\r\n");
  // Every file taken: no such line, and the default capacity is said.
  fs::remove(dir_ / "run/logfile.txt");
  RunResult all = Run({});
  EXPECT_EQ(Warnings(all), kDefaultCapacity);
}

TEST_F(WarningsTest, EachMediumIsSaidWithItsShareOfTheCapacityAndAnAlmostEmptyOneWithTheRemedy) {
  // At /S1 (1,024K): a medium well filled, one a large file left almost empty, and /F on the
  // latter.
  struct Case {
    const char* what;
    std::vector<std::pair<int, const char*>> files;  // K, time; newest first
    std::vector<std::string> switches;
    std::string console;  // from the media's lines to the final message
  } cases[] = {
      {"well filled",
       {{500, "2007-03-05"}, {450, "2007-03-04"}, {200, "2007-03-03"}},
       {"/S1"},
       "VeltrixCopy.cmd: 2 files, 950K of 1,024K (92 %), newest 3/5/2007 10:00:00 AM, oldest "
       "3/4/2007 10:00:00 AM\r\nWarning: 1 file, 200K, was not taken for lack of room; the first "
       "that did not fit: \"" +
           S() + "\\f3\", 200K\r\n"},
      {"almost empty",
       {{100, "2007-03-05"}, {1000, "2007-03-04"}, {100, "2007-03-03"}, {100, "2007-03-02"}},
       {"/S1"},
       "VeltrixCopy.cmd: 1 file, 100K of 1,024K (9 %), newest 3/5/2007 10:00:00 AM, oldest "
       "3/5/2007 10:00:00 AM\r\nWarning: 3 files, 1,200K, were not taken for lack of room; the "
       "first that did not fit: \"" +
           S() +
           "\\f2\", 1,000K; it ended medium 1 at 9 % of its capacity, and /F would fill it past "
           "that file\r\n"},
      // /F would take nothing more: no hint that it would.
      {"almost empty, nothing after it that fits",
       {{100, "2007-03-05"}, {1000, "2007-03-04"}, {950, "2007-03-03"}},
       {"/S1"},
       "VeltrixCopy.cmd: 1 file, 100K of 1,024K (9 %), newest 3/5/2007 10:00:00 AM, oldest "
       "3/5/2007 10:00:00 AM\r\nWarning: 2 files, 1,950K, were not taken for lack of room; the "
       "first that did not fit: \"" +
           S() + "\\f2\", 1,000K\r\n"},
      {"filled past the large file",
       {{100, "2007-03-05"}, {1000, "2007-03-04"}, {100, "2007-03-03"}, {100, "2007-03-02"}},
       {"/S1", "/F"},
       "VeltrixCopy.cmd: 3 files, 300K of 1,024K (29 %), newest 3/5/2007 10:00:00 AM, oldest "
       "3/2/2007 10:00:00 AM\r\nWarning: 1 file, 1,000K, was not taken for lack of room; the first "
       "that did not fit: \"" +
           S() + "\\f2\", 1,000K\r\n"},
      {"several media",
       {{600, "2007-03-05"}, {600, "2007-03-04"}, {100, "2007-03-03"}},
       {"/S1", "/N3"},
       "VeltrixCopy.cmd: 1 file, 600K of 1,024K (58 %), newest 3/5/2007 10:00:00 AM, oldest "
       "3/5/2007 10:00:00 AM\r\nVeltrixCopy2.cmd: 2 files, 700K of 1,024K (68 %), newest 3/4/2007 "
       "10:00:00 AM, oldest 3/3/2007 10:00:00 AM\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "src");
    std::filesystem::remove(dir_ / "run/logfile.txt");
    MakeDir(dir_ / "src");
    int n = 0;
    for (const auto& [kbytes, day] : c.files) {
      MakeFile(dir_ / ("src/f" + std::to_string(++n)), kbytes * 1024,
               std::string(day) + " 10:00:00");
    }
    RunResult r = Run(c.switches);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const size_t media = r.Out.find("Sorting Files by size...\r\n") + 26;
    EXPECT_EQ(WithoutMediumLabels(r.Out.substr(media)), c.console + kFinal);
  }
}

// A time hours from now, UTC, as MakeFile takes it.
std::string HoursFromNow(int hours) {
  const time_t t = time(nullptr) + hours * 3600;
  struct tm fields;
  gmtime_r(&t, &fields);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

TEST_F(WarningsTest, ADestinationInsideTheSourceAndFilesDatedAfterTheClockAreSaid) {
  MakeDir(dir_ / "src/sub");
  MakeFile(dir_ / "src/a.txt", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "src/sub/soon.txt", 1, HoursFromNow(12));  // within the day's margin
  MakeFile(dir_ / "src/sub/camera.jpg", 1, "2035-06-01 12:00:00");
  MakeFile(dir_ / "src/far.jpg", 1, "2050-01-01 00:00:00");  // last in the plan's order
  const std::string dest = WinPath(dir_ / "src/backup");
  const std::string warnings =
      "Warning: the destination \"" + dest +
      "\" is inside the source: the next run would back the backup up, unless an exclude list "
      "names it\r\n"
      "Warning: 2 files are dated more than a day after this computer's clock, and planned by that "
      "date; the first: \"" +
      S() + "\\sub\\camera.jpg\", 6/1/2035 12:00:00 PM\r\n";
  RunResult inside = RunProgram({WinPath(dir_ / "src"), dest, "/S700"}, dir_ / "run");
  ASSERT_EQ(inside.ExitCode, 0) << inside.Out << inside.Err;
  EXPECT_EQ(Warnings(inside), warnings);
  // The plan is what it would be without a word: the newest first, every file taken.
  const std::vector<std::string> order = {"camera.jpg", "soon.txt", "a.txt", "far.jpg"};
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run/VeltrixCopy.cmd")), order);

  // Elsewhere, or left out by the exclude list, the destination is no backup of the next run.
  fs::remove(dir_ / "run/logfile.txt");
  MakeFileWithText(dir_ / "run/excl.txt", "backup\n");
  RunResult excluded = RunProgram({WinPath(dir_ / "src"), dest, "excl.txt", "/S700"}, dir_ / "run");
  ASSERT_EQ(excluded.ExitCode, 0) << excluded.Out << excluded.Err;
  EXPECT_EQ(Warnings(excluded), warnings.substr(warnings.find("Warning: 2 files")));
  fs::remove(dir_ / "run/logfile.txt");
  RunResult outside = Run({"/S700"});
  ASSERT_EQ(outside.ExitCode, 0) << outside.Out << outside.Err;
  EXPECT_EQ(Warnings(outside), warnings.substr(warnings.find("Warning: 2 files")));
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run/VeltrixCopy.cmd")), order);

  // A source beside the destination whose name only begins the same is no source of it.
  MakeDir(dir_ / "src2");
  MakeFile(dir_ / "src2/a.txt", 1, "2007-03-02 10:30:00");
  fs::remove(dir_ / "run/logfile.txt");
  RunResult beside =
      RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "src2/out"), "/S700"}, dir_ / "run");
  EXPECT_EQ(beside.Out.find("is inside the source"), std::string::npos) << beside.Out;
}

TEST_F(WarningsTest, WithSeveralMediaAFileLargerThanAMediumBlocksNoneNotEvenTheFirst) {
  // The newest does not fit a medium of 5 MB; dozens of older files do.
  MakeDir(dir_ / "src");
  MakeFile(dir_ / "src/huge", 6 * 1024 * 1024, "2007-03-09 10:00:00");
  for (int i = 0; i < 30; ++i) {
    MakeFile(dir_ / ("src/small" + std::to_string(i)), 300 * 1024,
             "2007-03-0" + std::to_string(1 + i % 8) + " 10:00:00");
  }
  RunResult r = Run({"/S5", "/N20"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("VeltrixCopy.cmd: 17 files, 5,100K"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("VeltrixCopy2.cmd: 13 files, 3,900K"), std::string::npos) << r.Out;
  EXPECT_NE(Warnings(r).find("Warning: 1 file, 6,144K, was not taken for lack of room (1 is larger "
                             "than a medium)\r\n"),
            std::string::npos)
      << Warnings(r);
  // Without /N the first file that does not fit still ends the one medium, as it always has.
  fs::remove(dir_ / "run/logfile.txt");
  RunResult one = Run({"/S5"});
  EXPECT_EQ(one.ExitCode, 1);
  EXPECT_NE(one.Out.find("Warning: 31 files, 15,144K, were not taken for lack of room; the first "
                         "that did not fit: \"" +
                         S() +
                         "\\huge\", 6,144K; it ended medium 1 at 0 % of its capacity, and /F would "
                         "fill it past that file\r\nError - not even one file"),
            std::string::npos)
      << one.Out;
}

TEST_F(WarningsTest, SwitchValuesThatAreNoNumberAreQuotedWithWhatWasUsed) {
  MakeDir(dir_ / "src");
  MakeFile(dir_ / "src/a", 1, "2007-03-05 10:00:00");
  const std::string usedDefault =
      " is not a capacity in megabytes (a whole number from 1); the default was used, 2285479 "
      "blocks, 4,570,958K\r\n";
  struct Case {
    std::vector<std::string> switches;
    std::string warnings;
  } cases[] = {
      {{"/S700MB"}, "Warning: /S700MB" + usedDefault},
      {{"/S=700"}, "Warning: /S=700" + usedDefault},
      {{"/S7OO"}, "Warning: /S7OO" + usedDefault},
      {{"-s4.7"}, "Warning: -s4.7" + usedDefault},
      {{"/S"}, "Warning: /S" + usedDefault},
      {{"/S0"}, "Warning: /S0" + usedDefault},
      {{"/SDVD+R"}, "Warning: /SDVD+R" + usedDefault},  // a medium /S does not name
      {{"/Nthree", "/S700"},
       "Warning: /Nthree is not a number of media from 2 to 99; one medium was made\r\n"},
      {{"/N100"},
       "Warning: /N100 is not a number of media from 2 to 99; one medium was made\r\n" +
           std::string(kDefaultCapacity)},
      {{"/N1", "/S700"}, ""},  // one medium, as asked
      {{"/Q", "-z5", "/", "/S700"},
       "Warning: /Q is no switch of VeltrixDate; it was ignored\r\nWarning: -z5 is no switch of "
       "VeltrixDate; it was ignored\r\nWarning: / is no switch of VeltrixDate; it was ignored\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches[0]);
    fs::remove(dir_ / "run/logfile.txt");
    RunResult r = Run(c.switches);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(Warnings(r), c.warnings);
    EXPECT_EQ(r.Out.rfind("Scanning Files...", 0) == 0, c.switches.back() != "/S700")
        << "the start of the console stays as it was";
  }
}

TEST_F(WarningsTest, DirectoriesThatCannotBeListedWhollyOrInPartAreLoggedAndCounted) {
  for (const char* d : {"A", "B", "C"}) {
    MakeDir(dir_ / ("src/" + std::string(d)));
    for (const char* f : {"1", "2", "3"}) {
      MakeFile(dir_ / ("src/" + std::string(d) + "/" + f), 1, "2007-03-02 10:30:00");
    }
  }
  FaultPlatform platform(Platform::Current(),
                         {"VeltrixDate", WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S100"});
  platform.MakeUnlistable("\\A");
  platform.FailListingAfter("\\B", 1);
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(0), "");
  const std::string log = ReadFile(dir_ / "run/logfile.txt");
  // Beside the lines a directory that lists nothing has, or after the entries listed.
  EXPECT_NE(log.find("{A}\r\nLatest in directory is 0 (no files)\r\nCannot list directory \"" +
                     S() + "\\A\": injected failure\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Latest in directory 3/2/2007 10:30:00 AM\r\nCannot list directory \"" + S() +
                     "\\B\": injected failure\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(CountOf(log, "Cannot list directory"), 2u);
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "run/listfile.txt")).size(), 4u);  // B's first, and C's
  EXPECT_NE(ReadFile(dir_ / "console.txt")
                .find("Warning: 2 directories could not be listed, and the files not listed are "
                      "on no medium; see \"Cannot list directory\" in logfile.txt\r\n" +
                      std::string(kFinal)),
            std::string::npos);
}

TEST_F(WarningsTest, LeftoversOfAnEarlierRunGoAndTheRunsOwnFilesAreNeverPlanned) {
  MakeDir(dir_ / "src/work");
  MakeFile(dir_ / "src/a.txt", 1, "2007-03-02 10:30:00");
  // An earlier run of two media in run/, and one inside the tree, where this run is started too.
  for (const char* run : {"run", "src/work"}) {
    for (const char* name : {"sizefile2.txt", "VeltrixCopy2.cmd", "copyfiles.cmd", "logfile.txt",
                             "listfile.txt", "sizefile.txt", "VeltrixCopy.cmd.partial"}) {
      MakeFileWithText(dir_ / (std::string(run) + "/" + name), "earlier\r\n");
    }
  }
  RunResult r = Run({});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_FALSE(Exists(dir_ / "run/sizefile2.txt"));
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCopy2.cmd"));
  EXPECT_NE(ReadFile(dir_ / "run/sizefile.txt"), "earlier\r\n");

  RunResult inside = RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out")}, dir_ / "src/work");
  ASSERT_EQ(inside.ExitCode, 0) << inside.Out << inside.Err;
  const std::string list = ReadFile(dir_ / "src/work/listfile.txt");
  EXPECT_EQ(CrLfLines(list).size(), 1u) << list;  // a.txt alone: nothing of the run's own
  EXPECT_EQ(CountOf(ReadFile(dir_ / "src/work/VeltrixCopy.cmd"), "\r\ncopy "), 1u);
}

TEST_F(WarningsTest, ASecondExcludeListIsNoPartOfTheRunAndIsSaidSo) {
  MakeDir(dir_ / "src/secret");
  MakeFile(dir_ / "src/secret/a", 1, "2007-03-05 10:00:00");
  MakeFileWithText(dir_ / "run/first.txt", "other\n");
  MakeFileWithText(dir_ / "run/second.txt", "secret\n");
  RunResult r = Run({"first.txt", "second.txt", "/S700"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(Warnings(r),
            "Warning: \"second.txt\" follows the exclude list; it was ignored\r\n"
            "Warning: 1 exclude entry matched no directory: \"OTHER\"\r\n");
}

TEST_F(WarningsTest, AFifoInPlaceOfARunFileHoldsNothingUp) {
  // Opened to be written, a FIFO would wait for a reader; read, for a writer.
  MakeDir(dir_ / "src");
  MakeFile(dir_ / "src/a", 1, "2007-03-05 10:00:00");
  ASSERT_EQ(mkfifo((dir_ / "run/logfile.txt").c_str(), 0644), 0);
  RunResult r = Run({});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_NE(r.Err.find("Cannot create logfile.txt: No such device or address"), std::string::npos)
      << r.Err;
  std::filesystem::remove(dir_ / "run/logfile.txt");
  ASSERT_EQ(Run({}).ExitCode, 0);
  // The check's report, read by nobody, in place of an earlier one's.
  ASSERT_EQ(mkfifo((dir_ / "run/verifyfile.txt").c_str(), 0644), 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
  MakeFileWithText(dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC/a"), "changed");
  RunResult check = RunProgram({"/V"}, dir_ / "run");
  EXPECT_EQ(check.ExitCode, 1) << check.Out;  // the copy changed since
  EXPECT_NE(ReadFile(dir_ / "run/verifyfile.txt").find("Size differs "), std::string::npos);
}

TEST_F(WarningsTest, TwoRunsInOneDirectoryCannotBothWrite) {
  MakeWideTree(dir_ / "src", 300, 100);
  const std::vector<std::string> env = {"TZ=UTC", "LC_ALL=C"};
  auto [first, second] =
      RunDuring({VELTRIX_EXE, WinPath(dir_ / "src"), WinPath(dir_ / "out")},
                {VELTRIX_EXE, WinPath(dir_ / "src"), WinPath(dir_ / "out2")}, dir_ / "run", env);
  EXPECT_EQ(second.ExitCode, 1);
  EXPECT_EQ(second.Out,
            "Error: Another VeltrixDate run is writing its files in this directory (Device or "
            "resource busy); run this one when it has ended, or in another directory.\r\n");
  ASSERT_EQ(first.ExitCode, 0) << first.Out << first.Err;
  // The first run's script is its own, whole: 30,000 copy lines into out, none into out2.
  const std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  EXPECT_EQ(CountOf(script, "\r\ncopy "), 30000u);
  EXPECT_EQ(script.find("out2"), std::string::npos);
  // Another directory, another run.
  MakeDir(dir_ / "other");
  EXPECT_EQ(RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out")}, dir_ / "other").ExitCode, 0);
}

TEST_F(WarningsTest, ClosedStandardOutputAndLeapSecondsHarmNoFile) {
  MakeDir(dir_ / "src");
  MakeFile(dir_ / "src/a.txt", 1, "2007-03-02 10:30:00");
  // Standard output closed: the run's files must not take its descriptor.
  RunResult r = RunExecutable({"/bin/sh", "-c", "exec \"$0\" \"$@\" >&-", VELTRIX_EXE,
                               WinPath(dir_ / "src"), WinPath(dir_ / "out")},
                              dir_ / "run", {"TZ=UTC", "LC_ALL=C"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  EXPECT_EQ(ReadFile(dir_ / "run/logfile.txt").find("Scanning Files..."), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "run/logfile.txt").rfind("Level: 0", 0), 0u);

  // 31 December 2016 23:59:60 UTC, in a time zone that counts leap seconds.
  if (!fs::exists("/usr/share/zoneinfo/right/UTC")) GTEST_SKIP() << "no right/UTC zone here";
  MakeDir(dir_ / "leap");
  MakeDir(dir_ / "leaprun");
  MakeFile(dir_ / "leap/leap.txt", 1, "2007-03-02 10:30:00");
  const timespec times[2] = {{1483228826, 0}, {1483228826, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "leap/leap.txt").c_str(), times, 0), 0);
  RunResult leap = RunExecutable({VELTRIX_EXE, WinPath(dir_ / "leap"), WinPath(dir_ / "out")},
                                 dir_ / "leaprun", {"TZ=right/UTC", "LC_ALL=C"});
  EXPECT_EQ(leap.ExitCode, 0) << leap.Out << leap.Err;
  EXPECT_NE(ReadFile(dir_ / "leaprun/logfile.txt").find("leap.txt 12/31/2016 11:59:58 PM"),
            std::string::npos)
      << ReadFile(dir_ / "leaprun/logfile.txt");
}

}  // namespace
}  // namespace veltrix::testing
