// A stick filled in its own clusters, on real file systems: an exFAT image attached and mounted
// (as root, with exfat-fuse), and a FAT32 image filled with mtools. The plan's files arrive whole,
// none fails for want of room, and they fill the free space all but a little.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <regex>

#include "support/exfat_image.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

int64_t FreeBytes(const std::string& path) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

RunResult Shell(const std::string& command, const std::string& cwd) {
  return RunExecutable({"/bin/sh", "-c", command}, cwd, {"LC_ALL=C.UTF-8"});
}

// More than any stick of the tests holds: photos and documents of 1 to 60 KB in many directories
// with names of every length, and large files, of times of their own.
void MakeStickTree(const std::string& src, int64_t largeBytes) {
  std::mt19937 random(7);
  int second = 0;
  auto time = [&second] {
    ++second;
    char text[32];
    std::snprintf(text, sizeof text, "2020-01-%02d %02d:%02d:00", 1 + second / 1440 % 28,
                  second / 60 % 24, second % 60);
    return std::string(text);
  };
  for (int d = 0; d < 40; ++d) {
    const std::string dir = src + "/holiday " + std::to_string(d) + std::string(d % 30, 'x');
    MakeDir(dir);
    for (int f = 0; f < 60; ++f) {
      const std::string name = dir + "/photo \xe2\x80\x93 " + std::to_string(f) +
                               std::string(random() % 40, 'p') + ".jpg";
      MakeFileWithText(name, std::string(1000 + random() % 60000, 'x'));
      SetFileTime(name, time());
    }
  }
  // Files of every half of a large one, largest newest, then the large ones, newest of all: the
  // plan fills what the large ones leave to the megabyte before the small ones fill the rest.
  for (int64_t size = 1 << 20; size < largeBytes; size *= 2) {
    MakeFile(src + "/part " + std::to_string(size) + ".bin", size, time());
  }
  for (int i = 0; i < 4; ++i) {
    MakeFile(src + "/video " + std::to_string(i) + ".mkv", largeBytes, time());
  }
}

class ExfatStickTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ExfatStickTest, TheFreeSpaceIsFilledInItsClustersAndEveryFileArrives) {
  TempDir dir;
  ExfatImage stick(dir.Path(), GetParam());
  if (!stick.Ready()) GTEST_SKIP() << stick.Why();
  MakeStickTree(dir / "src", 60 << 20);
  MakeDir(dir / "run");
  const int64_t freeBefore = FreeBytes(stick.Mount());
  RunResult r = RunProgram({dir / "src", stick.Mount() + "/backup", "/SFREE", "/F"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const int64_t clusterBytes = std::atoll(GetParam()) * 1024;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.Out, m,
                                std::regex("Collecting files for the free space of "
                                           "[^,]*, ([0-9,]+)K in ([0-9,]+)-byte clusters")))
      << r.Out;
  EXPECT_EQ(std::stoll(std::regex_replace(m[2].str(), std::regex(","), "")), clusterBytes);
  EXPECT_NE(r.Out.find("not taken for lack of room"), std::string::npos) << r.Out;

  // Run from the stick, the run's own files would take room the plan counts.
  MakeDir(stick.Mount() + "/tool");
  RunResult onStick =
      RunProgram({dir / "src", stick.Mount() + "/backup2", "/SFREE"}, stick.Mount() + "/tool");
  EXPECT_EQ(onStick.ExitCode, 1);
  EXPECT_NE(onStick.Out.find("run VeltrixDate from a directory on another volume"),
            std::string::npos)
      << onStick.Out;
  fs::remove_all(stick.Mount() + "/tool");

  RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {});
  EXPECT_EQ(sh.ExitCode, 0) << sh.Err.substr(0, 2000);
  RunResult v = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(v.ExitCode, 0) << v.Out;
  EXPECT_NE(v.Out.find(" 0 missing, 0 different"), std::string::npos) << v.Out;
  // At least 95 % of what was free holds the plan's files and their directories now.
  const int64_t freeAfter = FreeBytes(stick.Mount());
  EXPECT_LE(freeAfter, freeBefore / 20) << "free before " << freeBefore << ", after " << freeAfter;
}

INSTANTIATE_TEST_SUITE_P(Clusters, ExfatStickTest, ::testing::Values("128", "32"),
                         [](const auto& info) { return std::string(info.param) + "KiB"; });

// A volume with few entries (inodes) left: a tmpfs mounted with 20 of them. A medium they end says
// so, and not "lack of room" or that /F would help, and the next medium takes the rest; each
// medium's .sh, run on the volume in turn, copies every file of its plan.
TEST(InodeStick, AMediumItsEntriesEndSaysSoAndTheNextTakesTheRest) {
  TempDir dir;
  const std::string volume = dir / "mnt";
  MakeDir(volume);
  if (geteuid() != 0 ||
      std::system(
          ("mount -t tmpfs -o size=8m,nr_inodes=20 tmpfs '" + volume + "' 2>/dev/null").c_str()) !=
          0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { std::system(("umount '" + path + "'").c_str()); }
  } unmount{volume};
  std::map<std::string, std::string> source;
  MakeDir(dir / "src");
  // Two media's worth: each takes an entry for its record beside its files and directories.
  for (int i = 10; i < 36; ++i) {
    const std::string name = "f" + std::to_string(i);
    MakeFileWithText(dir / ("src/" + name), name);
    SetFileTime(dir / ("src/" + name), "2020-01-01 00:" + std::to_string(i) + ":00");
    source[name] = name;
  }

  MakeDir(dir / "one");
  RunResult one = RunProgram({dir / "src", volume + "/backup", "/SFREE"}, dir / "one");
  ASSERT_EQ(one.ExitCode, 0) << one.Out << one.Err;
  const std::regex said(
      "Warning: [0-9]+ files, [0-9,]+K, were not taken for lack of entries "
      "\\(inodes\\) on the volume; the first that did not fit: \"[^\"]*\", "
      "2K\r\n");
  EXPECT_TRUE(std::regex_search(one.Out, said)) << one.Out;
  EXPECT_EQ(one.Out.find("lack of room"), std::string::npos) << one.Out;
  EXPECT_EQ(one.Out.find("/F would"), std::string::npos) << one.Out;
  EXPECT_NE(ReadFile(dir / "one/logfile.txt")
                .find("\", size: 2Kbytes: the volume has no entry (inode) left for it"),
            std::string::npos);

  MakeDir(dir / "two");
  RunResult two = RunProgram({dir / "src", volume + "/backup", "/SFREE", "/N3"}, dir / "two");
  ASSERT_EQ(two.ExitCode, 0) << two.Out << two.Err;
  EXPECT_EQ(two.Out.find("not taken"), std::string::npos) << two.Out;
  EXPECT_FALSE(Exists(dir / "two/VeltrixCopy3.cmd"));
  // Each stick in turn: its copy holds what its script names, and the two every file once.
  std::map<std::string, std::string> copied;
  for (const char* medium : {"", "2"}) {
    SCOPED_TRACE(std::string("medium ") + medium);
    const std::vector<std::string> names =
        CopiedNames(ReadFile(dir / ("two/VeltrixCopy" + std::string(medium) + ".cmd")));
    ASSERT_FALSE(names.empty());
    std::filesystem::remove_all(volume + "/backup");
    RunResult sh =
        RunExecutable({"/bin/sh", "VeltrixCopy" + std::string(medium) + ".sh"}, dir / "two", {});
    ASSERT_EQ(sh.ExitCode, 0) << sh.Err;
    const auto onStick =
        FilesACopyReads(volume + "/backup/" + Upper(dir.Path().substr(1)) + "/SRC");
    EXPECT_EQ(onStick.size(), names.size());
    copied.insert(onStick.begin(), onStick.end());
  }
  EXPECT_EQ(copied, source);
}

// A volume whose entries (inodes) are all used, with room left: nothing can be planned onto it,
// and the refusal says why; a count of none left is no count untold.
TEST(InodeStick, AVolumeWithNoEntryLeftTakesNoFile) {
  TempDir dir;
  MakeDir(dir / "stick");
  Mounted stick({"-t", "tmpfs", "-o", "size=8m,nr_inodes=16", "tmpfs", dir / "stick"});
  if (!stick.Made()) GTEST_SKIP() << "mounting is not permitted here";
  MakeDir(dir / "stick/backup-parent");
  // Fill every entry left: the last touch fails, and leaves the volume with none.
  RunExecutable(
      {"/bin/sh", "-c",
       "i=0; while touch " + dir / "stick/backup-parent/e$i" + " 2>/dev/null; do i=$((i+1)); done"},
      "/", {});
  MakeDir(dir / "src");
  MakeFile(dir / "src/a.txt", 100, "2020-01-01 10:00:00");
  MakeDir(dir / "run");
  RunResult run = RunProgram({dir / "src", dir / "stick/backup-parent/new", "/SFREE"}, dir / "run");
  EXPECT_EQ(run.ExitCode, 1) << run.Out;
  EXPECT_NE(run.Out.find("Error - not even one file was able to fit - /SFREE: the volume of " +
                         WinPath(dir / "stick/backup-parent") +
                         " has no entry (inode) left for even one file\r\n"),
            std::string::npos)
      << run.Out;
  EXPECT_FALSE(Exists(dir / "run/VeltrixCopy.sh"));
}

// A stick too full for the plan: its errors name /SFREE and say the stick is full, since no other
// /S would help. A tmpfs of 256 KiB stands for it.
TEST(FullStick, SFreeSaysTheStickIsFull) {
  TempDir dir;
  MakeDir(dir / "stick");
  Mounted stick({"-t", "tmpfs", "-o", "size=256k", "tmpfs", dir / "stick"});
  if (!stick.Made()) GTEST_SKIP() << "mounting is not permitted here";
  MakeDir(dir / "src");
  MakeFile(dir / "src/big.bin", 1 << 20, "2020-01-01 10:00:00");
  MakeDir(dir / "run");
  const std::string dest = dir / "stick/backup";

  RunResult small = RunProgram({dir / "src", dest, "/SFREE"}, dir / "run");
  EXPECT_EQ(small.ExitCode, 1);
  const std::string line =
      "Error - not even one file was able to fit - /SFREE: the stick is full, "
      "the volume of " +
      WinPath(dir / "stick") + " has no room for even one file (256K free, in 4,096-byte clusters)";
  EXPECT_NE(small.Out.find(line + "\r\n"), std::string::npos) << small.Out;
  EXPECT_NE(ReadFile(dir / "run/logfile.txt").find(line + "\r\n"), std::string::npos);
  EXPECT_EQ(small.Out.find("check /S parameter"), std::string::npos) << small.Out;

  // Filled to its last page: refused before the scan.
  RunExecutable({"/bin/sh", "-c", "cat /dev/zero > " + dir / "stick/fill"}, "/", {});
  RunResult full = RunProgram({dir / "src", dest, "/SFREE"}, dir / "run");
  EXPECT_EQ(full.ExitCode, 1);
  EXPECT_EQ(full.Out, "Error: /SFREE: the volume of \"" + WinPath(dir / "stick") +
                          "\", which would hold the destination, is full: 0K free, no room for "
                          "even one file.\r\n");
}

// The free space a FAT image's root listing tells ("N bytes free").
int64_t MtoolsFreeBytes(const std::string& image) {
  RunResult r = Shell("MTOOLS_SKIP_CHECK=1 mdir -i '" + image + "' ::/ | grep 'bytes free'", "/");
  std::smatch m;
  const std::string text = std::regex_replace(r.Out, std::regex("[ ,]"), "");
  if (!std::regex_search(text, m, std::regex("([0-9]+)bytesfree"))) return -1;
  return std::stoll(m[1]);
}

// FAT32 with 32 KiB clusters, planned for a stick that is not attached (/S its free space, /C32),
// then filled by mtools from the copy the .sh made.
TEST(FatStick, APlanForAStickNotAttachedFillsItInItsClusters) {
#ifdef VELTRIX_SANITIZED
  GTEST_SKIP() << "measured in the builds without sanitizers";
#endif
  if (std::system("command -v mkfs.fat >/dev/null && command -v mcopy >/dev/null") != 0) {
    GTEST_SKIP() << "mkfs.fat (dosfstools) and mtools are not on this machine";
  }
  TempDir dir;
  const std::string image = dir / "fat.img";
  // FAT32 with 32 KiB clusters needs 65,525 of them at least: 2 GiB.
  ASSERT_EQ(
      Shell("truncate -s 2100M fat.img && mkfs.fat -F 32 -s 64 fat.img >/dev/null", dir.Path())
          .ExitCode,
      0);
  const int64_t freeBefore = MtoolsFreeBytes(image);
  ASSERT_GT(freeBefore, 0);
  MakeStickTree(dir / "src", int64_t{500} << 20);
  MakeDir(dir / "run");
  const std::string megabytes = std::to_string(freeBefore >> 20);
  RunResult r =
      RunProgram({dir / "src", dir / "copy", "/S" + megabytes, "/C32", "/F"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("counted in 32,768-byte clusters"), std::string::npos) << r.Out;
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult filled = Shell("MTOOLS_SKIP_CHECK=1 mcopy -s -Q -i fat.img copy/* ::/", dir.Path());
  EXPECT_EQ(filled.ExitCode, 0) << filled.Err.substr(0, 2000);
  const int64_t freeAfter = MtoolsFreeBytes(image);
  EXPECT_GE(freeAfter, 0);
  EXPECT_LE(freeAfter, freeBefore / 20) << "free before " << freeBefore << ", after " << freeAfter;
}

}  // namespace
}  // namespace veltrix::testing
