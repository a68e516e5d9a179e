// Checking a medium: /V reads the medium's script, finds every file it copies at its destination,
// and compares the bytes with the source's.
#include <gtest/gtest.h>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "records/medium_record_text.h"
#include "support/fault_platform.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

class VerifyTest : public ::testing::Test {
 protected:
  // Two media of 1 MB: a.txt, b.bin and sub/c.txt on the first, big on the second.
  void SetUp() override {
    MakeDir(dir_ / "src/sub");
    MakeDir(dir_ / "run");
    MakeFileWithText(dir_ / "src/a.txt", "alpha");
    SetFileTime(dir_ / "src/a.txt", "2007-03-05 10:00:00");
    MakeFileWithText(dir_ / "src/b.bin", std::string(3 * 1024 * 1024 / 4, 'b'));
    SetFileTime(dir_ / "src/b.bin", "2007-03-04 10:00:00");
    MakeFileWithText(dir_ / "src/sub/c.txt", "gamma");
    SetFileTime(dir_ / "src/sub/c.txt", "2007-03-03 10:00:00");
    MakeFileWithText(dir_ / "src/big", std::string(900 * 1024, 'B'));
    SetFileTime(dir_ / "src/big", "2007-03-01 10:00:00");
    RunResult plan =
        RunProgram({WinPath(dir_ / "src"), WinPath(dir_ / "out"), "/S1", "/N2"}, dir_ / "run");
    ASSERT_EQ(plan.ExitCode, 0) << plan.Out << plan.Err;
    ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
    copied_ = dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC");
  }
  RunResult Verify(const std::vector<std::string>& args) { return RunProgram(args, dir_ / "run"); }
  std::string Report() { return ReadFile(dir_ / "run/verifyfile.txt"); }
  std::string S() { return Upper(WinPath(dir_ / "src")); }
  // Where the script puts the source's files.
  std::string D() { return WinPath(dir_ / "out") + "\\" + S().substr(3); }

  TempDir dir_;
  std::string copied_;
};

TEST_F(VerifyTest, AWholeCopyIsEqualAndEachFaultHasItsLine) {
  RunResult whole = Verify({"/V"});
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out << whole.Err;
  EXPECT_NE(whole.Out.find("Verified 3 files, 772K: 3 equal, 0 missing, 0 different, 0 "
                           "unreadable\r\n"),
            std::string::npos)
      << whole.Out;
  EXPECT_EQ(Report(), "");

  // One byte changed, with the same size and time; one file gone; one cut short; one extra.
  std::string b = ReadFile(copied_ + "/b.bin");
  b[700000] = 'x';
  MakeFileWithText(copied_ + "/b.bin", b);
  SetFileTime(copied_ + "/b.bin", "2007-03-04 10:00:00");
  fs::remove(copied_ + "/a.txt");
  MakeFileWithText(copied_ + "/sub/c.txt", "gam");
  MakeFileWithText(copied_ + "/sub/stray.txt", "?");
  MakeDir(copied_ + "/new/deeper");
  MakeFileWithText(copied_ + "/new/deeper/stray", "?");
  RunResult faulty = Verify({"/V1"});
  EXPECT_EQ(faulty.ExitCode, 1);
  EXPECT_NE(faulty.Out.find("Verified 3 files, 772K: 0 equal, 1 missing, 2 different, 0 "
                            "unreadable; 2 extra\r\nSee verifyfile.txt for each file.\r\n"),
            std::string::npos)
      << faulty.Out;
  EXPECT_EQ(CrLfLines(Report()),
            (std::vector<std::string>{
                "Missing: \"" + D() + "\\a.txt\" from \"" + S() + "\\a.txt\"",
                "Different at byte 700000: \"" + D() + "\\b.bin\" from \"" + S() + "\\b.bin\"",
                "Size differs (3 bytes, the source 5): \"" + D() + "\\sub\\c.txt\" from \"" + S() +
                    "\\sub\\c.txt\"",
                "Extra: \"" + D() + "\\new\\deeper\\stray\"",
                "Extra: \"" + D() + "\\sub\\stray.txt\"",
            }));

  // A directory where a file should be.
  fs::remove(copied_ + "/sub/c.txt");
  MakeDir(copied_ + "/sub/c.txt");
  EXPECT_EQ(Verify({"/V"}).ExitCode, 1);
  EXPECT_NE(Report().find("Destination unreadable (Is a directory): \"" + D() + "\\sub\\c.txt\""),
            std::string::npos)
      << Report();
}

// More directories than a check keeps open, visited in turn twice: the newest files of every
// directory first, then the older ones. A fault in a directory met again after the others is
// found in that directory, not in the one last opened.
TEST(VerifyManyDirectoriesTest, EachFileIsFoundInItsOwnDirectoryAfterOthersWereOpened) {
  TempDir dir;
  MakeDir(dir / "run");
  constexpr int kDirs = 300;
  auto name = [](int d) {
    std::string n = std::to_string(d);
    return "d" + std::string(3 - n.size(), '0') + n;
  };
  auto at = [](int minutes) {
    const int h = 10 + minutes / 60;
    const int m = minutes % 60;
    return "2007-03-05 " + std::to_string(h) + ":" + (m < 10 ? "0" : "") + std::to_string(m) +
           ":00";
  };
  for (int d = 0; d < kDirs; ++d) {
    MakeDir(dir / ("src/" + name(d)));
    MakeFileWithText(dir / ("src/" + name(d) + "/x"), "x of " + name(d));
    SetFileTime(dir / ("src/" + name(d) + "/x"), at(d));
    MakeFileWithText(dir / ("src/" + name(d) + "/y"), "y of " + name(d));
    SetFileTime(dir / ("src/" + name(d) + "/y"), at(kDirs + d));
  }
  RunResult plan = RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run");
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out << plan.Err;
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult whole = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out;
  EXPECT_NE(whole.Out.find("600 equal, 0 missing, 0 different"), std::string::npos) << whole.Out;
  // The files are compared a batch at a time, on two threads; the record left at the root keeps
  // them in the plan's order all the same, each with the digest of its own bytes.
  auto record = [](const std::string& path) {
    TMediumRecord read;
    std::string why;
    EXPECT_EQ(ParseMediumRecord(ReadFile(path), read, why), TMediumRecordRead::kRead) << why;
    return read;
  };
  const TMediumRecord planned = record(dir / "run/VeltrixMedium.txt");
  const TMediumRecord left = record(dir / "out/VeltrixMedium.txt");
  ASSERT_EQ(left.Files.size(), 600u);
  ASSERT_EQ(planned.Files.size(), 600u);
  for (size_t i = 0; i < left.Files.size(); ++i) {
    const TFileRecord& file = left.Files[i];
    EXPECT_EQ(file.Relative, planned.Files[i].Relative) << i;
    std::string path = file.Relative;
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_TRUE(file.Digested && file.Digest == DigestOf(ReadFile(dir / ("out/" + path))))
        << file.Relative;
  }

  const std::string copied = dir / ("out/" + Upper(dir.Path().substr(1)) + "/SRC");
  MakeFileWithText(copied + "/d000/x", "X of d000");
  MakeFileWithText(copied + "/d299/y", "Y of d299");
  fs::remove(copied + "/d150/x");
  RunResult faulty = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(faulty.ExitCode, 1);
  EXPECT_NE(faulty.Out.find("597 equal, 1 missing, 2 different"), std::string::npos) << faulty.Out;
  const std::string report = ReadFile(dir / "run/verifyfile.txt");
  for (const std::string& line : {std::string("Different at byte 0: \"") + WinPath(dir / "out"),
                                  std::string("\\d000\\x\" from"), std::string("\\d299\\y\" from"),
                                  std::string("Missing: \""), std::string("\\d150\\x\" from")}) {
    EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
  }
  // In the plan's order, newest first, whichever batch and thread found each.
  const std::vector<std::string> lines = CrLfLines(report);
  ASSERT_EQ(lines.size(), 3u) << report;
  EXPECT_NE(lines[0].find("\\d299\\y\" from"), std::string::npos) << report;
  EXPECT_NE(lines[1].find("\\d150\\x\" from"), std::string::npos) << report;
  EXPECT_NE(lines[2].find("\\d000\\x\" from"), std::string::npos) << report;
}

TEST_F(VerifyTest, AnotherRootAndTheSecondMediumOnItsOwn) {
  // The first medium's copy, as the disc or the stick shows it elsewhere; the second medium's
  // copy where its script puts it.
  fs::rename(dir_ / "out", dir_ / "disc");
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy2.sh"}, dir_ / "run", {}).ExitCode, 0);
  RunResult elsewhere = Verify({"/V", WinPath(dir_ / "disc")});
  EXPECT_EQ(elsewhere.ExitCode, 0) << elsewhere.Out;
  EXPECT_EQ(Report(), "");
  RunResult second = Verify({"/V2"});
  EXPECT_EQ(second.ExitCode, 0) << second.Out;
  EXPECT_NE(second.Out.find("Verified 1 files, 900K: 1 equal"), std::string::npos) << second.Out;
  // Each root was left with its medium's record by the check that found it whole: the first
  // medium's is no copy of the second, and the second's none of the first.
  RunResult firstWhereItIsNot = Verify({"/V1"});
  EXPECT_EQ(firstWhereItIsNot.ExitCode, 1);
  EXPECT_NE(
      firstWhereItIsNot.Out.find("Error: \"" + WinPath(dir_ / "out") + "\": this is medium 2, "),
      std::string::npos)
      << firstWhereItIsNot.Out;
  EXPECT_NE(firstWhereItIsNot.Out.find("; /V2 checks it.\r\n"), std::string::npos)
      << firstWhereItIsNot.Out;
  EXPECT_FALSE(Exists(dir_ / "run/verifyfile.txt"));
  RunResult secondElsewhere = Verify({"/V2", dir_ / "disc"});  // a Linux path is a root too
  EXPECT_EQ(secondElsewhere.ExitCode, 1);
  EXPECT_NE(secondElsewhere.Out.find("this is medium 1, "), std::string::npos)
      << secondElsewhere.Out;
}

TEST_F(VerifyTest, HostileMediaAreNeverCalledGood) {
  const std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  const std::string sizeReport = ReadFile(dir_ / "run/sizefile.txt");
  const std::string record = ReadFile(dir_ / "run/VeltrixMedium.txt");
  const std::string src = dir_ / "src";
  RootDirectory mounted("vroot");
  struct Case {
    const char* name;
    std::function<void()> mutate;
    std::vector<std::string> args;
    std::string expected;  // the verifyfile.txt line, or with "Error: " the console's refusal
  } cases[] = {
      {"a file replaced by a link to its source",
       [&] {
         fs::remove(copied_ + "/a.txt");
         fs::create_symlink(src + "/a.txt", copied_ + "/a.txt");
       },
       {"/V"},
       "Not a copy (a link): \"" + D() + "\\a.txt\" from \"" + S() + "\\a.txt\""},
      {"a directory replaced by a link to the source's",
       [&] {
         fs::remove_all(copied_ + "/sub");
         fs::create_directory_symlink(src + "/sub", copied_ + "/sub");
       },
       {"/V"},
       "Not a copy (a link): \"" + D() + "\\sub\\c.txt\" from \"" + S() + "\\sub\\c.txt\""},
      {"a FIFO in place of a file, which must not hold the check up",
       [&] {
         fs::remove(copied_ + "/a.txt");
         ASSERT_EQ(mkfifo((copied_ + "/a.txt").c_str(), 0644), 0);
       },
       {"/V"},
       "Not a regular file: \"" + D() + "\\a.txt\" from \"" + S() + "\\a.txt\""},
      {"a link to /dev/zero, which would read forever",
       [&] {
         fs::remove(copied_ + "/b.bin");
         fs::create_symlink("/dev/zero", copied_ + "/b.bin");
       },
       {"/V"},
       "Not a copy (a link): \"" + D() + "\\b.bin\" from \"" + S() + "\\b.bin\""},
      {"a later file that is its source",
       [&] {
         fs::remove(copied_ + "/b.bin");
         fs::create_hard_link(src + "/b.bin", copied_ + "/b.bin");
       },
       {"/V"},
       "Not a copy (the source itself): \"" + D() + "\\b.bin\" from \"" + S() + "\\b.bin\""},
      {"a root under which the first file is its source",
       [&] {
         fs::remove(copied_ + "/a.txt");
         fs::create_hard_link(src + "/a.txt", copied_ + "/a.txt");
       },
       {"/V"},
       "Error: The copy of \"" + S() + "\\a.txt\" below \"" + WinPath(dir_ / "out") +
           "\" is that file itself, reached through the root (give the root of the copy: the disc, "
           "the stick), a link or a mount of the file system."},
      {"a file there only in another letter case",
       [&] { fs::rename(copied_ + "/a.txt", copied_ + "/A.TXT"); },
       {"/V"},
       "Missing, found only as \"A.TXT\": \"" + D() + "\\a.txt\" from \"" + S() + "\\a.txt\""},
      {"a directory there only in another letter case",
       [&] { fs::rename(copied_ + "/sub", copied_ + "/SUB"); },
       {"/V"},
       "Missing, found only as \"SUB\": \"" + D() + "\\sub\\c.txt\" from \"" + S() +
           "\\sub\\c.txt\""},
      {"a script cut at a line end",
       [&] {
         MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script.substr(0, script.rfind("copy ")));
       },
       {"/V"},
       "Error: VeltrixCopy.cmd does not copy what the plan put on medium 1 (VeltrixMedium.txt): "
       "it copies 2 files, and the plan put 3 there, \"" +
           S() + "\\sub\\c.txt\" not among them; a script cut short or changed is not verified."},
      {"a script cut in a line",
       [&] { MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script.substr(0, script.size() - 9)); },
       {"/V"},
       "Error: VeltrixCopy.cmd is not a script VeltrixDate wrote, or is cut short: line " +
           std::to_string(CountOf(script, "\r\n")) + " is none of its lines."},
      {"a line cut from the script and from the size report of a plan without its record",
       [&] {
         fs::remove(dir_ / "run/VeltrixMedium.txt");
         MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script.substr(0, script.rfind("copy ")));
         std::string report = ReadFile(dir_ / "run/sizefile.txt");
         size_t line = report.find(" " + S() + "\\sub\\c.txt\r\n");
         report.erase(report.rfind("\r\n", line) + 2,
                      report.find("\r\n", line) - report.rfind("\r\n", line));
         MakeFileWithText(dir_ / "run/sizefile.txt", report);
       },
       {"/V"},
       "Error: sizefile.txt does not hold what logfile.txt says the plan put on medium 1: 385 "
       "blocks, the log 386 blocks."},
      {"a directory beside the source that is its name in other letters",
       [&] { fs::copy(dir_ / "src", dir_ / "SRC", fs::copy_options::recursive); },
       {"/V"},
       "Error: The source names more than one directory when letter case is ignored, and a check "
       "could read another than the run did: \"" +
           WinPath(dir_ / "SRC") + "\" \"" + WinPath(dir_ / "src") + "\"."},
      {"a root that is a file",
       [&] {},
       {"/V", WinPath(dir_ / "src/a.txt")},
       "Error: The root \"" + WinPath(dir_ / "src/a.txt") +
           "\" is no directory, nor a disc image or drive VeltrixDate reads: it is a file that "
           "holds no ISO 9660 file system."},
      {"a script whose copy line was changed",
       [&] {
         std::string changed = script;
         size_t at = changed.find("\\a.txt\"");
         changed.replace(at, 7, "\\big\"");
         MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", changed);
       },
       {"/V"},
       "Error: VeltrixCopy.cmd does not copy what the plan put on medium 1 (VeltrixMedium.txt): "
       "line " +
           std::to_string(CountOf(script.substr(0, script.find("\\a.txt\"")), "\r\n") + 1) +
           " copies \"" + S() + "\\big\", a file the plan does not hold."},
      {"a root of one name at the file system's root, given as a Linux path",
       [&] {
         fs::copy(dir_ / "out", mounted.Path(), fs::copy_options::recursive);
         fs::remove_all(dir_ / "out");
         // What only the root holds shows it is read there, not at the script's destination.
         MakeFileWithText(mounted.Path() + "/stray", "?");
       },
       {"/V", mounted.Path()},
       "Extra: \"" + WinPath(mounted.Path()) + "\\stray\""},
      {"a root that does not exist, given as a Linux path",
       [&] {},
       {"/V", mounted.Path() + "-gone"},
       "Error: \"" + mounted.Path() +
           "-gone\" is read as a switch, one /V cannot use; typed as a "
           "path it is \"" +
           mounted.Path() + "-gone/\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy, the script and its record as the run wrote them.
    fs::remove_all(dir_ / "out");
    fs::remove_all(dir_ / "SRC");
    MakeFileWithText(dir_ / "run/sizefile.txt", sizeReport);
    MakeFileWithText(dir_ / "run/VeltrixMedium.txt", record);
    fs::remove_all(mounted.Path());
    MakeDir(mounted.Path());
    fs::remove(dir_ / "run/verifyfile.txt");
    MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script);
    ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
    c.mutate();
    RunResult r = Verify(c.args);
    if (c.expected.rfind("Error: ", 0) == 0) {
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Out, c.expected + "\r\n");
      EXPECT_FALSE(Exists(dir_ / "run/verifyfile.txt")) << "a refusal leaves no report";
    } else if (c.expected.rfind("Extra: ", 0) == 0) {
      EXPECT_EQ(r.ExitCode, 0) << r.Out;
      EXPECT_EQ(Report(), c.expected + "\r\n");
    } else {
      EXPECT_EQ(r.ExitCode, 1) << r.Out;
      EXPECT_EQ(CrLfLines(Report()).at(0), c.expected) << Report();
    }
  }
}

TEST(VerifyRoots, ARootThatIsTheSourcesOwnRootIsRefused) {
  // The source D:\PHOTOS checked with /V D:\ finds each copy on the source itself: here the
  // source's name is in capitals, as the script writes it, so that Z:\ lands on it exactly.
  RootDirectory root("VSRC");
  MakeDir(root.Path() + "/SRC");
  MakeDir(root.Path() + "/run");
  MakeFileWithText(root.Path() + "/SRC/a.txt", "alpha");
  ASSERT_EQ(RunProgram({root.Path() + "/SRC", root.Path() + "/out"}, root.Path() + "/run").ExitCode,
            0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, root.Path() + "/run", {}).ExitCode, 0);
  ASSERT_EQ(RunProgram({"/V"}, root.Path() + "/run").ExitCode, 0);
  RunResult onSource = RunProgram({"/V", "Z:\\"}, root.Path() + "/run");
  EXPECT_EQ(onSource.ExitCode, 1);
  EXPECT_EQ(onSource.Out,
            "Error: The copy of \"" + WinPath(root.Path()) +
                "\\SRC\\a.txt\" below \"Z:\\\" is that file itself, reached through "
                "the root (give the root of the copy: the disc, the stick), a link or "
                "a mount of the file system.\r\n");
}

TEST(VerifyWildcards, EachWildcardStandsForTheOneFileThePlanTook) {
  // a’.txt and b’.txt: the code page lacks the quote, so the script reaches each through a
  // wildcard (a?.txt, b?.txt); c.txt is copied by name.
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  const std::string quote = "\xe2\x80\x99";
  MakeFileWithText(dir / ("src/a" + quote + ".txt"), "alpha");
  MakeFileWithText(dir / ("src/b" + quote + ".txt"), "beta");
  MakeFileWithText(dir / "src/c.txt", "gamma");
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  const std::string script = ReadFile(dir / "run/VeltrixCopy.cmd");
  ASSERT_NE(script.find("\\a?.txt\""), std::string::npos) << script;
  ASSERT_EQ(RunProgram({"/V"}, dir / "run").ExitCode, 0);
  const std::string source = Upper(WinPath(dir / "src"));
  auto lineOf = [&](const std::string& text) {
    return CountOf(script.substr(0, script.find(text)), "\r\n") + 1;
  };
  // Of two lines that copy one file, the later is named.
  auto later = [&](const std::string& a, const std::string& b) {
    return std::to_string(std::max(lineOf(a), lineOf(b)));
  };
  struct Case {
    const char* what;
    std::string from, to;  // the script's text changed
    std::string expected;
  } cases[] = {
      {"a wildcard changed to stand for a file another wildcard copies", "\\b?.txt\"", "\\a?.txt\"",
       "Error: VeltrixCopy.cmd does not copy what the plan put on medium 1 (VeltrixMedium.txt): "
       "line " +
           later("\\b?.txt\"", "\\a?.txt\"") + " copies \"" + source + "\\a" + quote +
           ".txt\", which another line copies too.\r\n"},
      {"a wildcard changed to stand for a file a line copies by name", "\\b?.txt\"", "\\c.tx?\"",
       "Error: VeltrixCopy.cmd does not copy what the plan put on medium 1 (VeltrixMedium.txt): "
       "line " +
           later("\\b?.txt\"", "\\c.txt\"") + " copies \"" + source +
           "\\c.txt\", which another line copies too.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = script;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    MakeFileWithText(dir / "run/VeltrixCopy.cmd", changed);
    RunResult r = RunProgram({"/V"}, dir / "run");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, c.expected);
  }
  // A file the plan never saw, which the unchanged wildcard matches too, is named.
  MakeFileWithText(dir / "run/VeltrixCopy.cmd", script);
  MakeFileWithText(dir / "src/a\xe2\x80\x9d.txt", "intruder");
  RunResult intruder = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(intruder.ExitCode, 1);
  EXPECT_NE(intruder.Out.find("3 equal, 0 missing, 0 different, 0 unreadable; 1 not in the plan"),
            std::string::npos)
      << intruder.Out;
  EXPECT_EQ(ReadFile(dir / "run/verifyfile.txt"),
            "Not in the plan (the wildcard of line " + std::to_string(lineOf("\\a?.txt\"")) +
                " matches it too): \"" + source + "\\a\xe2\x80\x9d.txt\"\r\n");
}

TEST(VerifyShortReads, ReadsThatGiveLessThanAskedAreReadOn) {
  // A file system may give less than asked anywhere in a file: a read of nothing is its end.
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  std::string large(5 * 1024 * 1024 / 2, 'l');
  for (size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>('a' + i % 26);
  MakeFileWithText(dir / "src/large", large);
  SetFileTime(dir / "src/large", "2007-03-05 10:00:00");
  MakeFileWithText(dir / "src/exact", std::string(1024 * 1024, 'e'));
  SetFileTime(dir / "src/exact", "2007-03-04 10:00:00");
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  const std::string source = Upper(WinPath(dir / "src"));
  const std::string copy = WinPath(dir / "out") + "\\" + source.substr(3);
  const std::string copied = dir / ("out/" + Upper(dir.Path().substr(1)) + "/SRC");
  auto verify = [&](std::string expected) {
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V"});
    for (const char* name : {"\\large", "\\exact"}) {
      platform.ShortReads(source + name, 1000);
      platform.ShortReads(copy + name, 4096);
    }
    EXPECT_EXIT(RunInThisProcess(platform, dir / "run", dir / "console.txt"),
                ::testing::ExitedWithCode(expected.empty() ? 0 : 1), "");
    EXPECT_EQ(ReadFile(dir / "run/verifyfile.txt"), expected);
  };
  verify("");
  EXPECT_NE(ReadFile(dir / "console.txt").find("2 equal"), std::string::npos);
  large[1536 * 1024 + 7] = '!';
  MakeFileWithText(copied + "/large", large);
  verify("Different at byte 1572871: \"" + copy + "\\large\" from \"" + source + "\\large\"\r\n");
  MakeFileWithText(copied + "/exact", std::string(1024 * 1024 + 1, 'e'));
  verify("Different at byte 1572871: \"" + copy + "\\large\" from \"" + source +
         "\\large\"\r\nSize differs (1048577 bytes, the source 1048576): \"" + copy +
         "\\exact\" from \"" + source + "\\exact\"\r\n");
}

TEST_F(VerifyTest, ACopyShownByAMountOfItsSourceIsNoCopy) {
  const std::string src = dir_ / "src";
  const std::string layers = dir_ / "layers";
  // Mounts need the right to make them (root, or a namespace of one's own): tried once.
  MakeDir(layers + "/tmpfs");
  {
    Mounted probe({"-t", "tmpfs", "tmpfs", layers + "/tmpfs"});
    if (!probe.Made()) GTEST_SKIP() << "mounting is not permitted here";
  }
  // own: the upper and work directories' suffix, so that two overlays may stand at once.
  auto overlay = [&](const std::string& lower, const std::string& at, const std::string& own = "") {
    const std::string upper = layers + "/upper" + own;
    const std::string work = layers + "/work" + own;
    fs::remove_all(upper);
    fs::remove_all(work);
    MakeDir(upper);
    MakeDir(work);
    return std::vector<std::string>{"-t",
                                    "overlay",
                                    "overlay",
                                    "-o",
                                    "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work,
                                    at};
  };
  const std::string sub = copied_ + "/sub";
  const std::string cLine = "\"" + D() + "\\sub\\c.txt\" from \"" + S() + "\\sub\\c.txt\"";
  // A real copy of the copy's sub directory, the same times, other inodes: as cp -a makes it.
  MakeDir(layers + "/realsub");
  fs::copy_file(sub + "/c.txt", layers + "/realsub/c.txt");
  SetFileTime(layers + "/realsub/c.txt", "2007-03-03 10:00:00");
  struct Case {
    const char* name;
    std::function<std::vector<std::string>()> mount;
    std::string expected;  // the verifyfile.txt line or the console's refusal; empty: all equal
    bool empty = false;    // the mount starts empty: the copy is put in it as cp -a makes it
    // A mount made first, which the one above is made of.
    std::function<std::vector<std::string>()> under = nullptr;
  } cases[] = {
      {"the source's sub directory bound over the copy's",
       [&] {
         return std::vector<std::string>{"--bind", src + "/sub", sub};
       },
       "Not a copy (the source itself): " + cLine},
      {"an overlay of the source's sub directory over the copy's",
       [&] { return overlay(src + "/sub", sub); },
       "Not a copy (the source itself, shown by an overlay mount): " + cLine},
      {"an overlay of the whole source over the copy: the first file is its source",
       [&] { return overlay(src, copied_); },
       "Error: The copy of \"" + S() + "\\a.txt\" below \"" + WinPath(dir_ / "out") +
           "\" is that file itself, reached through the root (give the root of the copy: the disc, "
           "the stick), a link or a mount of the file system."},
      {"the source's sub directory an overlay of the copy's",
       [&] { return overlay(sub, src + "/sub"); },
       "Not a copy (the source itself, shown by an overlay mount): " + cLine},
      {"an overlay of an overlay of the source's sub directory over the copy's",
       [&] { return overlay(layers + "/inner", sub); },
       "Not a copy (the source itself, shown by an overlay mount): " + cLine, false,
       [&] {
         MakeDir(layers + "/inner");
         return overlay(src + "/sub", layers + "/inner", "-inner");
       }},
      {"an overlay of a real copy", [&] { return overlay(layers + "/realsub", sub); }, ""},
      {"a real copy on another file system",
       [&] {
         return std::vector<std::string>{"-t", "tmpfs", "tmpfs", sub};
       },
       "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Mounted> under;
    if (c.under) {
      under.emplace(c.under());
      ASSERT_TRUE(under->Made());
    }
    Mounted mount(c.mount());
    ASSERT_TRUE(mount.Made());
    if (c.empty) {
      fs::copy_file(layers + "/realsub/c.txt", sub + "/c.txt");
      SetFileTime(sub + "/c.txt", "2007-03-03 10:00:00");
    }
    RunResult r = Verify({"/V"});
    if (c.expected.empty()) {
      EXPECT_EQ(r.ExitCode, 0) << r.Out;
      EXPECT_EQ(Report(), "");
    } else if (c.expected.starts_with("Error: ")) {
      EXPECT_EQ(r.ExitCode, 1);
      EXPECT_EQ(r.Out, c.expected + "\r\n");
    } else {
      EXPECT_EQ(r.ExitCode, 1) << r.Out;
      EXPECT_EQ(Report(), c.expected + "\r\n");
    }
  }
}

TEST_F(VerifyTest, AFailedReadIsReportedNotACrash) {
  for (bool sourceSide : {false, true}) {
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V"});
    std::string file = (sourceSide ? S() : D()) + "\\b.bin";
    platform.FailFrom(FaultPoint::kRead, file, 1);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Report().find(sourceSide ? "Source missing or unreadable (injected failure): \""
                                       : "Destination unreadable (injected failure): \""),
              std::string::npos)
        << Report();
    EXPECT_NE(ReadFile(dir_ / "console.txt").find("2 equal, 0 missing, 0 different, 1 unreadable"),
              std::string::npos);
  }
}

TEST_F(VerifyTest, WhatCannotBeVerifiedIsRefusedInOneLine) {
  MakeDir(dir_ / "empty");
  RunResult none = RunProgram({"/V"}, dir_ / "empty");
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_EQ(none.Out,
            "Error: VeltrixCopy.cmd is not here: run VeltrixDate /V in the directory where the run "
            "left its files.\r\n");
  MakeFileWithText(dir_ / "empty/VeltrixCopy.cmd", "MD  \"E:\\OUT\"\r\n@echo off\r\n");
  RunResult foreign = RunProgram({"/V"}, dir_ / "empty");
  EXPECT_EQ(foreign.ExitCode, 1);
  EXPECT_EQ(foreign.Out,
            "Error: VeltrixCopy.cmd is not a script VeltrixDate wrote, or is cut short: line 2 is "
            "none of its lines.\r\n");
  RunResult noRoot = Verify({"/V", WinPath(dir_ / "no-such-disc")});
  EXPECT_EQ(noRoot.ExitCode, 1);
  EXPECT_EQ(noRoot.Out, "Error: The root \"" + WinPath(dir_ / "no-such-disc") +
                            "\" is no directory that exists.\r\n");
  RunResult badMedium = Verify({"/V100"});
  EXPECT_EQ(badMedium.ExitCode, 1);
  EXPECT_EQ(badMedium.Out,
            "Error: /V100 names no medium: /V or /V1 is the first, /V2 to /V99 the others.\r\n");
  EXPECT_EQ(Verify({"/V3"}).ExitCode, 1);  // a medium the run did not make
}

TEST_F(VerifyTest, EachFileReadBackThatNoRunWroteIsRefusedInOneLine) {
  const std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  const std::string sizeReport = ReadFile(dir_ / "run/sizefile.txt");
  const std::string log = ReadFile(dir_ / "run/logfile.txt");
  // The plan's record: medium 1's, medium 2's, and one of another run's plan, whole.
  const std::string record = ReadFile(dir_ / "run/VeltrixMedium.txt");
  const std::string recordLines = std::to_string(CountOf(record, "\n"));
  std::string changed = record;
  changed[changed.find("a.txt\n") + 4] = 'x';  // one byte of a file's source
  TMediumRecord other;
  std::string why;
  ASSERT_EQ(ParseMediumRecord(record, other, why), TMediumRecordRead::kRead) << why;
  const std::string planned = other.Destination;
  other.Destination = "E:\\ELSEWHERE";
  const std::string damaged =
      "Error: VeltrixMedium.txt, the plan's record of the medium, is "
      "damaged: line " +
      recordLines;
  const std::string logLines = std::to_string(CountOf(log, "\r\n") + 1);
  const std::string reportLines = std::to_string(CountOf(sizeReport, "\r\n") + 1);
  const std::string totals = "  Total Blocks: 5   Total Kbytes: 10K  Available Kbytes: 0K\r\n";
  // A block nested deeper than any path the command interpreter can name: the line of its 131st
  // level is refused before the check walks them.
  std::string deep = "pushd \"C:\\\" && (\r\n";
  for (int level = 0; level < 20000; ++level) deep += "for /d %%A in (x) do (\r\n";
  deep += "copy \"%%A\\x\"    \"E:\\OUT\\%%A\\\"\r\n";
  for (int level = 0; level < 20000; ++level) deep += ")\r\n";
  deep += "popd\r\n)\r\n";
  const std::string logIsNot = "Error: logfile.txt is not a log VeltrixDate wrote: line ";
  const std::string reportIsNot =
      "Error: sizefile.txt is not a size report VeltrixDate wrote: line ";
  struct Case {
    const char* name;
    const char* file;
    std::string content;
    std::string expected;
  } cases[] = {
      {"a log line over 256 KiB", "logfile.txt", log + std::string(256 * 1024 + 1, 'x'),
       logIsNot + logLines + " is longer than any it writes."},
      {"a log's medium 2147483648", "logfile.txt", log + "Medium 2147483648: Files: 1" + totals,
       logIsNot + logLines + " gives a medium's totals with a number no run writes."},
      {"a log's medium below zero", "logfile.txt", log + "Medium -1: Files: 1" + totals,
       logIsNot + logLines + " gives a medium's totals with a number no run writes."},
      {"a log's files below zero", "logfile.txt", log + "Medium 2: Files: -1" + totals,
       logIsNot + logLines + " gives a medium's totals with a number no run writes."},
      {"a log's blocks past INT64_MAX", "logfile.txt",
       log + "Medium 2: Files: 1  Total Blocks: 9223372036854775808   Total Kbytes: 0K\r\n",
       logIsNot + logLines + " gives a medium's totals with a number no run writes."},
      {"a log's medium past the last a run makes", "logfile.txt",
       log + "Medium 100: Files: 1" + totals,
       logIsNot + logLines + " gives the totals of medium 100, and a run makes at most 99."},
      {"a log its run left before the totals (a failure, a stop)", "logfile.txt",
       log.substr(0, log.find("\r\n", log.rfind("adding:")) + 2),
       "Error: logfile.txt does not end with the totals of medium 1: the run that planned it did "
       "not end whole, so its plan is not known; plan again."},
      {"a log of another format", "logfile.txt",
       std::string("\x7f"
                   "ELF\x02\x01\x01\0\0\r\n",
                   11),
       logIsNot + "1 is not the scan's first."},
      {"a size report line over 128 KiB", "sizefile.txt",
       sizeReport + "           2,048 " + std::string(128 * 1024, 'x') + "\r\n",
       reportIsNot + reportLines + " is none of its lines."},
      {"a size past INT64_MAX", "sizefile.txt", sizeReport + "9,223,372,036,854,777,856 C:\\x\r\n",
       reportIsNot + reportLines + " is none of its lines."},
      {"a size below zero", "sizefile.txt", sizeReport + "          -2,048 C:\\x\r\n",
       reportIsNot + reportLines + " is none of its lines."},
      {"a size that brings the total past INT64_MAX", "sizefile.txt",
       sizeReport + "9,223,372,036,854,773,760 C:\\x\r\n",
       reportIsNot + reportLines + " is none of its lines."},
      {"a size of no whole blocks", "sizefile.txt", sizeReport + "           1,000 C:\\x\r\n",
       reportIsNot + reportLines + " is none of its lines."},
      {"a record with one byte changed", "VeltrixMedium.txt", changed,
       damaged + " does not match the lines before it: the record was changed or cut; plan again."},
      {"a record cut short", "VeltrixMedium.txt", record.substr(0, record.size() - 10),
       damaged + " is cut short; plan again."},
      {"a record of another format", "VeltrixMedium.txt", "VeltrixCopy\n",
       "Error: VeltrixMedium.txt is not a medium's record VeltrixDate wrote; plan again."},
      {"medium 2's record in medium 1's place", "VeltrixMedium.txt",
       ReadFile(dir_ / "run/VeltrixMedium2.txt"),
       "Error: VeltrixMedium.txt is the record of medium 2, not of medium 1; plan again."},
      {"the record of another run's plan", "VeltrixMedium.txt", MediumRecordText(other),
       "Error: VeltrixMedium.txt is the record of a plan into \"E:\\ELSEWHERE\", and "
       "VeltrixCopy.cmd copies into \"" +
           planned + "\": they are not of one run; plan again."},
      {"a script line over 16 KiB", "VeltrixCopy.cmd", script + std::string(16 * 1024 + 1, 'x'),
       "Error: VeltrixCopy.cmd is not a script VeltrixDate wrote: line " +
           std::to_string(CountOf(script, "\r\n") + 1) + " is longer than any it writes."},
      {"a script block nested 20,000 deep", "VeltrixCopy.cmd", deep,
       "Error: VeltrixCopy.cmd is not a script VeltrixDate wrote, or is cut short: line 132 is "
       "none of its lines."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script);
    MakeFileWithText(dir_ / "run/sizefile.txt", sizeReport);
    MakeFileWithText(dir_ / "run/logfile.txt", log);
    // The log's totals and the size report stand for the plan where it has no record: a plan
    // made before media had records.
    const std::string file = c.file;
    if (file == "logfile.txt" || file == "sizefile.txt") {
      fs::remove(dir_ / "run/VeltrixMedium.txt");
    } else {
      MakeFileWithText(dir_ / "run/VeltrixMedium.txt", record);
    }
    MakeFileWithText(dir_ / ("run/" + file), c.content);
    RunResult r = Verify({"/V"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, c.expected + "\r\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_FALSE(Exists(dir_ / "run/verifyfile.txt")) << "a refusal leaves no report";
  }
  // A link to a device that never ends is no file the run left: the check ends all the same, where
  // reading the script's bytes for the catalog's record of the plan once went on forever.
  for (const char* file :
       {"VeltrixCopy.cmd", "VeltrixMedium.txt", "sizefile.txt", "logfile.txt", "listfile.txt"}) {
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
      SCOPED_TRACE(std::string(file) + " -> " + device);
      MakeFileWithText(dir_ / "run/VeltrixMedium.txt", record);
      MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script);
      MakeFileWithText(dir_ / "run/sizefile.txt", sizeReport);
      MakeFileWithText(dir_ / "run/logfile.txt", log);
      const std::string kept = ReadFile(dir_ / ("run/" + std::string(file)));
      fs::remove(dir_ / ("run/" + std::string(file)));
      fs::create_symlink(device, dir_ / ("run/" + std::string(file)));
      RunResult r = Verify({"/V"});
      fs::remove(dir_ / ("run/" + std::string(file)));
      MakeFileWithText(dir_ / ("run/" + std::string(file)), kept);
      // The log, the list and the size report only add to what the script and the record tell.
      const bool needed =
          std::string(file) == "VeltrixCopy.cmd" || std::string(file) == "VeltrixMedium.txt";
      EXPECT_EQ(r.ExitCode, needed ? 1 : 0) << r.Out;
      if (needed) {
        EXPECT_EQ(r.Out.rfind("Error: " + std::string(file), 0), 0u) << r.Out;
        EXPECT_EQ(CountOf(r.Out, "\r\n"), 1u) << r.Out;
      }
    }
  }
  // The files as the run wrote them are verified still.
  MakeFileWithText(dir_ / "run/VeltrixMedium.txt", record);
  MakeFileWithText(dir_ / "run/VeltrixCopy.cmd", script);
  MakeFileWithText(dir_ / "run/sizefile.txt", sizeReport);
  MakeFileWithText(dir_ / "run/logfile.txt", log);
  EXPECT_EQ(Verify({"/V"}).ExitCode, 0);
}

TEST(VerifyByDesign, FilesTheScriptCannotCopyAreCountedFromTheLog) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  MakeFileWithText(dir / "src/kept.txt", "kept");
  MakeFileWithText(dir / "src/notes.", "the command interpreter drops the dot");
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult r = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Verified 1 files, 2K: 1 equal, 0 missing, 0 different, 0 unreadable; 1 "
                       "left out by design (\"Script cannot copy file\" in logfile.txt)\r\n"),
            std::string::npos)
      << r.Out;
}

TEST(VerifyByDesign, ANameThatBreaksALogLineGivesNoTotals) {
  // On Linux a name holds a line feed: its trace and its "Script cannot copy file" line then read
  // back as two, the second a medium's totals with a number no run writes, or with totals no
  // medium has. Only the log's closing lines are its totals.
  TempDir dir;
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  MakeFileWithText(dir / "src/kept.txt", "kept");
  const std::string totals = "  Total Blocks: 5   Total Kbytes: 10K  Available Kbytes: 0K";
  MakeFileWithText(dir / ("src/x\nMedium 2147483648: Files: 1" + totals), "?");
  MakeFileWithText(dir / ("src/y\nAlloc:0   max: 0" + totals + "\nMedium 2: Files: 7" + totals),
                   "?");
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_NE(ReadFile(dir / "run/logfile.txt").find("\nMedium 2147483648: "), std::string::npos);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult r = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(r.ExitCode, 0) << r.Out;
  EXPECT_NE(r.Out.find("Verified 1 files, 2K: 1 equal, 0 missing, 0 different, 0 unreadable; "),
            std::string::npos)
      << r.Out;
}

TEST(VerifyManyDirectoriesTest, AProcessAllowedFewDescriptorsChecksAsAnyOther) {
  // 256 directories whose files come in turn, newest first, so that each opener keeps as many
  // directories open as it may, on both sides and on both threads.
  TempDir dir;
  MakeDir(dir / "run");
  constexpr int kDirs = 256;
  constexpr int kFiles = 1024;
  for (int k = 0; k < kFiles; ++k) {
    const std::string file = "src/d" + std::to_string(k % kDirs) + "/f" + std::to_string(k);
    if (k < kDirs) MakeDir(dir / ("src/d" + std::to_string(k)));
    MakeFileWithText(dir / file, "file " + std::to_string(k));
    const int minute = k / 60;
    const int second = k % 60;
    SetFileTime(dir / file, "2007-03-05 10:" + std::string(minute < 10 ? "0" : "") +
                                std::to_string(minute) + ":" + (second < 10 ? "0" : "") +
                                std::to_string(second));
  }
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  // Fewer descriptors than the directories a check could keep open with no bound.
  RunResult few = RunExecutable({"/bin/sh", "-c", "ulimit -n 256 && exec \"$0\" /V", VELTRIX_EXE},
                                dir / "run", {"TZ=UTC", "LC_ALL=C"});
  EXPECT_EQ(few.ExitCode, 0) << few.Out << few.Err << ReadFile(dir / "run/verifyfile.txt");
  EXPECT_NE(few.Out.find("1,024 equal, 0 missing, 0 different, 0 unreadable"), std::string::npos)
      << few.Out;
}

TEST(VerifySignals, ASignalEndsAVerificationWithExitCodeOne) {
  TempDir dir;
  MakeWideTree(dir / "src", 300, 100);
  MakeDir(dir / "run");
  // Nothing copied: each file is missing, and each source is opened all the same.
  ASSERT_EQ(RunProgram({WinPath(dir / "src"), WinPath(dir / "out")}, dir / "run").ExitCode, 0);
  RunResult stopped =
      RunAndSignal({VELTRIX_EXE, "/V"}, dir / "run", {"TZ=UTC", "LC_ALL=C"}, {SIGTERM});
  EXPECT_EQ(stopped.ExitCode, 1) << stopped.Out << stopped.Err;
  EXPECT_NE(stopped.Err.find("Control-C hit."), std::string::npos) << stopped.Err;
}

// Which disc is this: the record a medium carries at its root names it, and a root that holds
// another medium, or none of this one's files, is said to, and marks nothing.
TMediumRecord RecordAt(const std::string& path) {
  TMediumRecord record;
  std::string why;
  EXPECT_EQ(ParseMediumRecord(ReadFile(path), record, why), TMediumRecordRead::kRead) << why;
  return record;
}

// The plan's record of a medium, as a plan writes it beside its scripts: who the medium is.
TMediumRecord PlannedMedium(int32_t number, const std::string& id, const std::string& label) {
  TMediumRecord record;
  record.Id = id;
  record.Number = number;
  record.Media = 2;
  record.Label = label;
  record.Planned = "2026-12-13 14:43";
  return record;
}

TEST_F(VerifyTest, ARootHoldingAnotherMediumOrNoneOfThisOneIsSaidSoAndMarksNothing) {
  // The plan's own records of its two media, as the run wrote them beside its scripts.
  const TMediumRecord plan2 = RecordAt(dir_ / "run/VeltrixMedium2.txt");
  const std::string id1 = RecordAt(dir_ / "run/VeltrixMedium.txt").Id;
  const std::string id2 = plan2.Id;
  ASSERT_EQ(id1.size(), 32u);
  ASSERT_NE(id1, id2);

  // Medium 1 checked whole where it was copied, then moved to the disc; medium 2 copied to the
  // same destination and checked whole: each root now carries its own record.
  ASSERT_EQ(Verify({"/V"}).ExitCode, 0);
  fs::rename(dir_ / "out", dir_ / "disc1");
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy2.sh"}, dir_ / "run", {}).ExitCode, 0);
  ASSERT_EQ(Verify({"/V2"}).ExitCode, 0);
  const TMediumRecord onDisc2 = RecordAt(dir_ / "out/VeltrixMedium.txt");
  EXPECT_EQ(onDisc2.Id, id2);
  // Named by the label the catalog holds it under, which the user writes on it.
  const std::string second2 =
      "medium 2, \"" + onDisc2.Label + "\", of the run of " + plan2.Planned + "; /V2 checks it.";
  const std::string catalog = ReadFile(dir_ / "run/VeltrixCatalog.txt");
  MakeDir(dir_ / "mnt");
  MakeDir(dir_ / "other-run");
  MakeFileWithText(dir_ / "other-run/VeltrixMedium.txt",
                   MediumRecordText(PlannedMedium(1, std::string(32, 'c'), "Old disc")));
  const std::string mnt = WinPath(dir_ / "mnt");
  const std::string out = WinPath(dir_ / "out");
  const std::string other = WinPath(dir_ / "other-run");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {"an empty mount point",
       {"/V", mnt},
       "Error: \"" + mnt + "\": none of medium 1's files are here; is the disc mounted?"},
      {"medium 2's disc checked as medium 1",
       {"/V1", out},
       "Error: \"" + out + "\": this is " + second2},
      {"medium 2's disc where the script puts medium 1",
       {"/V"},
       "Error: \"" + out + "\": this is " + second2},
      {"a disc of another run",
       {"/V", other},
       "Error: \"" + other +
           "\": this is medium 1, \"Old disc\", of the run of 2026-12-13 14:43; this directory did "
           "not plan it: VeltrixDate /V \"" +
           other + "\", from a directory that holds no plan, checks it by its own record."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = Verify(c.args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(CrLfLines(r.Out).back(), c.line) << r.Out;
    EXPECT_EQ(r.Out.find("Verified"), std::string::npos) << r.Out;
    EXPECT_FALSE(Exists(dir_ / "run/verifyfile.txt"));
    EXPECT_EQ(ReadFile(dir_ / "run/VeltrixCatalog.txt"), catalog);
  }
  EXPECT_EQ(ListDir(dir_ / "mnt"), std::vector<std::string>{});
  // The right disc for each is checked as before.
  EXPECT_EQ(Verify({"/V1", WinPath(dir_ / "disc1")}).ExitCode, 0);
  EXPECT_EQ(Verify({"/V2"}).ExitCode, 0);

  // A plan's record that is cut, or of another medium, names none: the check is refused.
  const std::string second = MediumRecordText(PlannedMedium(2, id2, "Holiday 2"));
  struct Refused {
    std::string text;
    std::string line;
  } refused[] = {
      {second.substr(0, second.size() - 5),
       "Error: VeltrixMedium2.txt, the plan's record of the medium, is damaged: line 3 is cut "
       "short; plan again."},
      {MediumRecordText(PlannedMedium(1, id1, "Holiday 1")),
       "Error: VeltrixMedium2.txt is the record of medium 1, not of medium 2; plan again."},
  };
  for (const Refused& r : refused) {
    MakeFileWithText(dir_ / "run/VeltrixMedium2.txt", r.text);
    RunResult check = Verify({"/V2"});
    EXPECT_EQ(check.ExitCode, 1);
    EXPECT_EQ(check.Out, r.line + "\r\n");
  }
}

TEST_F(VerifyTest, AWholeCheckLeavesTheRecordOnAWritableRootAndNoneWhereAFileDiffers) {
  const std::string record = dir_ / "out/VeltrixMedium.txt";
  std::string b = ReadFile(copied_ + "/b.bin");
  MakeFileWithText(copied_ + "/b.bin", "x" + b.substr(1));
  SetFileTime(copied_ + "/b.bin", "2007-03-04 10:00:00");
  EXPECT_EQ(Verify({"/V"}).ExitCode, 1);
  // The plan's record, as the copy put it there: no check has written digests into it.
  EXPECT_EQ(ReadFile(record), ReadFile(dir_ / "run/VeltrixMedium.txt"));

  MakeFileWithText(copied_ + "/b.bin", b);
  // What a hostile root holds under the name the record is first written as: a link to a file
  // elsewhere, which must not be written through.
  MakeFileWithText(dir_ / "victim", "keep");
  fs::create_symlink(dir_ / "victim", dir_ / "out/VeltrixMedium.txt.partial");
  RunResult whole = Verify({"/V"});
  EXPECT_EQ(ReadFile(dir_ / "victim"), "keep");
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out;
  EXPECT_NE(whole.Out.find("Wrote the medium's record, with the digest of each file, to \"" +
                           WinPath(record) + "\".\r\n"),
            std::string::npos)
      << whole.Out;
  EXPECT_EQ(ListDir(dir_ / "out"),
            (std::vector<std::string>{Upper(dir_.Path().substr(1, 3)), "VeltrixMedium.txt"}));
  const TMediumRecord written = RecordAt(record);
  EXPECT_EQ(written.Number, 1);
  EXPECT_EQ(written.Media, 2);
  EXPECT_EQ(written.Id.size(), 32u);
  EXPECT_FALSE(written.Label.empty());
  ASSERT_EQ(written.Files.size(), 3u);
  for (const TFileRecord& file : written.Files) {
    std::string path = file.Relative;
    std::replace(path.begin(), path.end(), '\\', '/');
    EXPECT_TRUE(file.Digested);
    EXPECT_EQ(file.Digest, DigestOf(ReadFile(dir_ / ("out/" + path)))) << file.Relative;
  }

  // Checked again: the record is the medium's own file, no extra one, and is left as it is.
  RunResult again = Verify({"/V"});
  EXPECT_EQ(again.ExitCode, 0) << again.Out;
  EXPECT_EQ(again.Out.find("Wrote"), std::string::npos) << again.Out;
  EXPECT_EQ(Report(), "");
  EXPECT_EQ(RecordAt(record).Id, written.Id);
  // Saved by an editor with CR LF: not the text a check writes, and the same record all the same,
  // which holds every digest: left as it is.
  std::string crlf;
  for (char c : ReadFile(record)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  MakeFileWithText(record, crlf);
  RunResult edited = Verify({"/V"});
  EXPECT_EQ(edited.ExitCode, 0) << edited.Out;
  EXPECT_EQ(edited.Out.find("Wrote"), std::string::npos) << edited.Out;
  EXPECT_EQ(ReadFile(record), crlf);

  // A file of that name that is no record is the user's: never written over.
  MakeFileWithText(record, "my notes\n");
  RunResult notes = Verify({"/V"});
  EXPECT_EQ(notes.ExitCode, 0) << notes.Out;
  EXPECT_EQ(ReadFile(record), "my notes\n");
  EXPECT_NE(notes.Out.find("The medium's record was not written to its root: \"" + WinPath(record) +
                           "\" is there, and is not one that could be read."),
            std::string::npos)
      << notes.Out;
}

TEST_F(VerifyTest, AMediumIsCheckedWithNothingButItself) {
  ASSERT_EQ(Verify({"/V"}).ExitCode, 0);
  const std::string label = RecordAt(dir_ / "out/VeltrixMedium.txt").Label;
  // Years later: no source, no run files, no catalog; a directory of nothing.
  fs::remove_all(dir_ / "src");
  fs::remove_all(dir_ / "run");
  MakeDir(dir_ / "elsewhere");
  const std::string out = WinPath(dir_ / "out");
  RunResult whole = RunProgram({"/V", out}, dir_ / "elsewhere");
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out;
  EXPECT_NE(whole.Out.find("Checking medium 1, \"" + label + "\", of the run of "),
            std::string::npos)
      << whole.Out;
  EXPECT_NE(whole.Out.find(": 3 files.\r\n"), std::string::npos) << whole.Out;
  EXPECT_NE(whole.Out.find("Verified 3 files, 772K: 3 equal, 0 missing, 0 different, 0 "
                           "unreadable\r\n"),
            std::string::npos)
      << whole.Out;
  EXPECT_EQ(ListDir(dir_ / "elsewhere"), std::vector<std::string>{"verifyfile.txt"});
  EXPECT_EQ(ReadFile(dir_ / "elsewhere/verifyfile.txt"), "");

  std::string b = ReadFile(copied_ + "/b.bin");
  b[1000] = 'x';
  MakeFileWithText(copied_ + "/b.bin", b);
  RunResult damaged = RunProgram({"/V1", dir_ / "out"}, dir_ / "elsewhere");
  EXPECT_EQ(damaged.ExitCode, 1) << damaged.Out;
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "elsewhere/verifyfile.txt")),
            std::vector<std::string>{"Differs from the digest the medium's record holds: \"" + D() +
                                     "\\b.bin\" recorded from \"" + S() + "\\b.bin\""});

  RunResult asSecond = RunProgram({"/V2", out}, dir_ / "elsewhere");
  EXPECT_EQ(asSecond.ExitCode, 1);
  EXPECT_EQ(CrLfLines(asSecond.Out).back(),
            "Error: \"" + out + "\": this is medium 1, \"" + label + "\", of the run of " +
                RecordAt(dir_ / "out/VeltrixMedium.txt").Planned + "; /V1 checks it.");
  MakeDir(dir_ / "blank");
  RunResult blank = RunProgram({"/V", WinPath(dir_ / "blank")}, dir_ / "elsewhere");
  EXPECT_EQ(blank.ExitCode, 1);
  EXPECT_EQ(blank.Out, "Error: VeltrixCopy.cmd is not here, and \"" + WinPath(dir_ / "blank") +
                           "\" holds no record of a medium (VeltrixMedium.txt) to check it by: "
                           "run VeltrixDate /V in the directory where the run left its files.\r\n");
}

TEST_F(VerifyTest, ARecordThatCannotBeWrittenWholeIsNotLeftAtTheRootAndTheVerdictStands) {
  const std::string partial = WinPath(dir_ / "out") + "\\VeltrixMedium.txt.partial";
  for (FaultPoint point :
       {FaultPoint::kCreate, FaultPoint::kWrite, FaultPoint::kSync, FaultPoint::kClose}) {
    SCOPED_TRACE(static_cast<int>(point));
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V"});
    platform.FailFrom(point, partial, 1);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(0), "");
    EXPECT_NE(ReadFile(dir_ / "console.txt")
                  .find("The medium's record could not be written to its root (injected "
                        "failure); the check's verdict stands.\r\n"),
              std::string::npos)
        << ReadFile(dir_ / "console.txt");
    // The plan's record the copy put there stays as it was.
    EXPECT_EQ(ListDir(dir_ / "out"),
              (std::vector<std::string>{Upper(dir_.Path().substr(1, 3)), "VeltrixMedium.txt"}));
    EXPECT_EQ(ReadFile(dir_ / "out/VeltrixMedium.txt"), ReadFile(dir_ / "run/VeltrixMedium.txt"));
  }
}

}  // namespace
}  // namespace veltrix::testing
