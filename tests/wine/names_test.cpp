// The round trip over the names people use today: each build runs on a tree, Wine's command
// interpreter runs the script, and every file of the tree is then either at its place under the
// destination with the same bytes, or named by a "Script cannot copy file" line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

bool WineBuildPresent() {
  return std::string(VELTRIX_WIN_EXE) != "";
}

// A setting Wine runs in: its locale and a prefix of its own, since a prefix keeps the code pages
// it was made with.
struct Setting {
  std::string Name;
  std::vector<std::string> Environment;
  std::vector<std::string> CodePageNames;  // names its code pages hold, which must be copied
};

Setting EnglishUnitedStates() {
  return {"en_US",
          {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all", "WINEPREFIX=" VELTRIX_WINE_PREFIX},
          {"caf\xc3\xa9.txt",
           // Reached through wildcards that pick them alone.
           "John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac.txt", "pic \xf0\x9f\x98\x80.jpg",
           "\xc5\x81\xc3\xb3\x64\xc5\xba/b.txt",
           "\xc5\x81\xc3\xb3\x64\xc5\xba/\xc5\xbc\xc3\xb3\xc5\x82w.txt",
           "\xc5\x81\xc3\xb3\x64\xc5\xba/.hid\xe2\x80\x99\x64\x65\x6e", "ab.txt"}};
}

// Japanese: ANSI and OEM code page 932, whose characters may end in the bytes of '\' and '|'.
// The locale is compiled into localeDir; false when the machine cannot.
bool Japanese(const std::string& localeDir, Setting& setting) {
  std::string command = "localedef -i ja_JP -f UTF-8 '" + localeDir + "/ja_JP.UTF-8' 2>/dev/null";
  if (std::system(command.c_str()) != 0 && !fs::exists(localeDir + "/ja_JP.UTF-8")) return false;
  setting = {"ja_JP",
             {"TZ=UTC", "LOCPATH=" + localeDir, "LC_ALL=ja_JP.UTF-8", "WINEDEBUG=-all",
              "WINEPREFIX=" VELTRIX_WINE_PREFIX "-ja"},
             {"\xe8\x83\xbd\xe5\x8a\x9b.txt", "\xe8\x83\xbd\xe5\x8a\x9b/\xe8\xa1\xa8.txt",
              "\xe8\xa1\xa8\xe8\xa1\xa8/\xe3\x82\xbd\xe5\x8d\x81.txt",
              "\xe3\x83\xac\xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88.txt",
              // 932 has the apostrophe, not the dash or the euro; an emoji no code page has.
              "John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac.txt", "pic \xf0\x9f\x98\x80.jpg",
              "ab\xe2\x80\x99.txt", "ab.txt"}};
  return true;
}

struct RoundTrip {
  RunResult Run;
  RunResult Script;
  std::string Log;
  std::map<std::string, std::string> Copied;  // below the source's place in the destination
};

// Runs a build (its argv before the arguments) on src in a fresh run directory, then the script.
RoundTrip RunBoth(const std::vector<std::string>& build, const Setting& setting, TempDir& dir,
                  const std::string& runName) {
  RoundTrip trip;
  const std::string run = dir / runName;
  const std::string out = dir / (runName + "-out");
  MakeDir(run);
  std::vector<std::string> argv = build;
  argv.push_back(WinPath(dir / "src"));
  argv.push_back(WinPath(out));
  trip.Run = RunExecutable(argv, run, setting.Environment);
  if (trip.Run.ExitCode != 0) return trip;
  trip.Log = ReadFile(run + "/logfile.txt");
  trip.Script =
      RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, run, setting.Environment);
  // The destination holds each file under its source directory without the drive; the source
  // path was upper-cased, and so are the directories the script made for it.
  trip.Copied = FilesACopyReads(out + "/" + Upper(dir.Path().substr(1)) + "/SRC");
  return trip;
}

// The tree: names of no ANSI code page, of some but not the OEM one, fullwidth letters beside
// their ASCII look-alikes, double-byte names whose second bytes are those of '\' and '|', a path
// past 260 characters, hidden files, and links: a cycle, two links a level, a link to a file.
void MakeHostileTree(TempDir& dir) {
  const std::vector<std::string> files = {
      "ok.txt",
      "caf\xc3\xa9.txt",                                         // café
      "full.txt",                                                // and its fullwidth look-alike:
      "\xef\xbd\x86\xef\xbd\x95\xef\xbd\x8c\xef\xbd\x8c.txt",    // ｆｕｌｌ.txt
      "John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac.txt",         // John’s – €.txt
      "\xe4\xb8\xad\xe6\x96\x87\xe7\x9b\xae\xe5\xbd\x95/a.txt",  // 中文目录
      "\xc5\x81\xc3\xb3"
      "d\xc5\xba/b.txt",                                        // Łódź
      "\xe8\xa1\xa8\xe8\xa1\xa8/\xe3\x82\xbd\xe5\x8d\x81.txt",  // 表表/ソ十.txt
      "\xe8\x83\xbd\xe5\x8a\x9b.txt",                           // 能力.txt
      "\xe8\x83\xbd\xe5\x8a\x9b/\xe8\xa1\xa8.txt",              // 能力/表.txt
      "\xe3\x83\xac\xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88.txt",   // レポート.txt
      "\xef\xbc\x8e\xef\xbc\x8e/dots.txt",                      // a directory named ．．
      ".hidden",
      ".config/settings",
      "a|b.txt",
      "pic \xf0\x9f\x98\x80.jpg",  // an emoji, two UTF-16 units
      "ab\xe2\x80\x99.txt",        // ab’.txt, and its look-alike,
      "ab.txt",                    // which ab?.txt matches too
      "\xc5\x81\xc3\xb3\x64\xc5\xba/\xc5\xbc\xc3\xb3\xc5\x82w.txt",  // Łódź/żółw.txt
      "\xc5\x81\xc3\xb3\x64\xc5\xba/.hid\xe2\x80\x99\x64\x65\x6e",   // hidden: xcopy
      ".d\xe2\x80\x99ir/x.txt",  // a hidden directory, which for /d passes over on Windows
      "LLLLL/" + std::string(120, 'p') + "/" + std::string(120, 'q') + "/deep.txt",
      // Beside each, what its wildcard would match as well: a link to a directory, a FIFO (made
      // for the POSIX build's runs, PlaceFifo) and a dangling link.
      "dir\xe2\x80\x99link/x.txt",
      "fi\xe2\x80\x99\x66o.txt",
      "dang\xe2\x80\x99ling.txt",
  };
  int second = 0;
  for (const std::string& name : files) {
    fs::path path = dir / ("src/" + name);
    fs::create_directories(path.parent_path());
    MakeFileWithText(path.string(), "bytes of " + name);
    SetFileTime(path.string(), "2007-03-02 10:00:" + std::to_string(10 + second++));
  }
  fs::create_directories(dir / "src/cycle");
  fs::create_directory_symlink("..", dir / "src/cycle/up");
  fs::create_directories(dir / "src/two");
  fs::create_directory_symlink("..", dir / "src/two/l1");
  fs::create_directory_symlink("..", dir / "src/two/l2");
  fs::create_symlink("ok.txt", dir / "src/link-to-ok.txt");
  fs::create_directory_symlink("dir\xe2\x80\x99link", dir / "src/dir-link");
  fs::create_symlink("nowhere", dir / "src/dang-ling.txt");
}

// The FIFO beside fi’fo.txt, for a build's run: Wine lists a FIFO as a file, which the exe would
// plan as one (Windows has none), so its runs go without.
void PlaceFifo(TempDir& dir, bool present) {
  const std::string fifo = dir / "src/fi-fo.txt";
  fs::remove(fifo);
  if (present && mkfifo(fifo.c_str(), 0644) != 0) FAIL() << "mkfifo " << fifo;
}

// The files only the POSIX build's wildcards cannot pick alone in en_US, and the reason.
const std::vector<std::string> kLookAlikeRefusals = {
    "dir\xe2\x80\x99link\\x.txt\": the command interpreter cannot read its path back, and no "
    "wildcard picks it alone",
    "fi\xe2\x80\x99\x66o.txt\": the command interpreter cannot read its path back, and no wildcard "
    "picks it alone",
    "dang\xe2\x80\x99ling.txt\": the command interpreter cannot read its path back, and no "
    "wildcard picks it alone"};

// Every file is copied with its bytes or reported, and nothing else reaches the destination.
void ExpectEveryFileCopiedOrReported(const std::map<std::string, std::string>& tree,
                                     const RoundTrip& trip) {
  for (const auto& [path, content] : trip.Copied) {
    auto source = tree.find(path);
    ASSERT_NE(source, tree.end()) << path << " is no file of the tree";
    EXPECT_EQ(content, source->second) << path;
  }
  EXPECT_EQ(trip.Copied.size() + CountOf(trip.Log, "Script cannot copy file"), tree.size())
      << trip.Log;
}

TEST(WindowsNames, EveryFileIsCopiedOrReportedInEnglishAndJapanese) {
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  MakeHostileTree(dir);
  const std::map<std::string, std::string> tree = FilesACopyReads(dir / "src");
  std::string listed;
  for (const auto& [path, content] : tree) listed += path + "\n";
  // The 25 files and the link to one; no link cycle followed, no FIFO or dangling link.
  ASSERT_EQ(tree.size(), 26u) << listed;

  std::vector<Setting> settings{EnglishUnitedStates()};
  Setting japanese;
  if (Japanese(dir.Path(), japanese)) {
    settings.push_back(japanese);
  } else {
    ADD_FAILURE() << "localedef cannot compile ja_JP here (Debian's package locales)";
  }
  const std::vector<std::pair<std::string, std::vector<std::string>>> builds = {
      {"exe", {VELTRIX_WINE, VELTRIX_WIN_EXE}}, {"posix", {VELTRIX_EXE}}};
  for (const Setting& setting : settings) {
    for (const auto& [buildName, build] : builds) {
      SCOPED_TRACE(setting.Name + " " + buildName);
      PlaceFifo(dir, buildName == "posix");
      RoundTrip trip = RunBoth(build, setting, dir, setting.Name + "-" + buildName);
      ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
      EXPECT_EQ(trip.Script.ExitCode, 0) << trip.Script.Out << trip.Script.Err;
      ExpectEveryFileCopiedOrReported(tree, trip);
      // What every setting can name is copied: hidden files (by xcopy on Windows), a link's
      // target, and each of two names that differ only in fullwidth letters, with its own bytes.
      for (const char* path :
           {"ok.txt", "full.txt", ".hidden", ".config/settings", "link-to-ok.txt"}) {
        EXPECT_EQ(trip.Copied.count(path), 1u) << path;
      }
      for (const std::string& path : setting.CodePageNames) {
        EXPECT_EQ(trip.Copied.count(path), 1u) << path;
      }
      EXPECT_NE(trip.Log.find("a|b.txt\": the command interpreter cannot read its path back"),
                std::string::npos);
      if (setting.Name == "en_US") {  // 932 has the apostrophe: a plain copy there
        EXPECT_NE(trip.Log.find("ir\\x.txt\": the command interpreter cannot read its path back, "
                                "and no wildcard picks it alone"),
                  std::string::npos);
        for (const std::string& refusal : kLookAlikeRefusals) {
          if (buildName != "posix") break;
          EXPECT_NE(trip.Log.find(refusal), std::string::npos) << refusal;
        }
      }
      EXPECT_NE(trip.Log.find("deep.txt\": its path is longer than the command interpreter takes"),
                std::string::npos);
    }
  }
}

TEST(WindowsNames, ABackslashInALinuxNameNamesNoOtherFileAndLinksNotFollowedAreSaid) {
  // back\slash beside the directory back holding slash: one path in the program's form, were the
  // backslash kept. Beside them a link up the tree, a link to the file, and a dangling link.
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  MakeDir(dir / "src/back");
  MakeFileWithText(dir / "src/back/slash", "in the directory");
  MakeFileWithText(dir / "src/back\\slash", "a name with a backslash");
  fs::create_directory_symlink("..", dir / "src/back/up");
  fs::create_symlink("back/slash", dir / "src/f-link");
  fs::create_symlink("gone", dir / "src/old");
  const Setting setting = EnglishUnitedStates();
  const std::string S = Upper(WinPath(dir / "src"));
  const std::string up = "Link not followed \"" + S + "\\back\\up\" -> \"" +
                         WinPath(fs::canonical(dir / "src").string()) +
                         "\": it leads to a directory\r\n";
  const std::vector<std::pair<std::string, std::vector<std::string>>> builds = {
      {"exe", {VELTRIX_WINE, VELTRIX_WIN_EXE}}, {"posix", {VELTRIX_EXE}}};
  for (const auto& [buildName, build] : builds) {
    SCOPED_TRACE(buildName);
    RoundTrip trip = RunBoth(build, setting, dir, buildName);
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    EXPECT_EQ(trip.Script.ExitCode, 0) << trip.Script.Out << trip.Script.Err;
    // The name with the backslash is reported, and the file in the directory planned once.
    EXPECT_NE(trip.Log.find("Script cannot copy file \"" + S + "\\back?slash\": "),
              std::string::npos)
        << trip.Log;
    EXPECT_EQ(CountOf(trip.Log, "Script cannot copy file"), 1u) << trip.Log;
    EXPECT_EQ(CountOf(trip.Log, "\\back\\slash\"    "), 1u) << trip.Log;
    EXPECT_NE(trip.Run.Out.find("see \"Script cannot copy file\" in logfile.txt"),
              std::string::npos)
        << trip.Run.Out;
    EXPECT_EQ(trip.Copied, (std::map<std::string, std::string>{{"back/slash", "in the directory"},
                                                               {"f-link", "in the directory"}}));
    // The link up the tree is named with where it leads; the dangling one too, where Wine shows
    // it (it does not).
    EXPECT_NE(trip.Log.find(up), std::string::npos) << trip.Log;
    const bool wine = buildName == "exe";
    EXPECT_EQ(CountOf(trip.Log, "Link not followed"), wine ? 1u : 2u) << trip.Log;
    EXPECT_NE(trip.Run.Out.find(wine ? "Warning: 1 link was not followed (1 to a directory), and "
                                       "what it leads to is on no medium"
                                     : "Warning: 2 links were not followed (1 to a directory, 1 "
                                       "leading nowhere), and what they lead to is on no medium"),
              std::string::npos)
        << trip.Run.Out;

    // Checked and recorded, the catalog holds the file of the directory, by its own bytes.
    std::vector<std::string> verify = build;
    verify.push_back("/V");
    RunResult checked = RunExecutable(verify, dir / buildName, setting.Environment);
    EXPECT_EQ(checked.ExitCode, 0) << checked.Out;
    const std::string catalog = ReadFile(dir / (buildName + "/VeltrixCatalog.txt"));
    EXPECT_EQ(CountOf(catalog, "\tback\\slash\n"), 1u) << catalog;
    EXPECT_EQ(CountOf(catalog, "back?slash"), 0u) << catalog;
  }
}

TEST(WindowsNames, TheShellScriptPutsEveryFileWhereTheCmdDoes) {
  // The POSIX build's two scripts of one plan, each run on its own: the same names, letter case
  // included, with the same bytes, wherever the .cmd needed wildcards to reach them.
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  MakeHostileTree(dir);
  PlaceFifo(dir, true);
  const Setting setting = EnglishUnitedStates();
  RoundTrip trip = RunBoth({VELTRIX_EXE}, setting, dir, "run");
  ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
  ASSERT_GT(trip.Copied.size(), 10u);
  fs::rename(dir / "run-out", dir / "run-out-cmd");
  RunResult sh = RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {});
  EXPECT_EQ(sh.ExitCode, 0) << sh.Err;
  // Beside the files, the .sh puts the plan's record at the destination; the .cmd's lines do not.
  std::map<std::string, std::string> bySh = FilesACopyReads(dir / "run-out");
  EXPECT_EQ(bySh["VeltrixMedium.txt"], ReadFile(dir / "run/VeltrixMedium.txt"));
  bySh.erase("VeltrixMedium.txt");
  EXPECT_EQ(bySh, FilesACopyReads(dir / "run-out-cmd"));
}

TEST(WindowsNames, EachBuildVerifiesWhatCmdCopied) {
  // Run, copy with the command interpreter, verify: every file the script copies, wildcard names
  // included, is equal; then one byte changed with the same size and time is found.
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  MakeHostileTree(dir);
  const Setting setting = EnglishUnitedStates();
  const std::vector<std::pair<std::string, std::vector<std::string>>> builds = {
      {"exe", {VELTRIX_WINE, VELTRIX_WIN_EXE}}, {"posix", {VELTRIX_EXE}}};
  for (const auto& [buildName, build] : builds) {
    SCOPED_TRACE(buildName);
    PlaceFifo(dir, buildName == "posix");
    RoundTrip trip = RunBoth(build, setting, dir, buildName);
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    std::vector<std::string> verify = build;
    verify.push_back("/V");
    RunResult whole = RunExecutable(verify, dir / buildName, setting.Environment);
    EXPECT_EQ(whole.ExitCode, 0) << whole.Out << whole.Err;
    EXPECT_NE(whole.Out.find(std::to_string(trip.Copied.size()) + " equal, 0 missing"),
              std::string::npos)
        << whole.Out;
    const std::string copy = dir / (buildName + "-out/" + Upper(dir.Path().substr(1)) +
                                    "/SRC/John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac.txt");
    std::string bytes = ReadFile(copy);
    bytes[0] = 'X';
    MakeFileWithText(copy, bytes);
    RunResult changed = RunExecutable(verify, dir / buildName, setting.Environment);
    EXPECT_EQ(changed.ExitCode, 1) << changed.Out;
    EXPECT_NE(ReadFile(dir / (buildName + "/verifyfile.txt")).find("Different at byte 0: "),
              std::string::npos);
    MakeFileWithText(copy, "bytes of John\xe2\x80\x99s \xe2\x80\x93 \xe2\x82\xac.txt");

    // The copy burned and read back elsewhere: the root given as a drive's path.
    const std::string disc = dir / (buildName + "-disc");
    fs::rename(dir / (buildName + "-out"), disc);
    std::vector<std::string> onDisc = verify;
    onDisc.push_back(WinPath(disc));
    RunResult read = RunExecutable(onDisc, dir / buildName, setting.Environment);
    EXPECT_EQ(read.ExitCode, 0) << read.Out << ReadFile(dir / (buildName + "/verifyfile.txt"));
    // A file and a directory of the copy replaced by links to the source's: no data is there.
    const std::string copied = disc + "/" + Upper(dir.Path().substr(1)) + "/SRC";
    fs::remove(copied + "/ok.txt");
    fs::create_symlink(dir / "src/ok.txt", copied + "/ok.txt");
    fs::remove_all(copied + "/\xc5\x81\xc3\xb3\x64\xc5\xba");
    fs::create_directory_symlink(dir / "src/\xc5\x81\xc3\xb3\x64\xc5\xba",
                                 copied + "/\xc5\x81\xc3\xb3\x64\xc5\xba");
    RunResult linked = RunExecutable(onDisc, dir / buildName, setting.Environment);
    EXPECT_EQ(linked.ExitCode, 1) << linked.Out;
    const std::string report = ReadFile(dir / (buildName + "/verifyfile.txt"));
    // Wine shows a link to a file as the file it names, which is then the source itself.
    EXPECT_NE(report.find("Not a copy (" +
                          std::string(buildName == "exe" ? "the source itself" : "a link") +
                          "): \"" + WinPath(copied) + "\\ok.txt\""),
              std::string::npos)
        << report;
    // The exe's report is in the ANSI code page, which lacks the directory's letters.
    const std::vector<std::string> lines = CrLfLines(report);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.rfind("Not a copy (a link): \"" + WinPath(copied) + "\\", 0) == 0 &&
             line.find("\\b.txt\" from ") != std::string::npos;
    })) << report;
  }
}

}  // namespace
}  // namespace veltrix::testing
