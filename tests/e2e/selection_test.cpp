// Selection, size report and script: which files are taken, and the lines that copy them.
#include <gtest/gtest.h>

#include "records/run_files.h"
#include "select/line_forms.h"
#include "select/media_scripts.h"
#include "select/selection.h"
#include "support/fixture_tree.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/blocks.h"
#include "util/datetime.h"
#include "util/textfile.h"

namespace veltrix::testing {
namespace {

// One test file: its name under src, its size in bytes, and its modification time as "YYYY-MM-DD
// hh:mm:ss".
struct FileSpec {
  std::string name;
  int64_t size;
  std::string time;
};

// A source tree of the given files in dir/src, run with dir/run as the current directory.
RunResult RunSelection(const TempDir& dir, const std::vector<FileSpec>& files,
                       const std::vector<std::string>& switches) {
  MakeDir(dir / "src");
  MakeDir(dir / "run");
  for (const FileSpec& f : files) MakeFile(dir / ("src/" + f.name), f.size, f.time);
  // The source is passed as spelled, but the program writes it upper-cased, which is why the
  // checks compare against Upper(WinPath(...)).
  std::vector<std::string> args{WinPath(dir / "src"), WinPath(dir / "out")};
  args.insert(args.end(), switches.begin(), switches.end());
  return RunProgram(args, dir / "run");
}

// Files with equal times come out in the order the sort leaves them, not in name or creation
// order: two equal files swap, and four equal ones come out C, D, A, B.
TEST(Selection, EqualTimesComeOutInTheQuicksortsOrder) {
  struct Case {
    std::vector<FileSpec> files;
    std::vector<std::string> order;
  } cases[] = {
      {{{"A", 1, "2007-03-02 10:30:00"}, {"B", 1, "2007-03-02 10:30:00"}}, {"B", "A"}},
      {{{"A", 1, "2007-03-02 10:30:00"},
        {"B", 1, "2007-03-02 10:30:00"},
        {"C", 1, "2007-03-02 10:30:00"},
        {"D", 1, "2007-03-02 10:30:00"}},
       {"C", "D", "A", "B"}},
      {{{"A", 1, "2007-01-03 00:00:00"},
        {"B", 1, "2007-01-05 00:00:00"},
        {"C", 1, "2007-01-03 00:00:00"},
        {"D", 1, "2007-01-05 00:00:00"},
        {"E", 1, "2007-01-01 00:00:00"}},
       {"B", "D", "C", "A", "E"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(RunSelection(dir, c.files, {}).ExitCode, 0);
    // CopiedNames takes the file names from the script's copy lines, in script order.
    EXPECT_EQ(CopiedNames(ReadFile(dir / "run/VeltrixCopy.cmd")), c.order);
  }
}

TEST(Selection, EqualSizesInTheSizeReport) {
  TempDir dir;
  ASSERT_EQ(
      RunSelection(dir, {{"A", 10, "2007-01-05 00:00:00"}, {"B", 20, "2007-01-03 00:00:00"}}, {})
          .ExitCode,
      0);
  // Newest first A, B; both one block: the size sort turns them round.
  std::vector<std::string> lines = CrLfLines(ReadFile(dir / "run/sizefile.txt"));
  ASSERT_EQ(lines.size(), 2u);
  // Both files round up to one 2048-byte block. With equal sizes, B comes before A, the reverse of
  // their time order.
  EXPECT_EQ(lines[0], "           2,048 " + Upper(WinPath(dir / "src")) + "\\B");
  EXPECT_EQ(lines[1], "           2,048 " + Upper(WinPath(dir / "src")) + "\\A");
}

// Capacity 512 blocks (/S1). The selection goes newest first and stops at the first file that does
// not fit.
TEST(Selection, CapacityBoundaries) {
  const int64_t MiB = 1048576;  // 512 blocks, the capacity of /S1
  // In the first case, 511 + 1 blocks exactly fill 512, so "old" (1 byte, 1 block, 2K) is refused.
  // In the second, 300 + 300 exceeds 512, so b (600K) ends the selection even though c and d would
  // fit. In the third, zero-byte files take 0 blocks, so z2 still fits after "full" fills all 512.
  struct Case {
    const char* what;
    std::vector<FileSpec> files;
    std::vector<std::string> taken;
    std::string couldNot;  // the file named by the one "Couldn't include" line, if any
    std::string couldNotKbytes;
  } cases[] = {
      {"a total exactly equal to the capacity fits",
       {{"new", MiB - 2048, "2007-03-03 00:00:00"},
        {"mid", 2048, "2007-03-02 00:00:00"},
        {"old", 1, "2007-03-01 00:00:00"}},
       {"new", "mid"},
       "old",
       "2"},
      {"a large file ends the selection before smaller ones that would fit",
       {{"a", 300 * 2048, "2007-03-05 00:00:00"},
        {"b", 300 * 2048, "2007-03-04 00:00:00"},
        {"c", 1, "2007-03-03 00:00:00"},
        {"d", 1, "2007-03-02 00:00:00"}},
       {"a"},
       "b",
       "600"},
      {"empty files are taken and add nothing",
       {{"z1", 0, "2007-03-05 00:00:00"},
        {"full", MiB, "2007-03-04 00:00:00"},
        {"z2", 0, "2007-03-03 00:00:00"}},
       {"z1", "full", "z2"},
       "",
       ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult r = RunSelection(dir, c.files, {"/S1"});
    ASSERT_EQ(r.ExitCode, 0) << c.what << r.Out;
    EXPECT_EQ(CopiedNames(ReadFile(dir / "run/VeltrixCopy.cmd")), c.taken) << c.what;
    std::string log = ReadFile(dir / "run/logfile.txt");
    size_t first = log.find("Couldn't include file");
    if (c.couldNot.empty()) {
      EXPECT_EQ(first, std::string::npos) << c.what;
      continue;
    }
    ASSERT_NE(first, std::string::npos) << c.what;
    // Only one "Couldn't include" line: once one file fails, the older files are not tried or
    // logged.
    EXPECT_EQ(log.find("Couldn't include file", first + 1), std::string::npos) << c.what;
    // The line is compared up to its CR LF; the size is given in K, at 2K per block.
    EXPECT_EQ(log.substr(first, log.find("\r\n", first) - first),
              "Couldn't include file \"" + Upper(WinPath(dir / "src")) + "\\" + c.couldNot +
                  "\", size: " + c.couldNotKbytes + "Kbytes");
  }
}

TEST(Selection, NotEvenOneFileFits) {
  TempDir dir;
  // big is 1048577 bytes, 513 blocks or 1,026K, one block over the 512. small would fit, but the
  // selection has already ended at big.
  RunResult r = RunSelection(
      dir, {{"big", 1048577, "2007-03-05 00:00:00"}, {"small", 1, "2007-03-01 00:00:00"}}, {"/S1"});
  EXPECT_EQ(r.ExitCode, 1);
  const std::string error = "Error - not even one file was able to fit - check /S parameter";
  std::vector<std::string> log = CrLfLines(ReadFile(dir / "run/logfile.txt"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "Couldn't include file \"" + Upper(WinPath(dir / "src")) +
                                     "\\big\", size: 1,026Kbytes");
  EXPECT_EQ(log.back(), error);
  // What was not taken, and the first that did not fit, come before the refusal.
  EXPECT_NE(r.Out.find("Sorting Files by time...\r\nWarning: 2 files, 1,028K, were not taken for "
                       "lack of room; the first that did not fit: \"" +
                       Upper(WinPath(dir / "src")) +
                       "\\big\", 1,026K; it ended medium 1 at 0 % of its capacity, and /F would "
                       "fill it past that file\r\n" +
                       error + "\r\n"),
            std::string::npos)
      << r.Out;
  // Nothing was selected, so no Oldest line is printed.
  EXPECT_EQ(r.Out.find("Oldest"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "run/copyfiles.cmd"), "");
  EXPECT_EQ(ReadFile(dir / "run/VeltrixCopy.cmd"), "");
  EXPECT_FALSE(Exists(dir / "run/sizefile.txt"));
}

TEST(Selection, NamesWithTheInterpretersSpecialCharacters) {
  // Every character here is legal in a Windows file name; only % means something to the command
  // interpreter between double quotes, so only it is written doubled.
  struct Case {
    std::string name;
    std::string inScript;
  } cases[] = {
      {"a b(1).txt", "a b(1).txt"},
      {"x&y^z.txt", "x&y^z.txt"},
      {"100%.txt", "100%%.txt"},
      {"%PATH%", "%%PATH%%"},
      {"bang!.txt", "bang!.txt"},
      {"it's,a;b=c.txt", "it's,a;b=c.txt"},
      // UTF-8 é ü ß ñ in code page 437, which Wine's command interpreter reads a batch file in
      // for the C locale.
      {"\xc3\xa9\xc3\xbc\xc3\x9f\xc3\xb1.txt", "\x82\x81\xe1\xa4.txt"},
  };
  TempDir dir;
  std::vector<FileSpec> files;
  // Distinct minutes give each name its own time, so the order of the copy lines is fixed.
  int minute = 10;
  for (const Case& c : cases) {
    files.push_back({c.name, 1, "2007-03-02 10:" + std::to_string(minute++) + ":00"});
  }
  // A directory whose name holds %, so that MD lines and copy targets must double it too.
  MakeDir(dir / "src/50% (off)");
  MakeFile(dir / "src/50% (off)/f", 1, "2007-01-01 00:00:00");
  // Names no Windows file may have: logged, left out, and the selection goes on past them.
  files.push_back({"what?", 1, "2007-03-02 11:00:00"});
  files.push_back({"tab\tname", 1, "2007-03-02 11:01:00"});
  ASSERT_EQ(RunSelection(dir, files, {}).ExitCode, 0);
  std::string script = ReadFile(dir / "run/VeltrixCopy.cmd");
  const std::string S = Upper(WinPath(dir / "src"));
  // The source path without its 3-character drive prefix, placed under the destination.
  const std::string T = WinPath(dir / "out") + "\\" + S.substr(3);
  for (const Case& c : cases) {
    EXPECT_NE(script.find("copy \"" + S + "\\" + c.inScript + "\"    \"" + T + "\"\r\n"),
              std::string::npos)
        << c.name;
  }
  EXPECT_NE(script.find("MD  \"" + T + "\\50%% (off)\"\r\n"), std::string::npos);
  EXPECT_NE(script.find("copy \"" + S + "\\50%% (off)\\f\"    \"" + T + "\\50%% (off)\"\r\n"),
            std::string::npos);
  // The two unusable names appear nowhere in the script.
  EXPECT_EQ(script.find("what?"), std::string::npos);
  EXPECT_EQ(script.find("tab\t"), std::string::npos);
  std::string log = ReadFile(dir / "run/logfile.txt");
  for (const char* name : {"what?", "tab\tname"}) {
    EXPECT_NE(log.find("Script cannot copy file \"" + S + "\\" + name +
                       "\": the command interpreter cannot read its path back\r\n"),
              std::string::npos)
        << name;
  }
  // The seven cases plus the file in "50% (off)" make eight copy lines.
  EXPECT_EQ(CopiedNames(script).size(), std::size(cases) + 1);
  // Names the script cannot copy are not logged as files that did not fit.
  EXPECT_EQ(log.find("Couldn't include"), std::string::npos);
  // The log and the size report show the names as they are.
  EXPECT_NE(log.find("\\100%.txt\""), std::string::npos);
  EXPECT_NE(ReadFile(dir / "run/sizefile.txt").find("\\100%.txt\r\n"), std::string::npos);
}

TEST(Selection, TheConsoleCountsTheFilesTheScriptCannotCopy) {
  const std::string kFinal =
      "The file \"VeltrixCopy.cmd\" has been generated. If it is correct, run it to perform the "
      "copy operation\r\n";
  const std::string kNothingFits =
      "Error - not even one file was able to fit - check /S parameter\r\n";
  // The Linux build's words, for the user of its .sh.
  const std::string kWhy =
      " (a ':', '?' or '|', a name ending in a dot, a device name, two names alike but for letter "
      "case, a path too long, a character the command interpreter's code page lacks where no "
      "wildcard picks the file alone); see \"Script cannot copy file\" in logfile.txt\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int exitCode;
    std::string ending;  // the console's last lines
  } cases[] = {
      {"none",
       {"ok"},
       0,
       "\r\nSorting Files by size...\r\nVeltrixCopy.cmd: 1 file, 2K of 102,400K (0 %), newest "
       "3/2/2007 10:30:00 AM, oldest 3/2/2007 10:30:00 AM\r\n" +
           kFinal},
      {"one",
       {"ok", "a|b"},
       0,
       "Warning: 1 file is on no medium: Windows and its discs cannot hold its name or path" +
           kWhy + kFinal},
      {"three",
       {"ok", "a|b", "what?", "c<d"},
       0,
       "Warning: 3 files are on no medium: Windows and its discs cannot hold their names or paths" +
           kWhy + kFinal},
      // When they are all there is, the warning comes before the refusal, which is no longer the
      // only word on why nothing was taken.
      {"every file",
       {"a|b", "what?"},
       1,
       "Warning: 2 files are on no medium: Windows and its discs cannot hold their names or paths" +
           kWhy + kNothingFits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<FileSpec> files;
    for (const std::string& name : c.names) files.push_back({name, 1, "2007-03-02 10:30:00"});
    // Every file has the same time and is tiny, so only the name decides whether it is copied.
    RunResult r = RunSelection(dir, files, {"/S100"});  // no line of the default capacity
    EXPECT_EQ(r.ExitCode, c.exitCode);
    // WithoutMediumLabels takes the label text out of the console output, so the expected endings
    // need not know it.
    const std::string out = WithoutMediumLabels(r.Out);
    ASSERT_GE(out.size(), c.ending.size());
    // Only the tail is compared; the ending runs from the warnings to the last line.
    EXPECT_EQ(out.substr(out.size() - c.ending.size()), c.ending) << r.Out;
  }
}

// The selection and the script on entries made by hand, for paths no POSIX tree can give: drive
// roots, other drives, network and relative destinations. The script is written on a file system
// in memory.
class ScriptTest : public ::testing::Test {
 protected:
  // An in-memory file system with C:\RUN as its current directory, where the script is written and
  // read back.
  ScriptTest() {
    files_.AddDirectory("C:\\RUN");
    files_.SetCurrentDirectory("C:\\RUN");
  }

  // Entries newest first in the order given.
  std::vector<std::string> Script(const std::string& dest, const std::vector<std::string>& paths) {
    TList list;
    // Days count down from 28, so the first path is the newest. The time sort then keeps the order
    // the paths were given in.
    int day = 28;
    for (const std::string& path : paths) {
      list.Add(path, "", PackDosDateTime({2007, 3, day--, 10, 30, 0}), 1);
    }
    SortFileList(list,
                 [](const TListItem& a, const TListItem& b) { return CompareByTimeDesc(a, b); });
    const TWildcardListings listings;
    TLineForms forms(texts_, list, {"", dest, &listings, &files_});
    TSelectionPolicy policy;
    // At the default capacity the one-block entries all fit, which the check below confirms.
    policy.CapacityBlocks = DEFAULT_CAPACITY_BLOCKS;
    const TMediaPlan plan = PlanSelection(list, policy, forms);
    EXPECT_EQ(plan.Media.front().Files, static_cast<int64_t>(paths.size()));
    // Destinations are placed for a single medium; the first one is settled before the script is
    // written from it.
    std::vector<TDestinations> dirs = PlaceFilesOnMedia(list, plan, dest, 1, texts_);
    dirs[0].Settle();
    TMediumRecord head;
    head.Number = 1;
    head.Media = 1;
    head.Destination = dest;
    // The script is named without a directory, so it lands in the current directory, C:\RUN, where
    // it is read back below.
    TTextFile script(kScriptName, kRunFileBufferSize, TTextForm::kBytes);
    std::vector<TSideFile> sideFiles;
    WriteMediumFormats(
        {{1, plan.Media[0], list, dirs[0], "label"}, head, nullptr, false, script, sideFiles},
        forms, files_);
    // The script is closed before reading, so its buffered text reaches the file system.
    script.Close();
    // Beside the .cmd its record alone: a system with no paths of its own has no .sh.
    EXPECT_EQ(sideFiles.size(), 1u);
    // The medium record is left under a .partial name, beside the script.
    EXPECT_TRUE(files_.Exists("C:\\RUN\\VeltrixMedium.txt.partial"));
    return CrLfLines(files_.Contents("C:\\RUN\\VeltrixCopy.cmd"));
  }

  MemoryFileSystem files_;

  MemoryTexts texts_;
};

// MD lines run from the destination down, once per directory. The source's drive prefix is
// dropped: C:\DATA\PICS goes to E:\OUT\DATA\PICS. The copies follow in time order.
TEST_F(ScriptTest, TheRoadOfOneFileAndTheTwoFileExample) {
  EXPECT_EQ(Script("E:\\OUT", {"C:\\DATA\\PICS\\a.jpg", "C:\\DATA\\b.txt"}),
            (std::vector<std::string>{
                "MD  \"E:\\OUT\"",
                "MD  \"E:\\OUT\\DATA\"",
                "MD  \"E:\\OUT\\DATA\\PICS\"",
                "copy \"C:\\DATA\\PICS\\a.jpg\"    \"E:\\OUT\\DATA\\PICS\"",
                "copy \"C:\\DATA\\b.txt\"    \"E:\\OUT\\DATA\"",
            }));
}

// A destination ending in a backslash gives a second MD line for that spelling. Files from the
// drive root are copied to E:\OUT itself.
TEST_F(ScriptTest, DriveRootSourceAndDestinationWithATrailingBackslash) {
  EXPECT_EQ(Script("E:\\OUT\\", {"C:\\x.txt", "C:\\SUB\\y.txt"}),
            (std::vector<std::string>{
                "MD  \"E:\\OUT\"",
                "MD  \"E:\\OUT\\\"",
                "MD  \"E:\\OUT\\SUB\"",
                "copy \"C:\\x.txt\"    \"E:\\OUT\"",
                "copy \"C:\\SUB\\y.txt\"    \"E:\\OUT\\SUB\"",
            }));
}

TEST_F(ScriptTest, LetterCaseDuplicatesKeepTheSpellingAddedFirst) {
  // Data, DATA and data get a single MD line, under the spelling added first, yet each copy line
  // keeps its own file's spelling of the directory.
  EXPECT_EQ(Script("e:\\Out", {"C:\\Data\\a", "C:\\DATA\\b", "C:\\data\\Sub\\c"}),
            (std::vector<std::string>{
                "MD  \"e:\\Out\"",
                "MD  \"e:\\Out\\Data\"",
                "MD  \"e:\\Out\\data\\Sub\"",
                "copy \"C:\\Data\\a\"    \"e:\\Out\\Data\"",
                "copy \"C:\\DATA\\b\"    \"e:\\Out\\DATA\"",
                "copy \"C:\\data\\Sub\\c\"    \"e:\\Out\\data\\Sub\"",
            }));
}

TEST_F(ScriptTest, RelativeDestinationGetsNoLineForItsParent) {
  // A relative destination starts its MD lines at itself; OUT gets no line of its own.
  EXPECT_EQ(Script("OUT\\SUB", {"C:\\D\\a"}),
            (std::vector<std::string>{"MD  \"OUT\\SUB\"", "MD  \"OUT\\SUB\\D\"",
                                      "copy \"C:\\D\\a\"    \"OUT\\SUB\\D\""}));
}

TEST_F(ScriptTest, NetworkDestinationGetsItsShareToo) {
  // For a network path, the share gets an MD line before the destination, but the server alone
  // does not.
  EXPECT_EQ(Script("\\\\SRV\\SHARE\\OUT", {"C:\\a"}),
            (std::vector<std::string>{"MD  \"\\\\SRV\\SHARE\"", "MD  \"\\\\SRV\\SHARE\\OUT\"",
                                      "copy \"C:\\a\"    \"\\\\SRV\\SHARE\\OUT\""}));
}

}  // namespace
}  // namespace veltrix::testing
