#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/platform.h"
#include "platform/posix/process_helper.h"
#include "support/fixture_tree.h"
#include "util/datetime.h"
#include "util/find.h"

namespace veltrix {
namespace {

using testing::MakeDir;
using testing::MakeFile;
using testing::ReadFile;
using testing::TempDir;
using testing::WinPath;

std::vector<TSearchRec> List(const std::string& pattern) {
  std::vector<TSearchRec> entries;
  std::unique_ptr<DirEnumeration> e = Platform::Current().OpenEnumeration(pattern);
  if (!e) return entries;
  TSearchRec rec;
  while (e->Next(rec)) entries.push_back(rec);
  return entries;
}

std::string Names(const std::vector<TSearchRec>& entries) {
  std::string names;
  for (const auto& rec : entries) names += rec.Name + " ";
  return names;
}

TEST(PosixPaths, ZIsTheRootAndCaseOfAToZIsIgnored) {
  TempDir dir;
  MakeDir(dir / "Data/Pics");
  Platform& p = Platform::Current();
  std::string win = WinPath(dir.Path());
  EXPECT_TRUE(p.DirectoryExists(win + "\\Data\\Pics"));
  EXPECT_TRUE(p.DirectoryExists(win + "\\DATA\\PICS"));
  EXPECT_TRUE(p.DirectoryExists(win + "/data/pics/"));
  EXPECT_TRUE(p.DirectoryExists("z:" + win.substr(2) + "\\dAtA"));
  EXPECT_TRUE(p.DirectoryExists("Z:\\"));
  EXPECT_TRUE(p.DirectoryExists("Z:"));
  EXPECT_FALSE(p.DirectoryExists(win + "\\DATA\\PICS\\NONE"));
  EXPECT_FALSE(p.DirectoryExists("C:" + win.substr(2)));  // no other drive
  EXPECT_FALSE(p.DirectoryExists(""));
  EXPECT_TRUE(p.DirectoryExists(dir.Path()));  // a POSIX path is a rooted path too
}

// A name found by listing is kept for the next resolution, which may come after others; it
// must still be the entry that is there.
TEST(PosixPaths, ANameFoundIgnoringCaseIsFoundAgainAsItIsNow) {
  TempDir dir;
  MakeDir(dir / "Data/Pics");
  MakeDir(dir / "Other");
  Platform& p = Platform::Current();
  std::string win = WinPath(dir.Path());
  EXPECT_TRUE(p.DirectoryExists(win + "\\DATA\\PICS"));
  EXPECT_TRUE(p.DirectoryExists(win + "\\OTHER"));
  EXPECT_TRUE(p.DirectoryExists(win + "\\DATA\\PICS"));

  std::filesystem::rename(dir / "Data", dir / "data");
  EXPECT_TRUE(p.DirectoryExists(win + "\\OTHER"));
  EXPECT_TRUE(p.DirectoryExists(win + "\\DATA\\PICS"));

  std::filesystem::rename(dir / "data", dir / "gone");
  EXPECT_TRUE(p.DirectoryExists(win + "\\OTHER"));
  EXPECT_FALSE(p.DirectoryExists(win + "\\DATA\\PICS"));
  EXPECT_TRUE(p.DirectoryExists(win + "\\GONE\\PICS"));
}

TEST(PosixPaths, TheSamePathResolvedTwiceAroundACaseOnlyRenameIsFoundBothTimes) {
  // The components of the path resolved last are used again for the next: they must still be
  // there, spelled as they were found.
  TempDir dir;
  MakeDir(dir / "Data/Pics");
  Platform& p = Platform::Current();
  const std::string path = WinPath(dir.Path()) + "\\DATA\\PICS";
  std::string current = "Data";
  for (const char* spelling : {"DATA", "dAtA", "Data"}) {
    SCOPED_TRACE(spelling);
    EXPECT_TRUE(p.DirectoryExists(path));
    std::filesystem::rename(dir / current, dir / spelling);
    current = spelling;
    EXPECT_TRUE(p.DirectoryExists(path));
  }
}

std::string Contents(const std::string& winPath) {
  std::unique_ptr<PlatformFile> file = Platform::Current().OpenForReading(winPath);
  if (!file) return "(cannot open: " + Platform::Current().LastErrorText() + ")";
  char buffer[64];
  size_t got = 0;
  if (!file->Read(buffer, sizeof buffer, got)) {
    return "(cannot read: " + Platform::Current().LastErrorText() + ")";
  }
  return std::string(buffer, got);
}

// One file after another of the same directory is opened from the directory's path as found for
// the file before; it must be the file that is there now.
TEST(PosixPaths, FilesOfOneDirectoryOpenedInTurnAreTheFilesThereNow) {
  TempDir dir;
  MakeDir(dir / "Data");
  MakeDir(dir / "Data/Sub");
  for (const char* name : {"a.txt", "b.txt"}) {
    testing::MakeFileWithText(dir / ("Data/" + std::string(name)), name);
  }
  const std::string data = WinPath(dir.Path()) + "\\DATA\\";
  EXPECT_EQ(Contents(data + "a.txt"), "a.txt");
  EXPECT_EQ(Contents(data + "B.TXT"), "b.txt");  // found ignoring case
  EXPECT_EQ(Contents(data + "b.txt"), "b.txt");
  EXPECT_EQ(Contents(data + "none"), "(cannot open: No such file or directory)");

  std::filesystem::rename(dir / "Data", dir / "old");
  MakeDir(dir / "data/Sub");
  testing::MakeFileWithText(dir / "data/a.txt", "new a");
  EXPECT_EQ(Contents(data + "a.txt"), "new a");
  EXPECT_EQ(Contents(data + "b.txt"), "(cannot open: No such file or directory)");
  // A directory opens here, and tells at its first read what it is.
  EXPECT_EQ(Contents(data + "Sub"), "(cannot read: Is a directory)");
}

TEST(PosixPaths, RelativeToTheCurrentDirectory) {
  TempDir dir;
  MakeDir(dir / "Sub");
  MakeFile(dir / "Sub/f.txt", 1, "2007-03-02 10:30:00");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  EXPECT_TRUE(Platform::Current().DirectoryExists("SUB"));
  EXPECT_TRUE(FileExists(Platform::Current(), "sub\\F.TXT"));
  EXPECT_FALSE(FileExists(Platform::Current(), "sub"));  // a directory is no file
  EXPECT_FALSE(FileExists(Platform::Current(), "sub\\none.txt"));
  ASSERT_EQ(chdir(old), 0);
}

TEST(PosixEnumeration, SortedByUpperCasedNameWithAttributesSizesAndTimes) {
  TempDir dir;
  MakeFile(dir / "b.txt", 5000, "2007-03-02 10:30:00");
  MakeFile(dir / "A_x", 0, "2007-03-02 10:30:00");
  MakeFile(dir / "a.txt", 3221225473LL, "2006-12-24 18:45:11");
  MakeFile(dir / ".hidden", 1, "2007-03-02 10:30:00");
  MakeFile(dir / "ro", 1, "2007-03-02 10:30:00");
  chmod((dir / "ro").c_str(), 0444);
  MakeDir(dir / "Zdir");
  std::vector<TSearchRec> entries = List(WinPath(dir.Path()) + "\\*.*");
  // Upper-cased: .HIDDEN, A.TXT, A_X, B.TXT, RO, ZDIR ('.' 46 < '_' 95).
  EXPECT_EQ(Names(entries), ".hidden a.txt A_x b.txt ro Zdir ");
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0].Attr, faArchive | faHidden);
  EXPECT_EQ(entries[1].Attr, faArchive);
  EXPECT_EQ(entries[1].SizeHigh, 0u);
  EXPECT_EQ(entries[1].SizeLow, 3221225473u);
  EXPECT_EQ(DateTimeText(entries[1].Time, {}), "12/24/2006 6:45:10 PM");
  EXPECT_EQ(entries[3].SizeLow, 5000u);
  EXPECT_EQ(entries[3].Time, 912413632);
  EXPECT_EQ(entries[4].Attr, faArchive | faReadOnly);
  EXPECT_EQ(entries[5].Attr, faDirectory);
}

TEST(PosixEnumeration, OnlyWhatACopyCanReproduceIsListed) {
  TempDir dir;
  MakeFile(dir / "target", 4096, "2007-01-15 09:00:00");
  MakeDir(dir / "sub");
  ASSERT_EQ(symlink("target", (dir / "file-link").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir / "dir-link").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir / "cycle").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string socketPath = dir / "socket";
  ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), addr.sun_path);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(s);

  std::vector<TSearchRec> entries = List(WinPath(dir.Path()) + "\\*.*");
  EXPECT_EQ(Names(entries), "file-link sub target ");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].SizeLow, 4096u);  // the link stands for its target
  EXPECT_EQ(entries[0].Time, entries[2].Time);

  // The raw listing: every entry the command interpreter may see, each with its kind.
  std::vector<TNameEntry> names;
  ASSERT_TRUE(Platform::Current().ListEntries(WinPath(dir.Path()), names));
  std::sort(names.begin(), names.end(),
            [](const TNameEntry& a, const TNameEntry& b) { return a.Name < b.Name; });
  std::string kinds;
  const char* kindNames[] = {"file", "dir", "file-link", "dir-link", "dangling", "other"};
  for (const TNameEntry& e : names) kinds += e.Name + ":" + kindNames[int(e.Kind)] + " ";
  EXPECT_EQ(kinds,
            "cycle:dir-link dangling:dangling dir-link:dir-link fifo:other file-link:file-link "
            "socket:other sub:dir target:file ");
  EXPECT_FALSE(Platform::Current().ListEntries(WinPath(dir.Path()) + "\\none", names));

  // Asked for them, the listing shows the links a walk does not follow, with where they point,
  // in one record reused as a walk reuses it; a link to a FIFO is no such link, and is left out.
  ASSERT_EQ(symlink("fifo", (dir / "fifo-link").c_str()), 0);
  std::unique_ptr<DirEnumeration> e =
      Platform::Current().OpenEnumeration(WinPath(dir.Path()) + "\\*.*");
  ASSERT_NE(e, nullptr);
  e->ShowLinksNotFollowed();
  const char* linkNames[] = {"-", "dir", "dangling"};
  std::string shown;
  for (TSearchRec rec; e->Next(rec);) {
    shown += rec.Name + ":" + linkNames[int(rec.Link)] + ":" + rec.LinkTarget + ":" +
             rec.LinkFailure + ":" + std::to_string(rec.Attr) + " ";
  }
  const std::string real = WinPath(std::filesystem::canonical(dir.Path()).string());
  EXPECT_EQ(shown, "cycle:dir:" + real +
                       "::0 dangling:dangling:missing:No such file or directory:0 dir-link:dir:" +
                       real + "\\sub::0 file-link:-:::32 sub:-:::16 target:-:::32 ");
}

TEST(PosixEnumeration, TimesOutsideThePackedRangeAreClamped) {
  TempDir dir;
  MakeFile(dir / "epoch", 1, "1970-01-01 00:00:00");
  MakeFile(dir / "future", 1, "2200-06-01 00:00:00");
  std::vector<TSearchRec> entries = List(WinPath(dir.Path()) + "\\*.*");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(DateTimeText(entries[0].Time, {}), "1/1/1980");
  EXPECT_EQ(DateTimeText(entries[1].Time, {}), "12/31/2107 11:59:58 PM");
}

TEST(PosixEnumeration, PatternsAndMissingDirectories) {
  TempDir dir;
  for (const char* name : {"DA", "Dx.txt", "data.bin", "other"}) {
    MakeFile(dir / name, 1, "2007-03-02 10:30:00");
  }
  std::string win = WinPath(dir.Path());
  EXPECT_EQ(Names(List(win + "\\d*.*")), "DA data.bin Dx.txt ");
  EXPECT_EQ(Names(List(win + "\\*.txt")), "Dx.txt ");
  EXPECT_EQ(Names(List(win + "\\?A")), "DA ");
  EXPECT_EQ(Names(List(win + "\\OTHER")), "other ");
  EXPECT_EQ(Platform::Current().OpenEnumeration(win + "\\none\\*.*"), nullptr);
  EXPECT_EQ(Platform::Current().OpenEnumeration("C:\\*.*"), nullptr);
}

// Entries' attributes are read ahead of the listing on a helper thread. A listing must get every
// entry's own attributes however it is interleaved with the helper, may be dropped at any point
// (the helper may hold its directory a moment longer, but not for good), and must work in a
// process forked from one whose helper is running.
class PosixReadAheadTest : public ::testing::Test {
 protected:
  static constexpr int kFiles = 3000;

  void SetUp() override {
    for (int i = 0; i < kFiles; ++i) {
      // Sizes and times that tell the entries apart; the names sort in the order made.
      char name[16];
      std::snprintf(name, sizeof name, "f%05d", i);
      MakeFile(dir_ / name, i, i % 2 ? "2007-03-02 10:30:00" : "2006-12-24 18:45:10");
    }
    pattern_ = WinPath(dir_.Path()) + "\\*.*";
  }

  // Empty when the listing is whole and every entry has its own attributes; else the first fault.
  std::string CheckWholeListing() {
    std::vector<TSearchRec> entries = List(pattern_);
    if (entries.size() != kFiles) return "entries: " + std::to_string(entries.size());
    for (int i = 0; i < kFiles; ++i) {
      const TSearchRec& rec = entries[i];
      bool odd = i % 2 != 0;
      if (rec.SizeLow != static_cast<uint32_t>(i) || rec.Attr != faArchive ||
          DateTimeText(rec.Time, {}) != (odd ? "3/2/2007 10:30:00 AM" : "12/24/2006 6:45:10 PM")) {
        return "entry " + std::to_string(i) + ": " + rec.Name;
      }
    }
    return "";
  }

  TempDir dir_;
  std::string pattern_;
};

TEST_F(PosixReadAheadTest, EveryEntryGetsItsOwnAttributes) {
  for (int round = 0; round < 5; ++round) ASSERT_EQ(CheckWholeListing(), "") << round;
}

TEST_F(PosixReadAheadTest, ListingsLeftAtAnyPointReleaseTheirDirectory) {
  auto openFiles = [] {
    auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return std::distance(begin(fds), end(fds));
  };
  auto before = openFiles();
  TSearchRec rec;
  for (int taken = 0; taken < 200; taken += 7) {
    std::unique_ptr<DirEnumeration> e = Platform::Current().OpenEnumeration(pattern_);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < taken; ++i) ASSERT_TRUE(e->Next(rec));
  }
  EXPECT_EQ(CheckWholeListing(), "");
  // The helper lets go of the last directory it was given once it has read the entry in hand.
  for (int wait = 0; wait < 1000 && openFiles() != before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(openFiles(), before);
}

TEST_F(PosixReadAheadTest, AForkedProcessListsWithAHelperOfItsOwn) {
  ASSERT_EQ(CheckWholeListing(), "");  // this process has a helper now
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a child waiting on a helper it does not have must not hang the tests
    _exit(CheckWholeListing().empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PosixVolume, TheDirectoriesOfOneVolumeTellOneIdAndAnotherVolumeItsOwn) {
  TempDir dir;
  MakeDir(dir / "a/b");
  MakeDir(dir / "mounted");
  Platform& platform = Platform::Current();
  const std::string id = platform.VolumeId(WinPath(dir / "a"));
  EXPECT_EQ(platform.VolumeId(WinPath(dir / "a/b")), id);
  EXPECT_EQ(platform.VolumeId(WinPath(dir.Path())), id);
  EXPECT_EQ(platform.VolumeId(WinPath(dir / "none")), "");
  // Another file system mounted below it, where the machine permits it.
  testing::Mounted other({"-t", "tmpfs", "tmpfs", dir / "mounted"});
  if (!other.Made()) GTEST_SKIP() << "no mount here";
  const std::string otherId = platform.VolumeId(WinPath(dir / "mounted"));
  EXPECT_TRUE(otherId.empty() || otherId != id) << otherId;
}

TEST(PosixFile, AFailedWriteIsReportedWithItsReason) {
  std::unique_ptr<PlatformFile> full = Platform::Current().CreateForWriting(WinPath("/dev/full"));
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(full->Write(std::string(64 * 1024, 'x')));
  EXPECT_EQ(Platform::Current().LastErrorText(), std::strerror(ENOSPC));
  EXPECT_TRUE(full->Close());
}

TEST(PosixCommandLine, EmptyArgumentsAreDropped) {
  char a0[] = "/usr/bin/VeltrixDate", a1[] = "src", a2[] = "", a3[] = "/S700";
  char* argv[] = {a0, a1, a2, a3, nullptr};
  std::unique_ptr<Platform> p = CreateOsPlatform(4, argv);
  EXPECT_EQ(p->CommandLineParams(), (std::vector<std::string>{a0, "src", "/S700"}));
  EXPECT_EQ(p->ModuleName(), "VeltrixDate");
}

TEST(PosixCommandLine, ASwitchThatTakesTextKeepsAValueInLinuxForm) {
  // A directory of the root whose name begins with a text switch's letter: a path, as /work/src.
  testing::RootDirectory kept("Kept");
  testing::TempDir dir;
  const std::string gone = "-gone-" + std::to_string(getpid());
  struct Case {
    std::string param;
    std::string read;     // as the program reads it
    std::string spelled;  // as a path, where it is read as a switch
  } cases[] = {
      {"/K/tmp/cat.txt", "/K/tmp/cat.txt", "/./K/tmp/cat.txt"},
      {"-K/tmp/cat.txt", "-K/tmp/cat.txt", "./-K/tmp/cat.txt"},
      {"/Winclude/stdio.h", "/Winclude/stdio.h", "/./Winclude/stdio.h"},
      {"/w/x", "/w/x", "/./w/x"},
      {"/LWeek" + gone + "/50", "/LWeek" + gone + "/50", "/./LWeek" + gone + "/50"},
      {kept.Path() + "/cat.txt", "Z:" + kept.Path() + "/cat.txt", ""},
      {kept.Path(), "Z:" + kept.Path(), ""},
      // Other letters as before: a second '/' makes a path, the switch alone stays one.
      {"/backup" + gone + "/today", "Z:/backup" + gone + "/today", ""},
      {dir.Path(), "Z:" + dir.Path(), ""},
      {"/V2", "/V2", "/V2/"},
      {"/S700", "/S700", "/S700/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    std::string a0 = "VeltrixDate";
    std::string a1 = c.param;
    char* argv[] = {a0.data(), a1.data(), nullptr};
    std::unique_ptr<Platform> p = CreateOsPlatform(2, argv, "KLW");
    ASSERT_EQ(p->CommandLineParams().size(), 2u);
    EXPECT_EQ(p->CommandLineParams()[1], c.read);
    if (c.spelled.empty()) continue;
    EXPECT_EQ(p->PathSpelling(c.read), c.spelled);
    // The spelling is read back as a path.
    std::string a2 = c.spelled;
    char* again[] = {a0.data(), a2.data(), nullptr};
    if (c.spelled[0] == '/') {
      EXPECT_EQ(CreateOsPlatform(2, again, "KLW")->CommandLineParams()[1], "Z:" + c.spelled);
    }
  }
}

}  // namespace
}  // namespace veltrix
