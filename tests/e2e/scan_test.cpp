// Scanning real trees through the built program: the log, the file list and the progress line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

// Fixture for runs of the built program: each test gets its own TempDir, with a "run" directory
// that serves as the program's current directory, so every output file it writes (log, list, size
// report, scripts) lands there and is read back through the helpers below.
class ScanTest : public ::testing::Test {
 protected:
  // The run directory must exist before Run uses it as the working directory; the program does not
  // create it.
  void SetUp() override { MakeDir(dir_ / "run"); }
  RunResult Run(const std::vector<std::string>& args) { return RunProgram(args, dir_ / "run"); }
  // The program ends its lines with CR LF, so both readers split on that pair; the file list is
  // read the same way.
  std::vector<std::string> Log() { return CrLfLines(ReadFile(dir_ / "run/logfile.txt")); }
  std::vector<std::string> List() { return CrLfLines(ReadFile(dir_ / "run/listfile.txt")); }
  // The source directory as the program writes it: upper-cased.
  std::string Source(const std::string& relative) { return Upper(WinPath(dir_ / relative)); }
  // Unlike Source, the destination is passed and expected as spelled, not upper-cased.
  std::string Dest() { return WinPath(dir_ / "out"); }

  TempDir dir_;
};

// The tree of the worked example: DATA holds PICS and readme.txt, PICS holds 2007 and a.jpg,
// 2007 holds b.jpg.
void MakeExampleTree(const TempDir& dir) {
  // Creating the deepest directory first gives DATA and PICS too, so the MakeFile calls below have
  // their parents.
  MakeDir(dir / "DATA/PICS/2007");
  MakeFile(dir / "DATA/readme.txt", 100, "2006-12-24 18:45:10");
  MakeFile(dir / "DATA/PICS/a.jpg", 5000, "2007-03-02 10:30:00");
  MakeFile(dir / "DATA/PICS/2007/b.jpg", 4096, "2007-01-15 09:00:00");
}

// End to end over the three-file tree: the log, file list, size report, copy script, the set of
// run files and the console output, all from a single run.
TEST_F(ScanTest, WorkedExampleCompleteRun) {
  MakeExampleTree(dir_);
  const std::string S = Source("DATA");
  const std::string D = Dest();
  // No /S switch, so the default capacity applies; the console below reports it as 2285479 blocks,
  // 4,570,958K.
  RunResult r = Run({S, D});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;

  // The scan goes depth first: a directory's DIR lines, then its own files indented two spaces per
  // level, its "Latest in directory", then each subdirectory in turn, and a "Latest in sub
  // directory" line once that subdirectory is done. Blocks are 2048 bytes, rounded up: 5000 b
  // gives 3 blks, or 6K. The sorted part adds newest first with a running total: 6K, 6+4=10K,
  // 10+2=12K.
  std::vector<std::string> expectedLog = {
      "Level: 0  {" + S + "} {}",
      "DIR: " + S + "\\PICS",
      "readme.txt 12/24/2006 6:45:10 PM Size: 100 b;  1 blks",
      "Latest in directory 12/24/2006 6:45:10 PM",
      "Level: 1  {" + S + "\\} {PICS}",
      "DIR: " + S + "\\PICS\\2007",
      "  a.jpg 3/2/2007 10:30:00 AM Size: 5,000 b;  3 blks",
      "Latest in directory 3/2/2007 10:30:00 AM",
      "Level: 2  {" + S + "\\PICS} {2007}",
      "    b.jpg 1/15/2007 9:00:00 AM Size: 4,096 b;  2 blks",
      "Latest in directory 1/15/2007 9:00:00 AM",
      "Latest in sub directory 2007 1/15/2007 9:00:00 AM",
      "Latest in sub directory PICS 3/2/2007 10:30:00 AM",
      "",
      "-------------Processing Sorted List newest to oldest-----------",
      "",
      "adding: (3/2/2007 10:30:00 AM) \"" + S + "\\PICS\\a.jpg\"    3 blocks (6Kbytes)  6K total",
      "adding: (1/15/2007 9:00:00 AM) \"" + S +
          "\\PICS\\2007\\b.jpg\"    2 blocks (4Kbytes)  10K total",
      "adding: (12/24/2006 6:45:10 PM) \"" + S + "\\readme.txt\"    1 blocks (2Kbytes)  12K total",
      "Oldest Date/Time included in Sort File: 12/24/2006 6:45:10 PM",
      "Alloc:0   max: 2  Total Blocks: 6   Total Kbytes: 12K  Available Kbytes: 4,570,958K",
  };
  EXPECT_EQ(Log(), expectedLog);

  // The file list keeps the order in which the scan met the files, not the time order: readme.txt
  // comes before the PICS files.
  EXPECT_EQ(List(),
            (std::vector<std::string>{
                " 899192229           100 bytes        1 blk    " + S + "\\readme.txt",
                " 912413632          5000 bytes        3 blk    " + S + "\\PICS\\a.jpg",
                " 909068288          4096 bytes        2 blk    " + S + "\\PICS\\2007\\b.jpg",
            }));

  // Sizes are whole blocks in bytes, largest first, right-aligned in 16 columns: a.jpg's 3 blocks
  // give 3 × 2048 = 6,144.
  EXPECT_EQ(ReadFile(dir_ / "run/sizefile.txt"),
            "           6,144 " + S + "\\PICS\\a.jpg\r\n" + "           4,096 " + S +
                "\\PICS\\2007\\b.jpg\r\n" + "           2,048 " + S + "\\readme.txt\r\n");

  // Every directory from the destination's parent down; the source's drive prefix is dropped.
  const std::string T = D + "\\" + S.substr(3);  // destination of the source directory
  std::vector<std::string> expectedScript;
  // The MD lines begin at the directory that holds the TempDir, then the TempDir, then the
  // destination itself.
  const std::string tmp = WinPath(dir_.Path().substr(0, dir_.Path().rfind('/')));
  expectedScript.push_back("MD  \"" + tmp + "\"");
  expectedScript.push_back("MD  \"" + WinPath(dir_.Path()) + "\"");
  expectedScript.push_back("MD  \"" + D + "\"");
  std::string ancestor = D;
  // Each pass takes the source path, minus its 3-character drive prefix, up to the next backslash.
  // For S = "Z:\A\B" the passes give D\A and then D\A\B, and the last one equals T.
  for (size_t pos = 3; pos != std::string::npos; pos = S.find('\\', pos + 1)) {
    size_t end = S.find('\\', pos + 1);
    ancestor = D + "\\" + S.substr(3, end == std::string::npos ? std::string::npos : end - 3);
    expectedScript.push_back("MD  \"" + ancestor + "\"");
  }
  // The source's subdirectories come after all of its ancestors; the copy lines follow in
  // newest-to-oldest order, each copying into its own directory under T.
  expectedScript.push_back("MD  \"" + T + "\\PICS\"");
  expectedScript.push_back("MD  \"" + T + "\\PICS\\2007\"");
  expectedScript.push_back("copy \"" + S + "\\PICS\\a.jpg\"    \"" + T + "\\PICS\"");
  expectedScript.push_back("copy \"" + S + "\\PICS\\2007\\b.jpg\"    \"" + T + "\\PICS\\2007\"");
  expectedScript.push_back("copy \"" + S + "\\readme.txt\"    \"" + T + "\"");
  EXPECT_EQ(CrLfLines(ReadFile(dir_ / "run/VeltrixCopy.cmd")), expectedScript);

  // Exactly these six files are left in the run directory; copyfiles.cmd is not among them after a
  // successful run.
  EXPECT_EQ(ListDir(dir_ / "run"),
            (std::vector<std::string>{"VeltrixCopy.cmd", "VeltrixCopy.sh", "VeltrixMedium.txt",
                                      "listfile.txt", "logfile.txt", "sizefile.txt"}));
  EXPECT_FALSE(Exists(dir_ / "out"));  // the program copies nothing itself
  // The medium record's fourth field is the label that the console quotes, so the expected output
  // takes it from the record rather than fixing it.
  const std::vector<std::string> medium = MediumLineOf(dir_ / "run/VeltrixMedium.txt");
  ASSERT_EQ(medium.size(), 7u);

  // Each scanned directory is padded with spaces or cut to 78 characters and ended by a bare CR,
  // so each one overwrites the last on the console. The top directory is shown with a trailing
  // backslash.
  std::string progress;
  for (const std::string& dir : {S + "\\", S + "\\PICS", S + "\\PICS\\2007"}) {
    progress += (dir + std::string(78, ' ')).substr(0, 78) + "\r";
  }
  // 12K of 4,570,958K rounds to 0 %; the capacity line shows the block count and the K figure, and
  // names /Snnn as the way to change it.
  EXPECT_EQ(r.Out, "Scanning Files...\r\n" + progress +
                       "\r\nSorting Files by time...\r\n"
                       "Oldest Date/Time included in Sort File: 12/24/2006 6:45:10 PM\r\n"
                       "\r\nSorting Files by size...\r\n"
                       "VeltrixCopy.cmd: 3 files, 12K of 4,570,958K (0 %), newest 3/2/2007 "
                       "10:30:00 AM, oldest 12/24/2006 6:45:10 PM; label \"" +
                       medium[3] +
                       "\"\r\n"
                       "Capacity: 2285479 blocks, 4,570,958K, the default (/Snnn sets nnn "
                       "megabytes)\r\n"
                       "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it "
                       "to perform the copy operation\r\n");
  EXPECT_EQ(r.Err, "");
}

// Both runs write to the same run directory, so the first run's log and list are kept before the
// second overwrites them.
TEST_F(ScanTest, TrailingBackslashOnTheSourceChangesOnlyTheTopHeader) {
  MakeExampleTree(dir_);
  ASSERT_EQ(Run({Source("DATA"), Dest()}).ExitCode, 0);
  std::vector<std::string> plainLog = Log();
  std::vector<std::string> plainList = List();
  ASSERT_EQ(Run({Source("DATA") + "\\", Dest()}).ExitCode, 0);
  std::vector<std::string> log = Log();
  // Only the top header shows the source as typed; the Level 1 headers already print the top
  // directory with a backslash in both runs.
  EXPECT_EQ(log[0], "Level: 0  {" + Source("DATA") + "\\} {}");
  // Once the one expected difference is patched over, the two logs must match line for line.
  log[0] = plainLog[0];
  EXPECT_EQ(log, plainLog);
  EXPECT_EQ(List(), plainList);
}

TEST_F(ScanTest, LatestLinesCountOnlyEachDirectorysOwnFiles) {
  // A (a file), B (no file), C (only a subdirectory with a file), F (only files from 2044 on).
  MakeDir(dir_ / "src/A");
  MakeDir(dir_ / "src/B");
  MakeDir(dir_ / "src/C/deep");
  MakeDir(dir_ / "src/F");
  MakeFile(dir_ / "src/A/x", 1, "2007-03-02 10:30:00");
  MakeFile(dir_ / "src/C/deep/y", 1, "2007-03-02 10:30:00");
  // A 2050 time: as the comment below says, it becomes negative as a signed packed value.
  MakeFile(dir_ / "src/F/z", 1, "2050-01-01 00:00:00");
  const std::string S = Source("src");
  ASSERT_EQ(Run({S, Dest()}).ExitCode, 0);
  std::vector<std::string> log = Log();
  // Twenty-seven lines cover the whole scan plus the blank line and the banner that opens the
  // sorted list.
  std::vector<std::string> scan(log.begin(), log.begin() + 27);
  // Each "Latest" line counts only that directory's own files. C's subdirectory holds a file, yet
  // C reports no files. F's 2050 file is logged but does not count as its latest, so F reports no
  // files too. The no-files form of the sub directory line puts the name after the message,
  // followed by a space.
  EXPECT_EQ(scan, (std::vector<std::string>{
                      "Level: 0  {" + S + "} {}",
                      "DIR: " + S + "\\A",
                      "DIR: " + S + "\\B",
                      "DIR: " + S + "\\C",
                      "DIR: " + S + "\\F",
                      "Latest in directory is 0 (no files)",
                      "Level: 1  {" + S + "\\} {A}",
                      "  x 3/2/2007 10:30:00 AM Size: 1 b;  1 blks",
                      "Latest in directory 3/2/2007 10:30:00 AM",
                      "Latest in sub directory A 3/2/2007 10:30:00 AM",
                      "Level: 1  {" + S + "\\} {B}",
                      "Latest in directory is 0 (no files)",
                      "Latest in sub directory is 0 (no files)B ",
                      "Level: 1  {" + S + "\\} {C}",
                      "DIR: " + S + "\\C\\deep",
                      "Latest in directory is 0 (no files)",
                      "Level: 2  {" + S + "\\C} {deep}",
                      "    y 3/2/2007 10:30:00 AM Size: 1 b;  1 blks",
                      "Latest in directory 3/2/2007 10:30:00 AM",
                      "Latest in sub directory deep 3/2/2007 10:30:00 AM",
                      "Latest in sub directory is 0 (no files)C ",
                      "Level: 1  {" + S + "\\} {F}",
                      "  z 1/1/2050 Size: 1 b;  1 blks",
                      "Latest in directory is 0 (no files)",
                      "Latest in sub directory is 0 (no files)F ",
                      "",
                      "-------------Processing Sorted List newest to oldest-----------",
                  }));
  // 2050 is negative as a signed packed value, so it sorts as the oldest.
  EXPECT_EQ(List()[2].substr(0, 11), "-1943994368");
  // Sorted as the oldest, z is the last file added; the Oldest and Alloc lines come after its
  // line, which puts it third from the end.
  EXPECT_NE(log[log.size() - 3].find("\\F\\z"), std::string::npos);
}

TEST_F(ScanTest, BlocksSizesAndClampedTimesInTheFileList) {
  struct Case {
    std::string name;
    int64_t size;
    std::string time;
    std::string listLine;  // without the path
  } cases[] = {
      {"a0", 0, "2007-03-02 10:30:00", " 912413632             0 bytes        0 blk    "},
      {"b1", 1, "2007-03-02 10:30:00", " 912413632             1 bytes        1 blk    "},
      {"c2048", 2048, "2007-03-02 10:30:00", " 912413632          2048 bytes        1 blk    "},
      {"d2049", 2049, "2007-03-02 10:30:00", " 912413632          2049 bytes        2 blk    "},
      {"e3g", 3221225473LL, "2007-03-02 10:30:00",
       " 912413632    3221225473 bytes   1572865 blk    "},
      {"f1970", 10, "1970-01-01 00:00:00", "   2162688            10 bytes        1 blk    "},
  };
  MakeDir(dir_ / "src");
  // Files are created in case order, and the checks below expect the list in that same order.
  for (const Case& c : cases) MakeFile(dir_ / ("src/" + c.name), c.size, c.time);
  const std::string S = Source("src");
  ASSERT_EQ(Run({S, Dest()}).ExitCode, 0);
  std::vector<std::string> list = List();
  ASSERT_EQ(list.size(), std::size(cases));
  for (size_t i = 0; i < list.size(); ++i) {
    // Blocks are the size divided by 2048, rounded up: 0 gives 0, 1 gives 1, 2048 gives 1, 2049
    // gives 2. 3221225473 is one byte past 1572864 × 2048, so it gives 1572865. That size does not
    // fit in a 32-bit signed integer.
    EXPECT_EQ(list[i], cases[i].listLine + S + "\\" + cases[i].name);
  }
  std::vector<std::string> log = Log();
  EXPECT_EQ(log[5], "e3g 3/2/2007 10:30:00 AM Size: 3,221,225,473 b;  1,572,865 blks");
  // The 1970 time is raised to 1/1/1980 in the log, although the file's own time is 1970.
  EXPECT_EQ(log[6], "f1970 1/1/1980 Size: 10 b;  1 blks");
}

TEST_F(ScanTest, EmptySourceIsRefusedAfterTheScan) {
  MakeDir(dir_ / "src");
  const std::string S = Source("src");
  RunResult r = Run({S, Dest()});
  // Exit code 1 is the refusal, and it comes only after the scan and the sort have been logged.
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Level: 0  {" + S + "} {}",
                       "Latest in directory is 0 (no files)",
                       "",
                       "-------------Processing Sorted List newest to oldest-----------",
                       "",
                       "Error - not even one file was able to fit - check /S parameter",
                   }));
  // The list and both scripts are created but left empty; the size report is never created,
  // because the size sort is not reached.
  EXPECT_EQ(ReadFile(dir_ / "run/listfile.txt"), "");
  EXPECT_EQ(ReadFile(dir_ / "run/copyfiles.cmd"), "");
  EXPECT_EQ(ReadFile(dir_ / "run/VeltrixCopy.cmd"), "");
  EXPECT_FALSE(Exists(dir_ / "run/sizefile.txt"));
  // Per this expected output, the capacity line and the error follow the time sort, with no
  // "Sorting Files by size" step.
  EXPECT_NE(r.Out.find("\r\nSorting Files by time...\r\n"
                       "Capacity: 2285479 blocks, 4,570,958K, the default (/Snnn sets nnn "
                       "megabytes)\r\n"
                       "Error - not even one file was able to fit - check /S parameter\r\n"),
            std::string::npos);
}

TEST_F(ScanTest, LinksAreFollowedToFilesButNeverIntoDirectories) {
  MakeDir(dir_ / "src/sub");
  MakeFile(dir_ / "src/sub/f", 10, "2007-03-02 10:30:00");
  // "up" points back to src. Following it into directories would make the scan walk the same tree
  // without end.
  ASSERT_EQ(symlink("..", (dir_ / "src/sub/up").c_str()), 0);  // a cycle
  ASSERT_EQ(symlink("sub/f", (dir_ / "src/link").c_str()), 0);
  const std::string S = Source("src");
  ASSERT_EQ(Run({S, Dest()}).ExitCode, 0);
  std::vector<std::string> list = List();
  // The file link is listed with its target's 10 bytes, beside the real file; sub/up adds no
  // entry.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_NE(list[0].find("10 bytes"), std::string::npos);
  // The link at the top level comes before the file in the subdirectory, following the scan order.
  EXPECT_EQ(list[0].substr(list[0].size() - 5), "\\link");
  EXPECT_EQ(list[1].substr(list[1].size() - 6), "\\sub\\f");
}

TEST_F(ScanTest, LinksNotFollowedAreNamedInTheLogWithWhereTheyPointAndCounted) {
  // A link to a directory outside the tree, one back up the tree, a dangling link, two links that
  // name each other, and a link to a file, which is copied as the file.
  MakeDir(dir_ / "src/sub");
  MakeDir(dir_ / "elsewhere/docs");
  MakeFileWithText(dir_ / "elsewhere/docs/manual.txt", "not in the tree");
  MakeFileWithText(dir_ / "src/sub/f.txt", "the target's bytes");
  SetFileTime(dir_ / "src/sub/f.txt", "2007-03-02 10:30:00");
  // An absolute link to a directory outside the source tree.
  ASSERT_EQ(symlink((dir_ / "elsewhere/docs").c_str(), (dir_ / "src/docs").c_str()), 0);
  ASSERT_EQ(symlink("..", (dir_ / "src/sub/up").c_str()), 0);
  ASSERT_EQ(symlink("gone.txt", (dir_ / "src/old.txt").c_str()), 0);
  // loop-a and loop-b name each other, so resolving either fails with the "Too many levels of
  // symbolic links" error.
  ASSERT_EQ(symlink("loop-b", (dir_ / "src/loop-a").c_str()), 0);
  ASSERT_EQ(symlink("loop-a", (dir_ / "src/loop-b").c_str()), 0);
  ASSERT_EQ(symlink("sub/f.txt", (dir_ / "src/f-link.txt").c_str()), 0);
  const std::string S = Source("src");
  // Directory links are logged with their resolved target, not upper-cased; dangling or looping
  // links show their link text as written.
  const std::string real = WinPath(dir_.Path());  // the links' targets as the system spells them
  const std::string links[] = {
      "Link not followed \"" + S + "\\docs\" -> \"" + real +
          "\\elsewhere\\docs\": it leads to a directory",
      "Link not followed \"" + S +
          "\\loop-a\" -> \"loop-b\": it leads nowhere (Too many levels "
          "of symbolic links)",
      "Link not followed \"" + S +
          "\\loop-b\" -> \"loop-a\": it leads nowhere (Too many levels "
          "of symbolic links)",
      "Link not followed \"" + S +
          "\\old.txt\" -> \"gone.txt\": it leads nowhere (No such file "
          "or directory)",
      "Link not followed \"" + S + "\\sub\\up\" -> \"" + real + "\\src\": it leads to a directory",
  };
  const std::string final =
      "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the "
      "copy operation\r\n";

  // /S700 sets a 700-megabyte capacity, which keeps the default-capacity line out of the console.
  RunResult r = Run({S, Dest(), "/S700"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  const std::vector<std::string> log = Log();
  // Each message must appear exactly once; their order is not checked.
  for (const std::string& link : links) {
    EXPECT_EQ(std::count(log.begin(), log.end(), link), 1) << link;
  }
  EXPECT_EQ(CountOf(ReadFile(dir_ / "run/logfile.txt"), "Link not followed"), 5u);
  // The warning splits the five links into 2 to directories and 3 leading nowhere, and it comes
  // just before the final line.
  EXPECT_NE(r.Out.find("Warning: 5 links were not followed (2 to directories, 3 leading nowhere), "
                       "and what they lead to is on no medium; see \"Link not followed\" in "
                       "logfile.txt\r\n" +
                       final),
            std::string::npos)
      << r.Out;
  // The linked file is copied as the file it names, and nothing the other links lead to.
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
  // The copy lands under the destination at the source's path, upper-cased and without its leading
  // slash.
  const std::map<std::string, std::string> copied =
      FilesACopyReads(dir_ / ("out/" + Upper(dir_.Path().substr(1)) + "/SRC"));
  // The file link becomes a regular file holding its target's bytes; nothing from elsewhere/docs
  // or through sub/up is copied.
  EXPECT_EQ(copied, (std::map<std::string, std::string>{{"f-link.txt", "the target's bytes"},
                                                        {"sub/f.txt", "the target's bytes"}}));

  // A link the exclude list names is left out as asked, as its directory would be; the line of
  // an entry that matched nothing follows the links' own.
  unlink((dir_ / "run/logfile.txt").c_str());
  // "docs" names the directory link; "nowhere" matches nothing in the tree.
  MakeFileWithText(dir_ / "run/excl.txt", "docs\nnowhere\n");
  // A fresh destination, with the exclude file as the third argument, given relative to the run
  // directory.
  RunResult excluded = Run({S, WinPath(dir_ / "out2"), "excl.txt", "/S700"});
  ASSERT_EQ(excluded.ExitCode, 0) << excluded.Out << excluded.Err;
  const std::vector<std::string> excludedLog = Log();
  EXPECT_EQ(std::count(excludedLog.begin(), excludedLog.end(), links[0]), 0);
  EXPECT_EQ(std::count(excludedLog.begin(), excludedLog.end(),
                       "##### Exclude File Match: Skipping files in path: \"" + S + "\\docs\""),
            1);
  // With docs excluded, the count drops to 4, and the directory figure uses the singular form. The
  // unmatched entry is reported upper-cased.
  EXPECT_NE(excluded.Out.find("Warning: 4 links were not followed (1 to a directory, 3 leading "
                              "nowhere), and what they lead to is on no medium; see \"Link not "
                              "followed\" in logfile.txt\r\nWarning: 1 exclude entry matched no "
                              "directory: \"NOWHERE\"\r\n"),
            std::string::npos)
      << excluded.Out;
}

TEST_F(ScanTest, ProgressLineIsCutAt78Characters) {
  // A 90-character name, longer than the 78-character progress field.
  std::string longName(90, 'n');
  MakeDir(dir_ / ("src/" + longName));
  MakeFile(dir_ / ("src/" + longName + "/f"), 1, "2007-03-02 10:30:00");
  const std::string S = Source("src");
  RunResult r = Run({S, Dest()});
  ASSERT_EQ(r.ExitCode, 0);
  // A cut line needs no padding; it ends after exactly 78 characters and its CR.
  std::string deep = (S + "\\" + longName).substr(0, 78) + "\r";
  // The top directory's padded line must be followed directly by the cut one.
  EXPECT_NE(r.Out.find((S + "\\" + std::string(78, ' ')).substr(0, 78) + "\r" + deep),
            std::string::npos)
      << r.Out;
}

// A run from inside the tree it backs up, the source or the run directory reached through a link:
// the scan meets the run's own files under another spelling than the run's, and still leaves them
// (and the catalog beside them) out, so that no medium holds a log being written.
TEST(RunInsideTheSource, ItsOwnFilesAreLeftOutHoweverEitherIsReached) {
  struct Case {
    const char* what;
    const char* source;  // below the fixture
    const char* run;
  } cases[] = {
      {"the source through a link", "link", "home/run"},
      {"the run directory through a link", "home", "link/run"},
      {"both through a link", "link", "link/run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeDir(dir / "home/run");
    MakeFile(dir / "home/a.txt", 100, "2020-01-01 10:00:00");
    // A catalog and a leftover copyfiles.cmd sit in the run directory; the scan meets them, and
    // they must not be selected.
    MakeFileWithText(dir / "home/run/VeltrixCatalog.txt", "VeltrixCatalog 1\n");
    MakeFileWithText(dir / "home/run/copyfiles.cmd", "");
    // The relative link "home" lets the source, the run directory or both be reached under a
    // second spelling.
    ASSERT_EQ(symlink("home", (dir / "link").c_str()), 0);
    RunResult r = RunProgram({dir / c.source, dir / "out", "/S1"}, dir / c.run);
    ASSERT_EQ(r.ExitCode, 0) << r.Out;
    // Only a.txt is copied: the log, list, scripts and catalog under the run directory are left
    // out, whichever spelling the scan used.
    EXPECT_EQ(CopiedNames(ReadFile(dir / "home/run/VeltrixCopy.cmd")),
              std::vector<std::string>{"a.txt"});
  }
}

}  // namespace
}  // namespace veltrix::testing
