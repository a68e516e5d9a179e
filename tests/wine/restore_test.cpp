// A restore with the Windows build under Wine: the media copied by cmd and recorded by the exe,
// the source then lost, and each VeltrixRestore<n>.cmd run by cmd with its medium's root puts the
// newest version of every file back with its time, a name the code page lacks reached through its
// wildcard; /V then proves the target.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

RunResult Exe(std::vector<std::string> args, const std::string& cwd) {
  args.insert(args.begin(), {VELTRIX_WINE, VELTRIX_WIN_EXE});
  return RunExecutable(args, cwd, kEnvironment);
}

RunResult Cmd(std::vector<std::string> args, const std::string& cwd) {
  args.insert(args.begin(), {VELTRIX_WINE, "cmd", "/c"});
  return RunExecutable(args, cwd, kEnvironment);
}

// Every file below root: its bytes and its last write (seconds), by its path below root.
std::map<std::string, std::pair<std::string, int64_t>> TreeOf(const std::string& root) {
  std::map<std::string, std::pair<std::string, int64_t>> tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    stat(entry.path().c_str(), &st);
    tree[entry.path().lexically_relative(root).string()] = {ReadFile(entry.path().string()),
                                                            static_cast<int64_t>(st.st_mtime)};
  }
  return tree;
}

TEST(RestoreUnderWine, EachMediumsCmdPutsTheNewestVersionsBackWithTheirTimes) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  TempDir dir;
  MakeDir(dir / "src/Docs");
  MakeDir(dir / "run");
  MakeDir(dir / "back");
  // No OEM code page of en_US has this character: the scripts reach the file by a wildcard.
  const std::string omega = "Docs/\xe4\xbc\x9amega & co.txt";
  MakeFileWithText(dir / ("src/" + omega), "omega");
  SetFileTime(dir / ("src/" + omega), "2026-11-01 10:00:00");
  MakeFileWithText(dir / "src/Docs/a.txt", "one");
  SetFileTime(dir / "src/Docs/a.txt", "2026-11-02 10:00:00");
  MakeFileWithText(dir / "src/100%.txt", "two");
  SetFileTime(dir / "src/100%.txt", "2026-11-03 10:00:00");
  auto week = [&](const std::string& dest, std::vector<std::string> extra) {
    std::vector<std::string> args{WinPath(dir / "src"), WinPath(dir / dest)};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult plan = Exe(args, dir / "run");
    EXPECT_EQ(plan.ExitCode, 0) << plan.Out;
    RunResult copy = Cmd({"VeltrixCopy.cmd"}, dir / "run");
    EXPECT_EQ(copy.ExitCode, 0) << copy.Out << copy.Err;
    RunResult check = Exe({"/V"}, dir / "run");
    EXPECT_EQ(check.ExitCode, 0) << check.Out;
  };
  week("week1", {});
  MakeFileWithText(dir / "src/Docs/a.txt", "one, changed");
  SetFileTime(dir / "src/Docs/a.txt", "2026-12-02 10:00:00");
  week("week2", {"/I"});
  const auto expected = TreeOf(dir / "src");
  std::filesystem::remove_all(dir / "src");

  RunResult plan =
      Exe({"/R", WinPath(dir / "back/all"), "/K" + WinPath(dir / "run/VeltrixCatalog.txt")},
          dir / "back");
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
  EXPECT_NE(plan.Out.find("VeltrixRestore1.cmd: \""), std::string::npos) << plan.Out;
  EXPECT_NE(plan.Out.find("VeltrixRestore2.cmd: \""), std::string::npos) << plan.Out;
  EXPECT_FALSE(Exists(dir / "back/VeltrixRestore1.sh"));

  // No root, or a root without the medium: said, and nothing copied.
  EXPECT_EQ(Cmd({"VeltrixRestore1.cmd"}, dir / "back").ExitCode, 1);
  RunResult wrong = Cmd({"VeltrixRestore1.cmd", WinPath(dir / "week2")}, dir / "back");
  EXPECT_EQ(wrong.ExitCode, 1);
  EXPECT_NE(wrong.Out.find("holds none of the medium"), std::string::npos) << wrong.Out;
  // Last week's medium holds the first file of this week's too, older: its record says whose it is.
  RunResult older = Cmd({"VeltrixRestore2.cmd", WinPath(dir / "week1")}, dir / "back");
  EXPECT_EQ(older.ExitCode, 1);
  EXPECT_NE(older.Out.find("holds a record (VeltrixMedium.txt) that does not name the medium"),
            std::string::npos)
      << older.Out;
  EXPECT_FALSE(Exists(dir / "back/all"));

  RunResult one = Cmd({"VeltrixRestore1.cmd", WinPath(dir / "week1")}, dir / "back");
  EXPECT_EQ(one.ExitCode, 0) << one.Out << one.Err;
  RunResult two = Cmd({"VeltrixRestore2.cmd", WinPath(dir / "week2") + "\\"}, dir / "back");
  EXPECT_EQ(two.ExitCode, 0) << two.Out << two.Err;
  EXPECT_EQ(TreeOf(dir / ("back/all/" + Upper(dir.Path().substr(1)) + "/SRC")), expected);
  RunResult proof = Exe({"/V"}, dir / "back");
  EXPECT_EQ(proof.ExitCode, 0) << proof.Out;
  EXPECT_NE(proof.Out.find("Verified 3 files, 6K: 3 equal"), std::string::npos) << proof.Out;
}

}  // namespace
}  // namespace veltrix::testing
