// Trees a user may well point the program at: odd names, long paths, crowded directories, a tree
// that changes while it is scanned.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

TEST(HostileTree, EveryPrintableCharacterAndLongNames) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  std::string forbidden;  // what no Windows name may hold; a backslash reads as '?'
  int files = 0;
  for (char c = 32; c < 127; ++c) {
    if (c == '/') continue;
    std::string name = std::string("n") + c + "x";
    MakeFile(dir / ("src/" + name), 1, "2007-03-02 10:30:00");
    ++files;
    if (std::string("\"*:<>?|\\").find(c) != std::string::npos) forbidden += c;
  }
  MakeFile(dir / ("src/" + std::string(255, 'L')), 1, "2007-03-02 10:30:00");
  MakeDir(dir / ("src/" + std::string(255, 'D')));
  MakeFile(dir / ("src/" + std::string(255, 'D') + "/" + std::string(255, 'F')), 1,
           "2007-03-02 10:30:00");
  files += 2;

  // Names of the most a file system takes: listed, and left out of the script, whose command
  // interpreter takes paths of 259 characters at the most. The destination Z:\o makes each file's
  // destination path two characters longer than its source path.
  const std::string S = Upper(WinPath(dir / "src"));
  const std::string longest = S + "\\" + std::string(259 - 2 - S.size() - 1, 'M');
  const std::string tooLong = S + "\\" + std::string(260 - 2 - S.size() - 1, 'N');
  MakeFile(dir / ("src/" + longest.substr(S.size() + 1)), 1, "2007-03-02 10:30:00");
  MakeFile(dir / ("src/" + tooLong.substr(S.size() + 1)), 1, "2007-03-02 10:30:00");
  files += 2;

  RunResult r = RunProgram({WinPath(dir / "src"), "Z:\\o"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(CrLfLines(ReadFile(dir / "run/listfile.txt")).size(), static_cast<size_t>(files));
  std::string log = ReadFile(dir / "run/logfile.txt");
  std::string script = ReadFile(dir / "run/VeltrixCopy.cmd");
  // Of nAx and nax, which Windows takes for one name, one is copied and the other reported.
  const size_t letterPairs = 26;
  EXPECT_EQ(CountOf(log, "Script cannot copy file"), forbidden.size() + 3 + letterPairs);
  EXPECT_EQ(
      CountOf(log,
              "another file of this medium or one before has the same name but for letter case"),
      letterPairs);
  EXPECT_EQ(CountOf(script, "\r\ncopy "),
            static_cast<size_t>(files) - forbidden.size() - 3 - letterPairs);
  for (char c : forbidden) {
    std::string shown = std::string("n") + (c == '\\' ? '?' : c) + "x";
    EXPECT_NE(log.find("Script cannot copy file \"" + S + "\\" + shown +
                       "\": the command interpreter cannot read its path back"),
              std::string::npos)
        << shown;
  }
  for (const std::string& path :
       {S + "\\" + std::string(255, 'L'),
        S + "\\" + std::string(255, 'D') + "\\" + std::string(255, 'F')}) {
    EXPECT_NE(log.find("Script cannot copy file \"" + path +
                       "\": its path is longer than the command interpreter takes"),
              std::string::npos);
  }
  EXPECT_NE(log.find("Script cannot copy file \"" + tooLong +
                     "\": its destination path is longer than the command interpreter takes"),
            std::string::npos);
  EXPECT_NE(script.find("copy \"" + longest + "\""), std::string::npos);
}

// A directory whose name holds a control character, beside a file the script reaches through
// wildcards: no wildcard stands for such a character, so the files below it are reported, and no
// line of the script holds it (a line feed there would end the line and begin a command).
TEST(HostileTree, ControlCharactersInDirectoryNamesNeverReachTheScript) {
  TempDir dir;
  MakeDir(dir / "run");
  MakeDir(dir / "src");
  // An en dash: the script reaches this one through a wildcard.
  MakeFile(dir / "src/a \xe2\x80\x93 b.txt", 10, "2020-01-01 10:00:00");
  const std::vector<std::string> dirs = {"x\nmd PWNED", "x\nexit",  "c\rr",
                                         "z\x1az",      "e\x1b[0m", "t\tab \xe2\x80\x93"};
  for (const std::string& d : dirs) {
    MakeDir(dir / ("src/" + d));
    MakeFile(dir / ("src/" + d + "/f.txt"), 10, "2020-01-01 09:00:00");
  }
  RunResult r = RunProgram({WinPath(dir / "src"), "Z:\\o"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string script = ReadFile(dir / "run/VeltrixCopy.cmd");
  for (size_t i = 0; i < script.size(); ++i) {
    const auto c = static_cast<unsigned char>(script[i]);
    const bool lineEnd = (c == '\r' && i + 1 < script.size() && script[i + 1] == '\n') ||
                         (c == '\n' && i > 0 && script[i - 1] == '\r');
    ASSERT_TRUE(c >= 0x20 || lineEnd) << "byte " << int(c) << " at " << i;
  }
  EXPECT_EQ(CopiedNames(script).size(), 1u);
  EXPECT_EQ(CountOf(ReadFile(dir / "run/logfile.txt"), "Script cannot copy file"), dirs.size());
  EXPECT_NE(r.Out.find("Warning: " + std::to_string(dirs.size()) + " files "), std::string::npos)
      << r.Out;
}

TEST(HostileTree, PathsLongerThanThePlatformTakesCountAsEmptyDirectories) {
  TempDir dir;
  MakeDir(dir / "run");
  // Twenty-five levels of 200-character names: past 4096 bytes a directory cannot be opened by
  // its path, and counts as empty.
  const std::string part(200, 'p');
  int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(mkdirat(fd, "src", 0755), 0);
  int level = openat(fd, "src", O_RDONLY | O_DIRECTORY);
  close(fd);
  for (int i = 0; i < 25; ++i) {
    int file = openat(level, "f", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    ASSERT_EQ(mkdirat(level, part.c_str(), 0755), 0);
    int next = openat(level, part.c_str(), O_RDONLY | O_DIRECTORY);
    close(level);
    level = next;
  }
  close(level);
  RunResult r = RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string log = ReadFile(dir / "run/logfile.txt");
  std::vector<std::string> list = CrLfLines(ReadFile(dir / "run/listfile.txt"));
  ASSERT_FALSE(list.empty());
  EXPECT_LT(list.size(), 25u);
  // Each listed directory holds one file; the first too deep is listed as empty, and what lies
  // below it is never found.
  EXPECT_EQ(CountOf(log, "Level: "), list.size() + 1);
  EXPECT_EQ(CountOf(log, "Latest in directory is 0 (no files)"), 1u);
  for (const std::string& line : list) EXPECT_LT(line.size(), 4096u + 60u);
  std::filesystem::remove_all(dir / "src");  // the fixture's own removal needs no long paths
}

TEST(HostileTree, ADeepTreeOfShortNames) {
  TempDir dir;
  MakeDir(dir / "run");
  int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(mkdirat(fd, "src", 0755), 0);
  int level = openat(fd, "src", O_RDONLY | O_DIRECTORY);
  close(fd);
  const int depth = 1500;  // about 3000 bytes of path: deep, yet within what a path may hold
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(level, "d", 0755), 0);
    int next = openat(level, "d", O_RDONLY | O_DIRECTORY);
    close(level);
    level = next;
  }
  int file = openat(level, "deepest", O_WRONLY | O_CREAT, 0644);
  close(file);
  close(level);
  MakeFile(dir / "src/top", 1, "2001-01-01 00:00:00");  // one file the script can copy
  RunResult r = RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  std::vector<std::string> log = CrLfLines(ReadFile(dir / "run/logfile.txt"));
  // One pending record for each level on the way down, all released again.
  EXPECT_EQ(log.back().rfind("Alloc:0   max: " + std::to_string(depth) + "  ", 0), 0u)
      << log.back();
  EXPECT_NE(ReadFile(dir / "run/listfile.txt").find("\\d\\deepest\r\n"), std::string::npos);
  EXPECT_EQ(CountOf(ReadFile(dir / "run/logfile.txt"),
                    "\\d\\deepest\": its path is longer than the command interpreter takes"),
            1u);
}

TEST(HostileTree, TenThousandEntriesInOneDirectory) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  for (int i = 0; i < 10000; ++i) {
    int fd = open((dir / ("src/f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
    close(fd);
  }
  RunResult r = RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(CrLfLines(ReadFile(dir / "run/listfile.txt")).size(), 10000u);
  EXPECT_EQ(CountOf(ReadFile(dir / "run/VeltrixCopy.cmd"), "\r\ncopy "), 10000u);
}

class ChangingTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"src/A", "src/B/inner", "src/C"}) MakeDir(dir_ / d);
    for (const char* f : {"src/A/a", "src/B/b", "src/B/inner/i", "src/C/c", "src/C/d"}) {
      MakeFile(dir_ / f, 10, "2007-03-02 10:30:00");
    }
    MakeDir(dir_ / "run");
  }
  FaultPlatform MakePlatform() {
    return FaultPlatform(Platform::Current(),
                         {"VeltrixDate", WinPath(dir_ / "src"), WinPath(dir_ / "out")});
  }
  std::string Log() { return ReadFile(dir_ / "run/logfile.txt"); }

  TempDir dir_;
};

TEST_F(ChangingTreeTest, ADirectoryRemovedBeforeItsTurnCountsAsEmpty) {
  FaultPlatform platform = MakePlatform();
  platform.OnListing("\\A", false, [this] { std::filesystem::remove_all(dir_ / "src/B"); });
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(0), "");
  std::string log = Log();
  // B's header and its empty-directory line as any empty directory has them, and one more that
  // says why B has nothing.
  EXPECT_NE(log.find("{B}\r\nLatest in directory is 0 (no files)\r\nCannot list directory \"" +
                     Upper(WinPath(dir_ / "src")) +
                     "\\B\": No such file or directory\r\n"
                     "Latest in sub directory is 0 (no files)B \r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(ReadFile(dir_ / "console.txt")
                .find("Warning: 1 directory could not be listed, and the files not listed are "
                      "on no medium; see \"Cannot list directory\" in logfile.txt\r\n"),
            std::string::npos);
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "run/listfile.txt")).size(), 3u);  // a, c and d
}

TEST_F(ChangingTreeTest, EntriesRemovedWhileTheirDirectoryIsListedAreLeftOut) {
  FaultPlatform platform = MakePlatform();
  platform.OnListing("\\C", true, [this] { std::filesystem::remove(dir_ / "src/C/d"); });
  platform.OnListing("\\B", true, [this] { std::filesystem::remove_all(dir_ / "src/B/inner"); });
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(0), "");
  std::string list = ReadFile(dir_ / "run/listfile.txt");
  EXPECT_EQ(CrLfLines(list).size(), 3u);  // a, b and c
  EXPECT_EQ(list.find("\\d\r\n"), std::string::npos);
  EXPECT_EQ(Log().find("inner"), std::string::npos);
}

TEST_F(ChangingTreeTest, AnUnlistableDirectoryCountsAsEmpty) {
  FaultPlatform platform = MakePlatform();
  platform.MakeUnlistable("\\B");
  EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
              ::testing::ExitedWithCode(0), "");
  EXPECT_NE(Log().find("{B}\r\nLatest in directory is 0 (no files)\r\n"), std::string::npos);
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "run/listfile.txt")).size(), 3u);  // a, c and d
}

}  // namespace
}  // namespace veltrix::testing
