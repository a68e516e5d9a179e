// The Windows build's /SFREE under Wine, on a mounted exFAT image: it reads the same free space as
// the Linux build. Wine tells neither the volume's cluster (4 KiB whatever it is) nor its type,
// and the exe says it cannot know the cluster; only Windows shows those, through
// GetVolumePathNameW and the volume's root.
#include <gtest/gtest.h>

#include <regex>

#include "support/exfat_image.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

// The free space in K that a run's first line reads.
int64_t FreeK(const std::string& console) {
  std::smatch m;
  if (!std::regex_search(console, m,
                         std::regex("Collecting files for the free space of [^\r\n]*, ([0-9,]+)K "
                                    "in [0-9,]+-byte clusters"))) {
    return -1;
  }
  return std::stoll(std::regex_replace(m[1].str(), std::regex(","), ""));
}

TEST(StickUnderWine, BothBuildsReadTheSameFreeSpace) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  TempDir dir;
  ExfatImage stick(dir.Path(), "128");
  if (!stick.Ready()) GTEST_SKIP() << stick.Why();
  MakeDir(dir / "src");
  MakeFileWithText(dir / "src/a.txt", "a");
  MakeDir(dir / "run");
  const std::string dest = WinPath(stick.Mount() + "/backup");
  RunResult linux = RunExecutable({VELTRIX_EXE, WinPath(dir / "src"), dest, "/SFREE"}, dir / "run",
                                  {"TZ=UTC", "LC_ALL=C"});
  ASSERT_EQ(linux.ExitCode, 0) << linux.Out;
  MakeDir(dir / "run-exe");
  RunResult windows = RunExecutable(
      {VELTRIX_WINE, VELTRIX_WIN_EXE, WinPath(dir / "src"), dest, "/SFREE"}, dir / "run-exe",
      {"TZ=UTC", "LC_ALL=C", "WINEDEBUG=-all", "WINEPREFIX=" VELTRIX_WINE_PREFIX});
  ASSERT_EQ(windows.ExitCode, 0) << windows.Out << windows.Err;
  EXPECT_GT(FreeK(linux.Out), 250000) << linux.Out;
  EXPECT_EQ(FreeK(windows.Out), FreeK(linux.Out)) << windows.Out << linux.Out;
  EXPECT_NE(linux.Out.find("in 131,072-byte clusters"), std::string::npos) << linux.Out;

  // The exe cannot know the stick's cluster under Wine: it says so, and names /C.
  const std::string doubt = "Warning: /SFREE: the cluster of the volume of ";
  EXPECT_EQ(linux.Out.find(doubt), std::string::npos) << linux.Out;
  EXPECT_NE(windows.Out.find(doubt), std::string::npos) << windows.Out;
  EXPECT_NE(windows.Out.find(" cannot be known for sure (Wine tells a cluster of its own, not the "
                             "volume's); the plan counts 4,096-byte ones. Give the volume's own "
                             "with /C<KiB>: /SFREE /C32 for 32 KiB clusters.\r\n"),
            std::string::npos)
      << windows.Out;
  // Given with /C, the cluster is known.
  RunResult given = RunExecutable(
      {VELTRIX_WINE, VELTRIX_WIN_EXE, WinPath(dir / "src"), dest, "/SFREE", "/C128"},
      dir / "run-exe", {"TZ=UTC", "LC_ALL=C", "WINEDEBUG=-all", "WINEPREFIX=" VELTRIX_WINE_PREFIX});
  ASSERT_EQ(given.ExitCode, 0) << given.Out << given.Err;
  EXPECT_NE(given.Out.find("in 131,072-byte clusters"), std::string::npos) << given.Out;
  EXPECT_EQ(given.Out.find(doubt), std::string::npos) << given.Out;
}

}  // namespace
}  // namespace veltrix::testing
