// The Linux user's own files: VeltrixCopy.sh run by sh, and Linux paths on the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

// Every regular file below root with its bytes and its last-write time.
std::map<std::string, std::pair<std::string, int64_t>> FilesWithTimes(const std::string& root) {
  std::map<std::string, std::pair<std::string, int64_t>> files;
  for (const auto& [path, content] : FilesACopyReads(root)) {
    struct stat st;
    int64_t time = stat((root + "/" + path).c_str(), &st) == 0 ? st.st_mtime : -1;
    files[path] = {content, time};
  }
  return files;
}

class ShellScriptTest : public ::testing::Test {
 protected:
  // Names a shell would take apart unquoted: blanks, quotes, $, backticks, a leading dash, and
  // what cmd acts on; each with a time of its own.
  void SetUp() override {
    const std::vector<std::string> names = {"plain.txt",
                                            "two  blanks.txt",
                                            "it's.txt",
                                            "$HOME.txt",
                                            "`date`.txt",
                                            "-rf",
                                            "--",
                                            "semi;colon&(x)!.txt",
                                            "a=b.txt",
                                            "caf\xc3\xa9.txt",
                                            "sub dir/x.txt",
                                            "sub dir/$(id)/y",
                                            ".hidden",
                                            "n\xc3\xa9w\nline",
                                            "star*.txt"};
    int second = 0;
    for (const std::string& name : names) {
      std::string path = dir_ / ("src/" + name);
      fs::create_directories(fs::path(path).parent_path());
      MakeFileWithText(path, "bytes of " + name);
      SetFileTime(path, "2007-03-02 10:00:" + std::to_string(10 + second++));
    }
    MakeDir(dir_ / "run");
  }

  TempDir dir_;
};

TEST_F(ShellScriptTest, ShRecreatesEveryFileTheCmdCopiesWithItsBytesAndTime) {
  RunResult r = RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out")}, dir_ / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  struct stat st;
  ASSERT_EQ(stat((dir_ / "run/VeltrixCopy.sh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  auto tree = FilesWithTimes(dir_ / "src");
  // The files no Windows name may hold (a newline, a '*') are on no medium, and reported.
  const std::string log = ReadFile(dir_ / "run/logfile.txt");
  EXPECT_EQ(CountOf(log, "Script cannot copy file"), 2u) << log;
  tree.erase("n\xc3\xa9w\nline");
  tree.erase("star*.txt");
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {  // dash, then bash
    SCOPED_TRACE(shell);
    fs::remove_all(dir_ / "out");
    RunResult sh = RunExecutable({shell, "VeltrixCopy.sh"}, dir_ / "run", {});
    EXPECT_EQ(sh.ExitCode, 0) << sh.Err;
    EXPECT_EQ(FilesWithTimes(dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC")), tree);
  }
}

TEST_F(ShellScriptTest, EachMediumHasItsOwnShellScriptAndAFailedCopyIsSaid) {
  MakeFile(dir_ / "src/big1", 700 * 1024, "2007-03-01 10:00:00");
  MakeFile(dir_ / "src/big2", 700 * 1024, "2007-02-01 10:00:00");
  RunResult r =
      RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1", "/N3"}, dir_ / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  ASSERT_TRUE(Exists(dir_ / "run/VeltrixCopy2.sh"));
  RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy2.sh"}, dir_ / "run", {});
  EXPECT_EQ(sh.ExitCode, 0) << sh.Err;
  const std::string out = dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC");
  EXPECT_EQ(ListDir(out), (std::vector<std::string>{"big2"}));  // medium 2 alone

  // A source gone since the plan: the others are copied, the script says which and fails.
  fs::remove_all(dir_ / "out");
  fs::remove(dir_ / "src/plain.txt");
  RunResult partly = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {});
  EXPECT_EQ(partly.ExitCode, 1);
  EXPECT_NE(partly.Err.find("VeltrixCopy.sh: not copied: " + dir_.Path() + "/src/plain.txt"),
            std::string::npos)
      << partly.Err;
  EXPECT_TRUE(Exists(out + "/it's.txt"));
}

TEST(ShellScriptProgress, SaysHowFarItIsAndEndsWithWhatItCopiedAndWhatFailed) {
  // A large file (past 16 MiB), a directory of 150 small ones, and one more directory.
  TempDir dir;
  MakeDir(dir / "src/many");
  MakeDir(dir / "src/old");
  MakeDir(dir / "run");
  MakeFile(dir / "src/big", 17 * 1024 * 1024, "2007-03-09 10:00:00");
  for (int i = 0; i < 150; ++i) {
    MakeFile(dir / ("src/many/f" + std::to_string(1000 + i)), 1,
             "2007-03-08 10:" + std::to_string(10 + i / 60) + ":" + std::to_string(10 + i % 30));
  }
  MakeFile(dir / "src/old/x", 1, "2007-03-01 10:00:00");
  RunResult r = RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string copied = dir / ("out/" + Upper(dir.Path().substr(1)) + "/SRC");
  auto progress = [](int files, const char* kbytes, int failed) {
    return "VeltrixCopy.sh: " + std::to_string(files) + " of 152 files, " + kbytes +
           " of 17,710K, failed: " + std::to_string(failed) + "\n";
  };
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    SCOPED_TRACE(shell);
    fs::remove_all(dir / "out");
    RunResult sh = RunExecutable({shell, "VeltrixCopy.sh"}, dir / "run", {});
    EXPECT_EQ(sh.ExitCode, 0) << sh.Err;
    // At its start, after the large file, after a hundred small ones, and where it goes on in a
    // directory of its own.
    EXPECT_EQ(sh.Err, progress(0, "0K", 0) + progress(1, "17,408K", 0) +
                          progress(101, "17,608K", 0) + progress(151, "17,708K", 0));
    EXPECT_EQ(sh.Out, "VeltrixCopy.sh: files copied: 152, failed: 0\n");
    EXPECT_EQ(FilesWithTimes(copied), FilesWithTimes(dir / "src"));
  }
  // Sources gone since the plan: counted as they fail, and the exit status says so.
  fs::remove_all(dir / "out");
  fs::remove(dir / "src/many/f1000");
  fs::remove(dir / "src/old/x");
  RunResult partly = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {});
  EXPECT_EQ(partly.ExitCode, 1);
  EXPECT_NE(partly.Err.find(progress(151, "17,708K", 1)), std::string::npos) << partly.Err;
  EXPECT_EQ(partly.Out, "VeltrixCopy.sh: files copied: 150, failed: 2\n");
  EXPECT_EQ(FilesWithTimes(copied), FilesWithTimes(dir / "src"));
}

TEST_F(ShellScriptTest, LinuxPathsAreSourceDestinationAndExcludeList) {
  MakeFileWithText(dir_ / "excl.txt", "SUB DIR\n");
  RunResult r = RunProgram({dir_ / "src", dir_ / "out", dir_ / "excl.txt"}, dir_ / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_EQ(r.Out.rfind("Excluded Path: \"SUB DIR\"\r\n", 0), 0u) << r.Out;
  const std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  EXPECT_NE(script.find("MD  \"" + WinPath(dir_ / "out") + "\"\r\n"), std::string::npos);
  EXPECT_EQ(script.find("sub dir"), std::string::npos);
  // Switches hold no second '/': /S1 is still a switch.
  RunResult s = RunProgram({dir_ / "src", dir_ / "out2", "/S1"}, dir_ / "run");
  EXPECT_EQ(s.Out.rfind("Collecting files of size 1Mbytes", 0), 0u) << s.Out;
  // One name below the root is a path where it exists, as /mnt or /data is.
  RootDirectory data("vdata");
  MakeFileWithText(data.Path() + "/f.txt", "f");
  RunResult one = RunProgram({data.Path(), dir_ / "out3"}, dir_ / "run");
  ASSERT_EQ(one.ExitCode, 0) << one.Out;
  EXPECT_NE(ReadFile(dir_ / "run/VeltrixCopy.cmd")
                .find("copy \"" + Upper(WinPath(data.Path())) + "\\f.txt\""),
            std::string::npos);
}

}  // namespace
}  // namespace veltrix::testing
