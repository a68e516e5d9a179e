// The disc image a medium's graft list makes, by the command the run prints for it: every file
// the plan keeps on the image's Linux and Windows trees under its own name with its own bytes,
// what no image can hold reported, and the file systems' records counted so that the image never
// outgrows the medium its capacity names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include <unistd.h>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

bool HaveImageTools() {
  return std::system("command -v xorriso >/dev/null && command -v osirrox >/dev/null") == 0;
}

// The commands the console prints for making each medium's image, by medium.
std::map<int, std::string> ImageCommands(const std::string& console) {
  std::map<int, std::string> commands;
  static const std::regex line("The image of medium ([0-9]+): ([^\r\n]*)\r?\n");
  for (auto it = std::sregex_iterator(console.begin(), console.end(), line);
       it != std::sregex_iterator(); ++it) {
    commands[std::stoi((*it)[1])] = (*it)[2];
  }
  return commands;
}

RunResult Shell(const std::string& command, const std::string& cwd) {
  return RunExecutable({"/bin/sh", "-c", command}, cwd, {"LC_ALL=C.UTF-8"});
}

// The files of one of the image's trees, extracted: Rock Ridge's (Linux) or Joliet's (Windows);
// the medium's record at its root, which every image holds, left out (into keeps it).
std::map<std::string, std::string> ImageTree(const std::string& image, const std::string& into,
                                             bool joliet) {
  // -read_fs norock reads the Joliet tree alone; -rockridge off would still read Rock Ridge's.
  const std::string trees = joliet ? "-read_fs norock" : "-read_fs any";
  RunResult r = Shell("osirrox " + trees + " -indev '" + image + "' -extract / '" + into + "'",
                      fs::path(into).parent_path().string());
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  std::map<std::string, std::string> tree = FilesACopyReads(into);
  EXPECT_EQ(tree.erase("VeltrixMedium.txt"), 1u) << image;
  return tree;
}

// The sectors the image of command takes, made whole and counted as it is written: the image
// maker's -print-size leaves out the checksums --md5 adds after the data.
int64_t ImageSectors(const std::string& command, const std::string& cwd) {
  static const std::regex output("-o medium[0-9]+\\.iso");
  const std::string toPipe = std::regex_replace(command, output, "-o -");
  EXPECT_NE(toPipe, command);
  RunResult r = Shell(toPipe + " 2>/dev/null | wc -c", cwd);
  EXPECT_EQ(r.ExitCode, 0) << r.Err;
  const int64_t bytes = std::atoll(r.Out.c_str());
  EXPECT_EQ(bytes % 2048, 0);
  return bytes / 2048;
}

// The burn commands the console prints beside the images' commands, by medium.
std::map<int, std::string> BurnCommands(const std::string& console) {
  std::map<int, std::string> commands;
  static const std::regex line(
      "The image of medium ([0-9]+): [^\r\n]*\r?\nBurn it to a disc: ([^\r\n]*)\r?\n");
  for (auto it = std::sregex_iterator(console.begin(), console.end(), line);
       it != std::sregex_iterator(); ++it) {
    commands[std::stoi((*it)[1])] = (*it)[2];
  }
  return commands;
}

// The record blocks and file blocks the log's "File systems:" line counts.
std::pair<int64_t, int64_t> RecordsAndFiles(const std::string& log) {
  static const std::regex line(
      "File systems: ([0-9,]+) blocks of records [^\r\n]* their ([0-9,]+),");
  std::smatch m;
  if (!std::regex_search(log, m, line)) return {-1, -1};
  auto number = [](std::string text) {
    std::erase(text, ',');
    return std::atoll(text.c_str());
  };
  return {number(m[1]), number(m[2])};
}

// The image's path of a source file: its path below the drive, as the copy makes it.
std::string ImagePath(const std::string& sourceRoot, const std::string& relative) {
  return Upper(sourceRoot.substr(1)) + "/" + relative;
}

TEST(DiscImageTest, EveryNameThePlanKeepsIsOnBothTreesWithItsBytes) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  const std::string shared(70, 'n');  // the first 64 characters of three names alike
  struct Case {
    std::string name;
    const char* refusal;  // in the log's line for it; nullptr where the image holds it
  } cases[] = {
      {"plain.txt", nullptr},
      {"a=b.txt", nullptr},  // the graft list's separator
      {"caf\xc3\xa9.txt", nullptr},
      {"\xe2\x82\xac"
       "uro \xe4\xbc\x9a\xe8\xae\xae.txt",
       nullptr},                                             // €uro 会议
      {"it\xe2\x80\x99s a \xe2\x80\x93 dash.txt", nullptr},  // ’ and –
      {".hidden", nullptr},
      {"empty.txt", nullptr},
      {shared + "1.txt", nullptr},
      {shared + "2.txt", nullptr},
      {shared + "3.txt", nullptr},
      {std::string(99, 'x') + ".txt", nullptr},  // 103 characters
      {"d1/d2/d3/d4/d5/d6/d7/d8/d9/deep.txt", nullptr},
      {std::string(100, 'y') + ".text", "longer than the disc image's Joliet tree takes"},
      {std::string(100, 'w') + ".dir/in.txt", "longer than the disc image's Joliet tree takes"},
      {std::string(104, 'z') + "/in.txt", "longer than the disc image's Joliet tree takes"},
      {"semi;colon.txt", "a character the disc image's Joliet tree cannot hold"},
      {"smile \xf0\x9f\x99\x82.txt", "a character the disc image's Joliet tree cannot hold"},
      {"bad\xff.txt", "cannot read its path back"},
  };
  std::map<std::string, std::string> expected;
  int second = 0;
  for (const Case& c : cases) {
    const std::string path = src + "/" + c.name;
    fs::create_directories(fs::path(path).parent_path());
    const std::string bytes = c.name == "empty.txt" ? "" : "bytes of " + c.name;
    MakeFileWithText(path, bytes);
    SetFileTime(path, "2020-05-01 10:00:" + std::to_string(10 + second++));
    if (c.refusal == nullptr) expected[ImagePath(src, c.name)] = bytes;
  }
  // A linked file goes on the image with its target's bytes, not as a link.
  MakeDir(dir / "elsewhere");
  MakeFileWithText(dir / "elsewhere/target.txt", "the target's bytes");
  fs::create_symlink(dir / "elsewhere/target.txt", src + "/link.txt");
  expected[ImagePath(src, "link.txt")] = "the target's bytes";
  MakeDir(dir / "run");

  RunResult r = RunProgram({src, dir / "out", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string log = ReadFile(dir / "run/logfile.txt");
  std::vector<std::string> refusals;
  for (const std::string& line : CrLfLines(log)) {
    if (line.starts_with("Script cannot copy file")) refusals.push_back(line);
  }
  for (const Case& c : cases) {
    if (c.refusal == nullptr) continue;
    const std::string piece = fs::path(c.name).begin()->string().substr(0, 40);
    const auto line = std::find_if(refusals.begin(), refusals.end(), [&](const std::string& l) {
      return l.find(piece) != std::string::npos;
    });
    ASSERT_NE(line, refusals.end()) << c.name << "\n" << log;
    EXPECT_NE(line->find(c.refusal), std::string::npos) << *line;
  }
  EXPECT_NE(r.Out.find("Warning: 6 files are on no medium"), std::string::npos) << r.Out;

  const std::map<int, std::string> commands = ImageCommands(r.Out);
  ASSERT_EQ(commands.size(), 1u) << r.Out;
  RunResult made = Shell(commands.at(1), dir / "run");
  ASSERT_EQ(made.ExitCode, 0) << made.Err;
  EXPECT_EQ(ImageTree(dir / "run/medium1.iso", dir / "rr", false), expected)
      << ReadFile(dir / "run/VeltrixCopy.graft");
  EXPECT_EQ(ImageTree(dir / "run/medium1.iso", dir / "joliet", true), expected);
  EXPECT_FALSE(fs::is_symlink(dir / ("rr/" + ImagePath(src, "link.txt"))));
}

// Each medium of a run makes its own image by its own command, which holds that medium's files.
TEST(DiscImageTest, EachMediumHasItsCommand) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  for (int i = 0; i < 3; ++i) {
    MakeFile(src + "/f" + std::to_string(i) + ".bin", 700 * 1024,
             "2020-01-0" + std::to_string(i + 1) + " 00:00:00");
  }
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/S1", "/N3", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::map<int, std::string> commands = ImageCommands(r.Out);
  ASSERT_EQ(commands.size(), 3u) << r.Out;
  for (const auto& [medium, command] : commands) {
    const std::string image = "medium" + std::to_string(medium) + ".iso";
    EXPECT_NE(command.find("-o " + image), std::string::npos) << command;
    ASSERT_EQ(Shell(command, dir / "run").ExitCode, 0) << command;
    // Newest first: medium 1 holds f2.
    const std::string name = "f" + std::to_string(3 - medium) + ".bin";
    const auto tree =
        ImageTree(dir / ("run/" + image), dir / ("m" + std::to_string(medium)), false);
    ASSERT_EQ(tree.size(), 1u) << command;
    EXPECT_EQ(tree.begin()->first, ImagePath(src, name));
    EXPECT_EQ(tree.begin()->second.size(), 700u * 1024);
    // The image's root holds the plan's record of its medium, as the run wrote it.
    const std::string suffix = medium == 1 ? "" : std::to_string(medium);
    EXPECT_EQ(ReadFile(dir / ("m" + std::to_string(medium) + "/VeltrixMedium.txt")),
              ReadFile(dir / ("run/VeltrixMedium" + suffix + ".txt")));
  }
}

// An image checks itself: it records an MD5 of each file and of itself, which the image maker
// finds matching on the fresh image and not once a byte of a file's data is changed; and the
// burn command, aimed at a file in place of a drive, writes the image as it is.
TEST(DiscImageTest, TheImageChecksItselfAndItsBurnCommandWritesIt) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeFileWithText(src + "/letter.txt", std::string(5000, 'a'));
  MakeFileWithText(src + "/notes \xE2\x80\x99 2024.txt", std::string(3000, 'b'));
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/S1", "/G", "/B/dev/sr1"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::map<int, std::string> images = ImageCommands(r.Out);
  const std::map<int, std::string> burns = BurnCommands(r.Out);
  ASSERT_EQ(images.size(), 1u) << r.Out;
  ASSERT_EQ(burns.size(), 1u) << r.Out;
  ASSERT_EQ(Shell(images.at(1), dir / "run").ExitCode, 0);
  const std::string check = "xorriso -md5 on -indev medium1.iso -check_md5_r FAILURE / -- 2>&1";
  RunResult fresh = Shell(check, dir / "run");
  EXPECT_EQ(fresh.ExitCode, 0) << fresh.Out;
  EXPECT_NE(fresh.Out.find("MD5 checksums match"), std::string::npos) << fresh.Out;

  const std::string burn = burns.at(1);
  ASSERT_NE(burn.find(" dev=/dev/sr1 "), std::string::npos) << burn;
  const std::string toFile =
      std::regex_replace(burn, std::regex("dev=/dev/sr1"), "dev=stdio:" + (dir / "disc.img"));
  RunResult burned = Shell(toFile + " 2>&1", dir / "run");
  ASSERT_EQ(burned.ExitCode, 0) << burned.Out;
  const std::string image = ReadFile(dir / "run/medium1.iso");
  const std::string disc = ReadFile(dir / "disc.img");
  ASSERT_GE(disc.size(), image.size());
  EXPECT_TRUE(disc.compare(0, image.size(), image) == 0) << "the disc differs from the image";
  EXPECT_EQ(Shell("xorriso -md5 on -indev '" + (dir / "disc.img") +
                      "' -check_md5_r FAILURE / -- >/dev/null 2>&1",
                  dir / "run")
                .ExitCode,
            0);

  // A byte of letter.txt's data changed on the image.
  std::string damaged = image;
  const size_t at = damaged.find(std::string(5000, 'a'));
  ASSERT_NE(at, std::string::npos);
  damaged[at + 100] = 'z';
  MakeFileWithText(dir / "run/medium1.iso", damaged);
  RunResult changed = Shell(check, dir / "run");
  EXPECT_NE(changed.ExitCode, 0) << changed.Out;
}

// A loop device attached to file, read-only, for as long as it lives; empty where this machine
// cannot attach one (not root, no losetup, no loop devices in a container).
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& file) {
    if (geteuid() != 0) return;
    RunResult r = Shell("losetup -r -f --show '" + file + "' 2>/dev/null", "/");
    if (r.ExitCode == 0) device_ = r.Out.substr(0, r.Out.find('\n'));
  }
  ~LoopDevice() {
    if (!device_.empty()) std::system(("losetup -d " + device_ + " 2>/dev/null").c_str());
  }
  const std::string& Device() const { return device_; }

 private:
  std::string device_;
};

// /V reads an image, or the drive that holds it, without mounting it: the same verdicts as for a
// directory, whole and with a byte of a file changed, and a file the image holds beyond the plan
// reported as extra.
TEST(DiscImageTest, AnImageOrADriveIsCheckedWithoutMountingIt) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeDir(src + "/Fotos 2024");
  MakeFileWithText(src + "/Fotos 2024/\xE4\xBC\x9A\xE8\xAE\xAE \xE2\x80\x94 beach.jpg",
                   std::string(7000, 'p'));
  MakeFileWithText(src + "/letter.txt", std::string(5000, 'a'));
  MakeFileWithText(src + "/empty.txt", "");
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/S1", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::map<int, std::string> images = ImageCommands(r.Out);
  ASSERT_EQ(images.size(), 1u) << r.Out;
  ASSERT_EQ(Shell(images.at(1), dir / "run").ExitCode, 0);
  const std::string image = dir / "run/medium1.iso";
  const std::string whole = ReadFile(image);

  RunResult checked = RunProgram({"/V", image}, dir / "run");
  EXPECT_EQ(checked.ExitCode, 0) << checked.Out;
  EXPECT_NE(checked.Out.find("Verified 3 files, 14K: 3 equal, 0 missing, 0 different"),
            std::string::npos)
      << checked.Out;
  {
    LoopDevice loop(image);
    if (!loop.Device().empty()) {
      RunResult drive = RunProgram({"/V", loop.Device()}, dir / "run");
      EXPECT_EQ(drive.ExitCode, 0) << drive.Out;
      EXPECT_NE(drive.Out.find("3 equal, 0 missing, 0 different"), std::string::npos) << drive.Out;
    }
  }

  // A byte of letter.txt changed on the image.
  std::string damaged = whole;
  const size_t at = damaged.find(std::string(5000, 'a'));
  ASSERT_NE(at, std::string::npos);
  damaged[at + 4999] = 'z';
  MakeFileWithText(image, damaged);
  RunResult different = RunProgram({"/V", image}, dir / "run");
  EXPECT_EQ(different.ExitCode, 1) << different.Out;
  EXPECT_NE(different.Out.find("2 equal, 0 missing, 1 different"), std::string::npos)
      << different.Out;
  const std::string report = ReadFile(dir / "run/verifyfile.txt");
  EXPECT_NE(report.find("Different at byte 4999: "), std::string::npos) << report;
  EXPECT_NE(report.find("letter.txt"), std::string::npos) << report;
  {
    LoopDevice loop(image);
    if (!loop.Device().empty()) {
      RunResult drive = RunProgram({"/V", loop.Device()}, dir / "run");
      EXPECT_EQ(drive.ExitCode, 1) << drive.Out;
      EXPECT_NE(drive.Out.find("1 different"), std::string::npos) << drive.Out;
    }
  }

  // An image of the tree with one file more than the plan put on the medium.
  MakeFileWithText(src + "/later.txt", "later");
  const std::string graft = ReadFile(dir / "run/VeltrixCopy.graft");
  ASSERT_EQ(Shell("xorriso -as mkisofs -o extra.iso -R -J -graft-points -path-list "
                  "VeltrixCopy.graft 'x/later.txt=" +
                      src + "/later.txt' 2>/dev/null",
                  dir / "run")
                .ExitCode,
            0);
  RunResult extra = RunProgram({"/V", dir / "run/extra.iso"}, dir / "run");
  EXPECT_EQ(extra.ExitCode, 0) << extra.Out;
  EXPECT_NE(extra.Out.find("; 1 extra"), std::string::npos) << extra.Out;
  EXPECT_NE(ReadFile(dir / "run/verifyfile.txt").find("x\\later.txt\""), std::string::npos);

  // A file that holds no disc, and a path that names nothing.
  RunResult noDisc = RunProgram({"/V", src + "/letter.txt"}, dir / "run");
  EXPECT_EQ(noDisc.ExitCode, 1);
  EXPECT_NE(noDisc.Out.find("is no directory, nor a disc image or drive VeltrixDate reads: it is "
                            "a file that holds no ISO 9660 file system."),
            std::string::npos)
      << noDisc.Out;
}

// An image says which medium it is, by the record at its root: another medium's image is named
// and marks nothing; taken elsewhere, with no run files, it is checked by its own record, with
// the catalog's digests where that record, the plan's, has none.
TEST(DiscImageTest, AnImageSaysWhichMediumItIs) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeFile(src + "/new.bin", 700 * 1024, "2020-01-02 00:00:00");
  MakeFile(src + "/old.bin", 700 * 1024, "2020-01-01 00:00:00");
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/S1", "/N2", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::map<int, std::string> images = ImageCommands(r.Out);
  ASSERT_EQ(images.size(), 2u) << r.Out;
  for (const auto& [medium, command] : images) {
    ASSERT_EQ(Shell(command, dir / "run").ExitCode, 0) << command;
  }
  RunResult wrong = RunProgram({"/V1", dir / "run/medium2.iso"}, dir / "run");
  EXPECT_EQ(wrong.ExitCode, 1) << wrong.Out;
  EXPECT_NE(wrong.Out.find("\": this is medium 2, \""), std::string::npos) << wrong.Out;
  EXPECT_NE(wrong.Out.find("; /V2 checks it."), std::string::npos) << wrong.Out;
  EXPECT_FALSE(Exists(dir / "run/VeltrixCatalog.txt"));
  ASSERT_EQ(RunProgram({"/V", dir / "run/medium1.iso"}, dir / "run").ExitCode, 0);

  MakeDir(dir / "elsewhere");
  RunResult alone = RunProgram({"/V", dir / "run/medium1.iso"}, dir / "elsewhere");
  EXPECT_EQ(alone.ExitCode, 1) << alone.Out;
  EXPECT_NE(alone.Out.find("Checking medium 1, \""), std::string::npos) << alone.Out;
  EXPECT_NE(alone.Out.find("1 not checked"), std::string::npos) << alone.Out;
  RunResult byCatalog =
      RunProgram({"/V", dir / "run/medium1.iso", "/K" + dir / "run/VeltrixCatalog.txt"},
                 dir / "elsewhere");
  EXPECT_EQ(byCatalog.ExitCode, 0) << byCatalog.Out;
  EXPECT_NE(byCatalog.Out.find("1 equal, 0 missing, 0 different"), std::string::npos)
      << byCatalog.Out;
}

// Discs taken in turn from one drive are each their own copy of the medium: one found damaged
// stays so when another disc, burned anew, is found whole in the same drive.
TEST(DiscImageTest, EachDiscInADriveIsACopyOfItsOwn) {
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeFileWithText(src + "/letter.txt", std::string(5000, 'a'));
  MakeDir(dir / "run");
  ASSERT_EQ(RunProgram({src, dir / "out", "/S1", "/G"}, dir / "run").ExitCode, 0);
  // Two burns of the plan, each with its own time, as two discs have; the first damaged.
  for (const char* burn : {"first 2026121310000000", "second 2026121311000000"}) {
    const std::string name = std::string(burn).substr(0, std::string(burn).find(' '));
    const std::string date = std::string(burn).substr(name.size() + 1);
    ASSERT_EQ(Shell("xorriso -as mkisofs -o " + name + ".iso --modification-date=" + date +
                        " -R -J -graft-points -path-list VeltrixCopy.graft 2>/dev/null",
                    dir / "run")
                  .ExitCode,
              0);
  }
  std::string damaged = ReadFile(dir / "run/first.iso");
  damaged[damaged.find(std::string(5000, 'a')) + 10] = 'z';
  MakeFileWithText(dir / "run/first.iso", damaged);
  // Recorded from the second, then the first found damaged in the drive.
  ASSERT_EQ(RunProgram({"/V", dir / "run/second.iso"}, dir / "run").ExitCode, 0);
  std::string device;
  {
    LoopDevice loop(dir / "run/first.iso");
    if (loop.Device().empty()) GTEST_SKIP() << "this machine cannot attach a loop device";
    device = loop.Device();
    RunResult bad = RunProgram({"/V", device}, dir / "run");
    EXPECT_EQ(bad.ExitCode, 1) << bad.Out;
    EXPECT_NE(bad.Out.find("2026-12-13-10-00-00-00"), std::string::npos) << bad.Out;
  }
  // The second disc in the same drive: whole, and the first still damaged.
  RunResult attach = Shell("losetup -r " + device + " second.iso", dir / "run");
  ASSERT_EQ(attach.ExitCode, 0) << attach.Err;
  RunResult good = RunProgram({"/V", device}, dir / "run");
  Shell("losetup -d " + device, dir / "run");
  EXPECT_EQ(good.ExitCode, 0) << good.Out;
  EXPECT_NE(good.Out.find("stays not whole"), std::string::npos) << good.Out;
}

// /B names a drive only the burn commands use: without /G it is said not to be used.
TEST(DiscImageTest, ADriveWithoutImagesIsSaidNotUsed) {
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeFileWithText(src + "/a.txt", "a");
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/S1", "/B/dev/sr1"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Warning: /B/dev/sr1 names the drive of the burn commands, which only /G "
                       "prints (on Linux); it was not used"),
            std::string::npos)
      << r.Out;
  EXPECT_EQ(r.Out.find("Burn it"), std::string::npos) << r.Out;
}

// Each image's volume is labelled as its medium, as a file manager shows the disc, in what ISO
// 9660 holds: by the label /L gives with the medium's number, or by the plan's time and the number.
TEST(DiscImageTest, EachImageIsLabelledAsItsMedium) {
  if (!HaveImageTools() || std::system("command -v isoinfo >/dev/null") != 0) {
    GTEST_SKIP() << "xorriso or isoinfo is not on this machine";
  }
  TempDir dir;
  const std::string src = dir / "Caf\xc3\xa9 photos 2023";
  MakeDir(src);
  MakeFile(src + "/new.jpg", 700 * 1024, "2020-01-02 00:00:00");
  MakeFile(src + "/old.jpg", 700 * 1024, "2020-01-01 00:00:00");
  for (bool labelled : {true, false}) {
    const std::string run = dir / (labelled ? "run" : "run-unlabelled");
    MakeDir(run);
    std::vector<std::string> args{src, dir / "out", "/S1", "/N2", "/G"};
    if (labelled) args.push_back("/LCaf\xc3\xa9 photos 2023");
    RunResult r = RunProgram(args, run);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    const std::map<int, std::string> commands = ImageCommands(r.Out);
    ASSERT_EQ(commands.size(), 2u) << r.Out;
    for (const auto& [medium, command] : commands) {
      ASSERT_EQ(Shell(command, run).ExitCode, 0) << command;
      const std::string image = "medium" + std::to_string(medium) + ".iso";
      RunResult info = Shell("isoinfo -d -i " + image, run);
      ASSERT_EQ(info.ExitCode, 0) << info.Err;
      static const std::regex byTime("Volume id: 20[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_");
      if (labelled) {
        EXPECT_NE(info.Out.find("Volume id: CAFE_PHOTOS_2023_" + std::to_string(medium) + "\n"),
                  std::string::npos)
            << info.Out;
      } else {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info.Out, m, byTime)) << info.Out;
        EXPECT_EQ(info.Out.substr(static_cast<size_t>(m.position() + m.length()), 2),
                  std::to_string(medium) + "\n");
      }
    }
  }
}

// A directory of the image holds so many long names; the one after goes to the next medium, as a
// file that does not fit does, and where no medium is left it is said so, not as a name no disc
// holds. Forty names of 100 letters of two bytes each: medium 1 holds 29 of them.
TEST(DiscImageTest, AFileWhoseDirectoryOnTheImageIsFullGoesToTheNextMedium) {
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src + "/d");
  const char* letters[] = {"\xc3\xa0", "\xc3\xa1", "\xc3\xa2", "\xc3\xa4",
                           "\xc3\xa5", "\xc3\xa6", "\xc3\xa7"};  // àáâäåæç
  std::map<std::string, std::string> all;
  for (int i = 0; i < 40; ++i) {
    std::string name;
    for (int k = 0; k < 98; ++k) name += "\xc3\xa9";  // é
    name += std::string(letters[i / 7]) + letters[i % 7];
    MakeFileWithText(src + "/d/" + name, "bytes of " + std::to_string(i));
    SetFileTime(src + "/d/" + name,
                "2020-05-01 10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00");
    all[ImagePath(src, "d/" + name)] = "bytes of " + std::to_string(i);
  }
  // The oldest, in a directory of its own: filling would take it.
  MakeFileWithText(src + "/other.txt", "other");
  SetFileTime(src + "/other.txt", "2020-05-01 09:00:00");
  all[ImagePath(src, "other.txt")] = "other";
  struct Case {
    std::vector<std::string> switches;
    std::vector<const char*> media;  // the console's line of each, from its files
    size_t whyLines;                 // the log's lines that say why the directory held no more
    const char* warning;             // what it says of those on no medium; "" for nothing
  } cases[] = {
      {{"/N3"}, {": 29 files, 58K", ": 12 files, 24K"}, 1, ""},
      {{},
       {": 29 files, 58K"},
       1,
       "Warning: 12 files, 24K, were not taken for lack of directory entries on the disc image; "
       "the first that did not fit: "},
      {{"/F"},
       {": 30 files, 60K"},
       11,
       "Warning: 11 files, 22K, were not taken for lack of directory entries on the disc image; "
       "the first that did not fit: "},
      {{"/F", "/N3"}, {": 30 files, 60K", ": 11 files, 22K"}, 11, ""},
  };
  std::map<int, std::string> commands;  // of the first case's images
  int index = 0;
  for (const Case& c : cases) {
    const std::string run = dir / ("run" + std::to_string(index));
    SCOPED_TRACE(run);
    MakeDir(run);
    std::vector<std::string> args{src, dir / ("out" + std::to_string(index++)), "/S1", "/G"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    RunResult r = RunProgram(args, run);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    if (commands.empty()) commands = ImageCommands(r.Out);
    for (size_t m = 0; m < c.media.size(); ++m) {
      const std::string script = m == 0 ? "VeltrixCopy.cmd" : "VeltrixCopy2.cmd";
      EXPECT_NE(r.Out.find(script + c.media[m]), std::string::npos) << r.Out;
    }
    EXPECT_FALSE(Exists(run + "/VeltrixCopy" + std::to_string(c.media.size() + 1) + ".cmd"));
    EXPECT_EQ(r.Out.find("on no medium"), std::string::npos) << r.Out;
    const std::string log = ReadFile(run + "/logfile.txt");
    EXPECT_EQ(CountOf(log, "Script cannot copy file"), 0u) << log;
    const char* why =
        "its directory on the disc image holds as many long names as the image maker writes right";
    EXPECT_EQ(CountOf(log, why), c.whyLines) << log;
    if (*c.warning == '\0') {
      EXPECT_EQ(r.Out.find("Warning:"), std::string::npos) << r.Out;
      continue;
    }
    const size_t warning = r.Out.find(c.warning);
    ASSERT_NE(warning, std::string::npos) << r.Out;
    // The first that did not fit is named (the 30th newest, in d), with the remedy only where
    // filling takes more: the file in the other directory.
    const std::string line = r.Out.substr(warning, r.Out.find("\r\n", warning) - warning);
    EXPECT_NE(line.find("\\d\\"), std::string::npos) << line;
    EXPECT_EQ(line.find("/F would fill it past that file") != std::string::npos, c.switches.empty())
        << line;
  }

  // What each image of the first case holds, made by its own command: together, every file once.
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  ASSERT_EQ(commands.size(), 2u);
  std::map<std::string, std::string> onImages;
  for (const auto& [medium, command] : commands) {
    ASSERT_EQ(Shell(command, dir / "run0").ExitCode, 0) << command;
    const std::string image = dir / ("run0/medium" + std::to_string(medium) + ".iso");
    for (bool joliet : {false, true}) {
      const std::string into = dir / ("tree" + std::to_string(medium) + (joliet ? "j" : "r"));
      const auto tree = ImageTree(image, into, joliet);
      EXPECT_EQ(tree.size(), medium == 1 ? 29u : 12u);
      if (!joliet) onImages.insert(tree.begin(), tree.end());
    }
  }
  EXPECT_EQ(onImages, all);
}

// Run in the tree it backs up, the images the printed commands write there are no part of the
// plan, as the run's other files are not: a command would read the image it is writing.
TEST(DiscImageTest, TheImagesOfAnEarlierRunInTheTreeAreLeftOut) {
  TempDir dir;
  const std::string src = dir / "src";
  MakeDir(src);
  MakeFileWithText(src + "/a.txt", "a");
  MakeFileWithText(src + "/medium1.iso", "an earlier image");
  MakeFileWithText(src + "/medium100.iso", "not one the commands write");
  RunResult r = RunProgram({src, dir / "out", "/G"}, src);
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::string graft = ReadFile(src + "/VeltrixCopy.graft");
  EXPECT_EQ(graft.find("/medium1.iso="), std::string::npos) << graft;
  EXPECT_NE(graft.find("/medium100.iso="), std::string::npos) << graft;
  EXPECT_NE(graft.find("/a.txt="), std::string::npos) << graft;
  // Without /G no command writes one: it is a file like any other.
  RunResult plain = RunProgram({src, dir / "out2"}, src);
  ASSERT_EQ(plain.ExitCode, 0) << plain.Out;
  EXPECT_NE(ReadFile(src + "/VeltrixCopy.cmd").find("\\medium1.iso\""), std::string::npos);
}

// A file of 4 GiB or more, the usual case for a double-layer DVD or a Blu-ray, goes on the image
// whole.
TEST(DiscImageTest, AFileOfFourAndAHalfGiBOnADoubleLayerDvd) {
#ifdef VELTRIX_SANITIZED
  GTEST_SKIP() << "measured in the builds without sanitizers";
#endif
  if (!HaveImageTools()) GTEST_SKIP() << "xorriso is not on this machine";
  TempDir dir;
  const std::string src = dir / "src";
  const int64_t size = int64_t{9} << 29;  // 4.5 GiB, sparse
  MakeDir(src);
  MakeFile(src + "/video.mkv", size, "2021-01-01 00:00:00");
  {
    std::fstream tail(src + "/video.mkv", std::ios::in | std::ios::out | std::ios::binary);
    tail.seekp(size - 4);
    tail << "end!";
  }
  MakeDir(dir / "run");
  RunResult r = RunProgram({src, dir / "out", "/SDVD9", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::map<int, std::string> commands = ImageCommands(r.Out);
  ASSERT_EQ(commands.size(), 1u) << r.Out;
  ASSERT_EQ(Shell(commands.at(1), dir / "run").ExitCode, 0);
  const std::string inImage = "/" + ImagePath(src, "video.mkv");
  RunResult compared =
      Shell("xorriso -indev medium1.iso -compare_r '" + src + "/video.mkv' '" + inImage + "' 2>&1",
            dir / "run");
  EXPECT_EQ(compared.ExitCode, 0) << compared.Out;
  EXPECT_EQ(compared.Out.find("Differences detected"), std::string::npos) << compared.Out;
}

// Many small files with long names in many directories, then files of every power of two from
// 2 KiB, oldest and largest first in fill mode, so that the plan fills the medium to within a
// block: the image the medium's records were counted for still fits its sectors.
struct FullMedium {
  int directories;
  int filesEach;
  const char* capacity;
  int64_t sectors;  // the smallest disc of the name
  bool graft;       // /G: the printed command's image; else the copy's, by genisoimage -J -udf
};

void MakeFullMediumTree(const std::string& src, const FullMedium& m) {
  MakeDir(src);
  for (int d = 0; d < m.directories; ++d) {
    const std::string sub = src + "/holiday photographs from the seaside " + std::to_string(d);
    MakeDir(sub);
    for (int i = 0; i < m.filesEach; ++i) {
      std::ofstream(sub + "/photograph of the family on the beach at noon " + std::to_string(i) +
                    ".jpg")
          << 'x';
    }
  }
  for (int k = 0; (int64_t{2048} << k) < m.sectors * 2048; ++k) {
    // The largest the newest, taken first.
    MakeFile(src + "/fill" + std::to_string(k) + ".bin", int64_t{2048} << k,
             "2001-01-01 00:" + std::to_string(10 + k) + ":00");
  }
}

class FullMediumTest : public ::testing::TestWithParam<FullMedium> {};

TEST_P(FullMediumTest, TheImageFitsTheMediumItFills) {
#ifdef VELTRIX_SANITIZED
  GTEST_SKIP() << "measured in the builds without sanitizers";
#endif
  if (!HaveImageTools() || std::system("command -v genisoimage >/dev/null") != 0) {
    GTEST_SKIP() << "xorriso or genisoimage is not on this machine";
  }
  const FullMedium& m = GetParam();
  TempDir dir;
  const std::string src = dir / "src";
  MakeFullMediumTree(src, m);
  MakeDir(dir / "run");
  std::vector<std::string> args = {src, dir / "out", m.capacity, "/F"};
  if (m.graft) args.push_back("/G");
  RunResult r = RunProgram(args, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  int64_t sectors = 0;
  if (m.graft) {
    const std::map<int, std::string> commands = ImageCommands(r.Out);
    ASSERT_EQ(commands.size(), 1u) << r.Out;
    sectors = ImageSectors(commands.at(1), dir / "run");
  } else {
    ASSERT_EQ(Shell("sh VeltrixCopy.sh >/dev/null", dir / "run").ExitCode, 0);
    RunResult size = Shell("genisoimage -quiet -J -udf -allow-limited-size -print-size '" +
                               dir / "out" + "' 2>/dev/null",
                           dir / "run");
    sectors = std::atoll(size.Out.c_str());
  }
  const auto [records, files] = RecordsAndFiles(ReadFile(dir / "run/logfile.txt"));
  ASSERT_GT(files, 0) << ReadFile(dir / "run/logfile.txt");
  EXPECT_LE(sectors, m.sectors) << "records counted: " << records << ", files: " << files;
  // Counted closely, not just safely: the image fills the medium all but a little.
  EXPECT_GE(sectors, m.sectors * 995 / 1000) << "records counted: " << records;
}

INSTANTIATE_TEST_SUITE_P(ManySmallFilesThenLargeOnes, FullMediumTest,
                         ::testing::Values(FullMedium{100, 300, "/SCD", 359849, true},
                                           FullMedium{100, 300, "/SCD", 359849, false},
                                           FullMedium{200, 1000, "/SDVD", 2295104, true},
                                           FullMedium{0, 0, "/SDVD", 2295104, true},
                                           FullMedium{0, 0, "/SBD", 12219392, false}),
                         [](const auto& info) {
                           const FullMedium& m = info.param;
                           return std::string(m.capacity + 2) + "_" +
                                  std::to_string(m.directories * m.filesEach) + "_small_files" +
                                  (m.graft ? "_graft" : "_copy");
                         });

// What each file and directory costs in the image's records, against the image maker's own count:
// names of 1 to 255 bytes, of ASCII and beyond it, at several depths (an ASCII name over 200 makes
// a path longer than the script's, and one over 103 characters is no name for the Joliet tree).
struct NameCost {
  int bytes;   // of each file's name
  bool ascii;  // else of three-byte characters (会议记录…) and an ASCII tail
  int depth;   // directories below the source
  bool graft;  // /G, else the copy's image by genisoimage -J -udf
};

class RecordCostTest : public ::testing::TestWithParam<NameCost> {};

TEST_P(RecordCostTest, CountedAtLeastAsTheImageMakerCountsAndCloseToIt) {
  if (!HaveImageTools() || std::system("command -v genisoimage >/dev/null") != 0) {
    GTEST_SKIP() << "xorriso or genisoimage is not on this machine";
  }
  const NameCost& c = GetParam();
  TempDir dir;
  std::string leaf = dir / "src";
  for (int d = 0; d < c.depth; ++d) leaf += "/folder " + std::to_string(d);
  fs::create_directories(leaf);
  constexpr int kFiles = 400;
  for (int i = 0; i < kFiles; ++i) {
    std::string name = std::to_string(i) + "_";
    const std::string wide = "\xe4\xbc\x9a";  // 会
    while (name.size() + (c.ascii ? 1 : 3) <= static_cast<size_t>(c.bytes))
      name += c.ascii ? "a" : wide;
    while (name.size() < static_cast<size_t>(c.bytes)) name += "b";
    MakeFileWithText(leaf + "/" + name, "x");
  }
  MakeDir(dir / "run");
  std::vector<std::string> args = {dir / "src", dir / "out", "/SBD100"};
  if (c.graft) args.push_back("/G");
  RunResult r = RunProgram(args, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const auto [records, files] = RecordsAndFiles(ReadFile(dir / "run/logfile.txt"));
  ASSERT_GE(records, 0);
  int64_t image = 0;
  int64_t fixed = 0;
  if (c.graft) {
    const std::map<int, std::string> commands = ImageCommands(r.Out);
    ASSERT_EQ(commands.size(), 1u) << r.Out;
    image = ImageSectors(commands.at(1), dir / "run");
    fixed = 170;
  } else {
    ASSERT_EQ(Shell("sh VeltrixCopy.sh >/dev/null", dir / "run").ExitCode, 0);
    image = std::atoll(Shell("genisoimage -quiet -J -udf -allow-limited-size -print-size '" +
                                 dir / "out" + "' 2>/dev/null",
                             dir / "run")
                           .Out.c_str());
    fixed = 412;
  }
  ASSERT_GT(image, 0);
  const int64_t counted = fixed + records + files;
  EXPECT_GE(counted, image) << "records " << records << ", files " << files;
  // Within a sector for every forty entries of the image's size.
  EXPECT_LE(counted - image, 16 + image / 40) << "records " << records << ", files " << files;
}

INSTANTIATE_TEST_SUITE_P(
    NamesOfEveryLength, RecordCostTest,
    ::testing::Values(NameCost{1, true, 0, true}, NameCost{12, true, 1, true},
                      NameCost{40, true, 3, true}, NameCost{64, false, 2, true},
                      NameCost{100, true, 7, true}, NameCost{150, false, 1, true},
                      NameCost{103, true, 2, true}, NameCost{255, false, 0, true},
                      NameCost{1, true, 0, false}, NameCost{12, true, 1, false},
                      NameCost{40, false, 3, false}, NameCost{100, true, 2, false},
                      NameCost{200, false, 1, false}, NameCost{180, true, 0, false},
                      NameCost{255, false, 1, false}),
    [](const auto& info) {
      const NameCost& c = info.param;
      return std::to_string(c.bytes) + "_bytes_" + (c.ascii ? "ascii" : "wide") + "_depth" +
             std::to_string(c.depth) + (c.graft ? "_graft" : "_copy");
    });

}  // namespace
}  // namespace veltrix::testing
