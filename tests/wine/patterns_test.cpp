// A wildcard of the script picks its entry alone among everything Wine's command interpreter sees
// in the directory: links to directories, FIFOs, dangling links, and the short names it makes for
// names that are no 8.3 names. Each build plans, Wine runs the script, and only planned files
// arrive; /V calls the copy good only then.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

const std::string kMeeting =  // 会议记录二零二四: eight units no OEM code page of en_US has
    "\xe4\xbc\x9a\xe8\xae\xae\xe8\xae\xb0\xe5\xbd\x95\xe4\xba\x8c\xe9\x9b\xb6\xe4\xba\x8c\xe5\x9b"
    "\x9b";
const std::string kCurly = "\xe2\x80\x99";  // ’

struct Build {
  std::string Name;
  std::vector<std::string> Argv;
};

std::vector<Build> Builds() {
  return {{"exe", {VELTRIX_WINE, VELTRIX_WIN_EXE}}, {"posix", {VELTRIX_EXE}}};
}

void MakeTextFile(TempDir& dir, const std::string& name, const std::string& text,
                  const std::string& utc) {
  const fs::path path = dir / ("src/" + name);
  fs::create_directories(path.parent_path());
  MakeFileWithText(path.string(), text);
  SetFileTime(path.string(), utc);
}

// A directory outside the tree, which a link inside it names.
void MakeElsewhere(TempDir& dir) {
  MakeDir(dir / "elsewhere");
  MakeFileWithText(dir / "elsewhere/f.txt", "ELSEWHERE");
}

struct Trip {
  RunResult Run;
  RunResult Script;
  RunResult Verify;
  std::string Log;
  std::string Report;
  std::map<std::string, std::string> Copied;  // below the source's place in the destination
};

// Runs build on src with args in a run directory of its own, then (after between, which may
// change the source) the script under Wine, then /V.
template <typename Between>
Trip RunScriptAndVerify(const Build& build, TempDir& dir, const std::vector<std::string>& args,
                        Between between) {
  Trip trip;
  const std::string run = dir / build.Name;
  const std::string out = dir / (build.Name + "-out");
  MakeDir(run);
  std::vector<std::string> argv = build.Argv;
  argv.push_back(WinPath(dir / "src"));
  argv.push_back(WinPath(out));
  argv.insert(argv.end(), args.begin(), args.end());
  trip.Run = RunExecutable(argv, run, kEnvironment);
  if (trip.Run.ExitCode != 0) return trip;
  trip.Log = ReadFile(run + "/logfile.txt");
  between();
  trip.Script = RunExecutable({VELTRIX_WINE, "cmd", "/c", "VeltrixCopy.cmd"}, run, kEnvironment);
  trip.Copied = FilesACopyReads(out + "/" + Upper(dir.Path().substr(1)) + "/SRC");
  std::vector<std::string> verify = build.Argv;
  verify.push_back("/V");
  trip.Verify = RunExecutable(verify, run, kEnvironment);
  trip.Report = ReadFile(run + "/verifyfile.txt");
  return trip;
}

// for /d X?Y would enter the link too, ab?.txt would take the FIFO, dang?ling.txt the dangling
// link, and ???????? and ????????.txt would match the short names Wine gives private-archive-old
// (excluded) and meeting-notes-2023-full.txt (too large for the medium).
void MakeTreeOfLookAlikes(TempDir& dir, bool fifo) {
  MakeElsewhere(dir);
  MakeTextFile(dir, "private-archive-old/notes.txt", "SECRET", "2007-03-08 10:00:00");
  MakeTextFile(dir, kMeeting + "/a.txt", "minutes", "2007-03-07 10:00:00");
  MakeTextFile(dir, kMeeting + ".txt", "8 bytes!", "2007-03-06 10:00:00");
  MakeTextFile(dir, "X" + kCurly + "Y/f.txt", "in X'Y", "2007-03-05 10:00:00");
  fs::create_directory_symlink(dir / "elsewhere", dir / "src/XzY");
  MakeTextFile(dir, "d/ab" + kCurly + ".txt", "ab'", "2007-03-04 10:00:00");
  if (fifo) {
    ASSERT_EQ(mkfifo((dir / "src/d/abc.txt").c_str(), 0644), 0);
  } else {
    MakeTextFile(dir, "d/abc.txt", "abc", "2007-03-04 09:00:00");
  }
  MakeTextFile(dir, "dang" + kCurly + "ling.txt", "dangling's neighbour", "2007-03-03 10:00:00");
  fs::create_symlink("nowhere", dir / "src/dang-ling.txt");
  MakeTextFile(dir, "ok.txt", "ok", "2007-03-02 10:00:00");
  MakeFile(dir / "src/meeting-notes-2023-full.txt", 2 << 20, "2007-03-01 10:00:00");
  MakeFileWithText(dir / "excl.txt", "private-archive-old\r\n");
}

TEST(WildcardsAlone, OnlyPlannedFilesArriveWhateverTheDirectoryHolds) {
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  for (const Build& build : Builds()) {
    SCOPED_TRACE(build.Name);
    TempDir dir;
    // Wine lists a FIFO as a file, which the exe would plan as one (Windows has none): the exe's
    // tree holds a file in its place.
    MakeTreeOfLookAlikes(dir, build.Name == "posix");
    Trip trip = RunScriptAndVerify(build, dir, {WinPath(dir / "excl.txt"), "/S1"}, [] {});
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    EXPECT_EQ(trip.Script.ExitCode, 0) << trip.Script.Out << trip.Script.Err;
    // The exe's log is in the ANSI code page, which lacks these letters.
    for (const std::string& refused : {kMeeting + "\\a.txt", kMeeting + ".txt",
                                       "X" + kCurly + "Y\\f.txt", "d\\ab" + kCurly + ".txt"}) {
      if (build.Name == "exe") break;
      EXPECT_NE(trip.Log.find(refused + "\": the command interpreter cannot read its path back, "
                                        "and no wildcard picks it alone"),
                std::string::npos)
          << refused << "\n"
          << trip.Log;
    }
    // Wine lists no dangling link; the POSIX build cannot know the interpreter will not.
    std::map<std::string, std::string> expected = {{"ok.txt", "ok"}};
    if (build.Name == "exe") {
      expected["dang" + kCurly + "ling.txt"] = "dangling's neighbour";
      expected["d/abc.txt"] = "abc";
    }
    EXPECT_EQ(CountOf(trip.Log, "Script cannot copy file"), build.Name == "posix" ? 5u : 4u)
        << trip.Log;
    EXPECT_EQ(trip.Copied, expected);
    EXPECT_EQ(trip.Verify.ExitCode, 0) << trip.Verify.Out << trip.Report;
  }
}

TEST(WildcardsAlone, VerificationNamesWhatAWildcardBroughtAlong) {
  // The plan's wildcards picked their names alone; before the script runs, the source gains a
  // link to a directory, a file and a name whose short name matches, which the script then
  // copies as well. /V finds each.
  if (std::string(VELTRIX_WIN_EXE).empty()) GTEST_SKIP() << "Wine is not on this machine";
  for (const Build& build : Builds()) {
    SCOPED_TRACE(build.Name);
    TempDir dir;
    MakeElsewhere(dir);
    MakeTextFile(dir, "X" + kCurly + "Y/f.txt", "in X'Y", "2007-03-05 10:00:00");
    MakeTextFile(dir, "d/ab" + kCurly + ".txt", "ab'", "2007-03-04 10:00:00");
    MakeTextFile(dir, kMeeting + ".txt", "8 bytes!", "2007-03-03 10:00:00");
    Trip trip = RunScriptAndVerify(build, dir, {}, [&dir] {
      fs::create_directory_symlink(dir / "elsewhere", dir / "src/XzY");
      MakeFileWithText(dir / "src/d/abc.txt", "brought along");
      MakeFileWithText(dir / "src/abcdefghijkl.txt", "by its short name");
    });
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    ASSERT_EQ(CountOf(trip.Log, "Script cannot copy file"), 0u) << trip.Log;
    // What Wine's interpreter did with the wildcards.
    EXPECT_EQ(trip.Copied.count("XzY/f.txt"), 1u);
    EXPECT_EQ(trip.Copied.count("d/abc.txt"), 1u);
    EXPECT_EQ(trip.Copied.count("abcdefghijkl.txt"), 1u);
    EXPECT_EQ(trip.Verify.ExitCode, 1) << trip.Verify.Out;
    const std::string src = Upper(WinPath(dir / "src"));
    for (const std::string& intruder :
         {src + "\\XzY\\f.txt", src + "\\d\\abc.txt", src + "\\abcdefghijkl.txt"}) {
      EXPECT_NE(trip.Report.find("): \"" + intruder + "\""), std::string::npos) << intruder << "\n"
                                                                                << trip.Report;
    }
    EXPECT_EQ(CountOf(trip.Report, "Not in the plan (the wildcard of line "), 3u) << trip.Report;
  }
}

}  // namespace
}  // namespace veltrix::testing
