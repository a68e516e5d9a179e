// One plan, every format: the .cmd under Wine's command interpreter, the .sh, and the image made
// from the ISO path list each give the same copy, names and bytes, where the source holds
// directories that are one to Windows (Docs and docs) and names only a wildcard reaches.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

bool Have(const std::string& command) {
  return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(EveryFormat, OnePlanGivesOneCopyWhateverTheFormat) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  if (!Have("xorriso")) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Docs/a.txt", "2007-03-06 10:00:00"},
      {"docs/b.txt", "2007-03-05 10:00:00"},  // the same directory to Windows
      {"docs/Sub/c.txt", "2007-03-04 10:00:00"},
      {"DOCS/SUB/d.txt", "2007-03-03 10:00:00"},
      {"Docs/SUB/deeper/e.txt", "2007-03-02 10:00:00"},
      {"pics \xe2\x98\x85/f.jpg", "2007-03-01 10:00:00"},  // ★: reached through for /d
      {"g \xe2\x80\x93 h.txt", "2007-02-28 10:00:00"},     // a dash: through a wildcard
  };
  for (const auto& [name, time] : files) {
    fs::create_directories((fs::path(dir / "src") / name).parent_path());
    MakeFileWithText(dir / ("src/" + name), "bytes of " + name);
    SetFileTime(dir / ("src/" + name), time);
  }
  MakeDir(dir / "run");
  RunResult plan = RunExecutable({VELTRIX_EXE, WinPath(dir / "src"), WinPath(dir / "out"), "/G"},
                                 dir / "run", kEnvironment);
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out << plan.Err;
  ASSERT_EQ(plan.Out.find("cannot be copied"), std::string::npos) << plan.Out;

  RunResult cmd =
      RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, dir / "run", kEnvironment);
  ASSERT_EQ(cmd.ExitCode, 0) << cmd.Out << cmd.Err;
  fs::rename(dir / "out", dir / "out-cmd");
  RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {});
  ASSERT_EQ(sh.ExitCode, 0) << sh.Out << sh.Err;
  RunResult iso = RunExecutable(
      {"/bin/sh", "-c",
       "xorriso -as mkisofs -quiet -o m.iso -R -J -graft-points -path-list VeltrixCopy.graft && "
       "xorriso -osirrox on -indev m.iso -extract / ../out-iso"},
      dir / "run", {});
  ASSERT_EQ(iso.ExitCode, 0) << iso.Err;

  const std::string below = "/" + Upper(dir.Path().substr(1)) + "/SRC";
  const std::map<std::string, std::string> byCmd = FilesACopyReads(dir / "out-cmd" + below);
  EXPECT_EQ(byCmd.size(), files.size());
  // One directory for Docs, docs and DOCS, spelled as the first MD line spells it.
  EXPECT_EQ(ListDir(dir / ("out-cmd" + below)).size(), 3u);
  EXPECT_EQ(FilesACopyReads(dir / "out" + below), byCmd);
  EXPECT_EQ(FilesACopyReads(dir / "out-iso" + below), byCmd);
  // The image and the .sh's copy hold the plan's record at their root beside what the .cmd copies;
  // the .cmd's lines copy the files alone.
  std::vector<std::string> withRecord = ListDir(dir / "out-cmd");
  withRecord.push_back("VeltrixMedium.txt");
  std::sort(withRecord.begin(), withRecord.end());
  EXPECT_EQ(ListDir(dir / "out-iso"), withRecord);
  EXPECT_EQ(ListDir(dir / "out"), withRecord);
  EXPECT_EQ(ReadFile(dir / "out-iso/VeltrixMedium.txt"), ReadFile(dir / "run/VeltrixMedium.txt"));

  // The image checked as it is, unmounted: the Linux build reads it; the Windows build, whose
  // users mount an image with a double click, says so in one line.
  RunResult onLinux =
      RunExecutable({VELTRIX_EXE, "/V", WinPath(dir / "run/m.iso")}, dir / "run", kEnvironment);
  EXPECT_EQ(onLinux.ExitCode, 0) << onLinux.Out;
  EXPECT_NE(onLinux.Out.find(std::to_string(files.size()) + " equal, 0 missing, 0 different"),
            std::string::npos)
      << onLinux.Out;
  RunResult onWindows = RunExecutable(
      {VELTRIX_WINE, VELTRIX_WIN_EXE, "/V", WinPath(dir / "run/m.iso")}, dir / "run", kEnvironment);
  EXPECT_EQ(onWindows.ExitCode, 1) << onWindows.Out;
  EXPECT_NE(onWindows.Out.find("is no directory, nor a disc image or drive VeltrixDate reads: "
                               "this build reads no disc image: mount it"),
            std::string::npos)
      << onWindows.Out;
}

}  // namespace
}  // namespace veltrix::testing
