// Round trips that show every path means to Wine's command interpreter what it means to the
// program: each build plans from relative paths, the script runs from another directory, and
// every file of the tree arrives with its own bytes or is reported; nothing else arrives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

bool WineBuildPresent() {
  return std::string(VELTRIX_WIN_EXE) != "";
}

const std::vector<std::string> kEnvironment = {"TZ=UTC", "LC_ALL=C.UTF-8", "WINEDEBUG=-all",
                                               "WINEPREFIX=" VELTRIX_WINE_PREFIX};

struct Build {
  std::string Name;
  std::vector<std::string> Argv;
};

std::vector<Build> Builds() {
  return {{"exe", {VELTRIX_WINE, VELTRIX_WIN_EXE}}, {"posix", {VELTRIX_EXE}}};
}

struct Trip {
  RunResult Run;
  RunResult Script;
  std::string Log;
};

// Runs build in dir/run with args, then the script it wrote from dir itself.
Trip RunAndCopy(const Build& build, const std::string& dir, const std::vector<std::string>& args) {
  Trip trip;
  const std::string run = dir + "/run";
  fs::create_directories(run);
  std::vector<std::string> argv = build.Argv;
  argv.insert(argv.end(), args.begin(), args.end());
  trip.Run = RunExecutable(argv, run, kEnvironment);
  if (trip.Run.ExitCode != 0) return trip;
  trip.Log = ReadFile(run + "/logfile.txt");
  trip.Script = RunExecutable({VELTRIX_WINE, "cmd", "/c", WinPath(run) + "\\VeltrixCopy.cmd"}, dir,
                              kEnvironment);
  return trip;
}

bool IsAsciiText(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Whether the log names path (below the source S, ASCII) as a file the script cannot copy.
bool Reported(const std::string& log, const std::string& S, std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return log.find("Script cannot copy file \"" + S + "\\" + path + "\": ") != std::string::npos;
}

// Every file that arrived is a file of the tree with its bytes, one that the run did not report
// (where its path is ASCII, which both builds' logs show as it is), and every file of the tree
// but the notTaken that did not fit arrived or was reported. Paths are compared ignoring case as
// Windows does.
void ExpectEachArrivedOrReported(const std::map<std::string, std::string>& tree,
                                 const std::map<std::string, std::string>& arrived,
                                 const std::string& log, const std::string& S,
                                 size_t notTaken = 0) {
  std::multimap<std::string, std::string> byFold;
  for (const auto& [path, content] : tree) byFold.emplace(CaseFolded(path), path);
  for (const auto& [path, content] : arrived) {
    auto [first, last] = byFold.equal_range(CaseFolded(path));
    ASSERT_NE(first, last) << path << " is no file of the tree";
    bool matched = false;
    for (auto it = first; it != last; ++it) {
      const std::string& source = it->second;
      bool ascii = IsAsciiText(source);
      if (tree.at(source) == content && !(ascii && Reported(log, S, source))) matched = true;
    }
    EXPECT_TRUE(matched) << path << " arrived with the bytes of no file the run took";
  }
  EXPECT_EQ(arrived.size() + CountOf(log, "Script cannot copy file") + notTaken, tree.size())
      << log;
}

// The tree of every point: names that differ only in case, a locale's equal names, names the
// command interpreter cannot reach, and what it would reach instead.
void MakeCaseAndNameTree(const std::string& src) {
  struct File {
    std::string path;
    std::string utc;
    int64_t size = 0;  // 0: the path as text
  } files[] = {
      {"index.html", "2007-01-01 10:00:00"},
      {"Index.html", "2007-01-02 10:00:00"},  // newer: taken
      {"xt_MARK.h", "2007-01-01 10:00:01"},
      {"xt_mark.h", "2007-01-01 10:00:02"},
      {"Docs/a.txt", "2007-01-03 10:00:00"},
      {"docs/a.txt", "2007-01-01 10:00:00"},
      {"docs/b.txt", "2007-01-01 10:00:00"},  // into the one directory of Docs and docs
      {"strasse/1.txt", "2007-01-01 10:00:00"},
      {"stra\xc3\x9f\x65/2.txt", "2007-01-01 10:00:00"},
      {"stra\xc3\x9f\x65/3.txt", "2007-01-01 10:00:00"},
      {"ae/x", "2007-01-01 10:00:00"},
      {"\xc3\xa6/y", "2007-01-01 10:00:00"},
      {"notes.", "2007-01-04 10:00:00"},
      {"notes", "2006-01-01 10:00:00", 3 * 1024 * 1024},  // too large for a medium of 1 MB
      {"memo ", "2007-01-04 10:00:00"},
      {"dir./f.txt", "2007-01-04 10:00:00"},
      {"..../h", "2007-01-04 10:00:00"},
      {"nul.txt", "2007-01-04 10:00:00"},
      {"prn.log", "2007-01-04 10:00:00"},
      {"aux/file.txt", "2007-01-04 10:00:00"},
      {"com1", "2007-01-04 10:00:00"},
      {"Com2.txt", "2007-01-04 10:00:00"},
  };
  for (const File& f : files) {
    std::string path = src + "/" + f.path;
    fs::create_directories(fs::path(path).parent_path());
    if (f.size > 0) {
      MakeFile(path, f.size, f.utc);
    } else {
      MakeFileWithText(path, "bytes of " + f.path);
      SetFileTime(path, f.utc);
    }
  }
}

TEST(WindowsPaths, CaseDevicesAndTrailingDotsRoundTripFromRelativePaths) {
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  MakeCaseAndNameTree(dir / "src");
  const std::map<std::string, std::string> tree = FilesACopyReads(dir / "src");
  ASSERT_EQ(tree.size(), 22u);
  const std::string S = Upper(WinPath(dir / "src"));
  for (const Build& build : Builds()) {
    SCOPED_TRACE(build.Name);
    const std::string where = dir / build.Name;
    // Relative paths, from dir/<build>/run: the script, run from elsewhere, still finds them.
    Trip trip = RunAndCopy(build, where, {"..\\..\\src", "..\\out", "/S1"});
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    EXPECT_EQ(trip.Script.ExitCode, 0) << trip.Script.Out << trip.Script.Err;
    const std::map<std::string, std::string> arrived =
        FilesACopyReads(where + "/out/" + Upper(dir.Path().substr(1)) + "/SRC");
    ExpectEachArrivedOrReported(tree, arrived, trip.Log, S, 1);
    // The newer of each pair, both directories a locale takes for one, and nothing the
    // interpreter would have read in place of a name it cannot reach.
    auto index = arrived.find("Index.html");
    ASSERT_NE(index, arrived.end());
    EXPECT_EQ(index->second, "bytes of Index.html");
    EXPECT_EQ(arrived.count("index.html"), 0u);
    EXPECT_EQ(arrived.count("xt_mark.h"), 1u);
    EXPECT_EQ(arrived.count("strasse/1.txt"), 1u);
    EXPECT_EQ(arrived.count("stra\xc3\x9f\x65/2.txt"), 1u);
    EXPECT_EQ(arrived.count("stra\xc3\x9f\x65/3.txt"), 1u);
    EXPECT_EQ(arrived.count("ae/x"), 1u);
    EXPECT_EQ(arrived.count("\xc3\xa6/y"), 1u);
    EXPECT_EQ(arrived.count("notes"), 0u);
    EXPECT_EQ(CountOf(trip.Log, "Script cannot copy file"), 12u) << trip.Log;
    // The Linux build says why in its user's words: that user runs the .sh.
    EXPECT_NE(trip.Run.Out.find(build.Name == "exe" ? "Warning: 12 files cannot be copied by "
                                                      "VeltrixCopy.cmd"
                                                    : "Warning: 12 files are on no medium: "
                                                      "Windows and its discs cannot hold"),
              std::string::npos)
        << trip.Run.Out;
  }
}

TEST(WindowsPaths, DocumentationTreeOfThisMachineRoundTrips) {
  // Trees nobody here wrote: every file taken, every file it names arrives with its own bytes.
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  const std::string doc = "/usr/share/doc";
  const std::map<std::string, std::string> tree = FilesACopyReads(doc);
  ASSERT_GT(tree.size(), 100u);
  TempDir dir;
  for (const Build& build : Builds()) {
    SCOPED_TRACE(build.Name);
    const std::string where = dir / build.Name;
    Trip trip = RunAndCopy(build, where, {WinPath(doc), "..\\out"});
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    EXPECT_EQ(trip.Log.find("Couldn't include"), std::string::npos);
    const std::map<std::string, std::string> arrived =
        FilesACopyReads(where + "/out/USR/SHARE/DOC");
    ExpectEachArrivedOrReported(tree, arrived, trip.Log, "Z:\\USR\\SHARE\\DOC");
  }
}

TEST(WindowsPaths, WildcardsReachOnlyWhatThePlanTook) {
  // Names code page 437 lacks, each beside a name its wildcard would match too, which the plan did
  // not take (too large for the medium): those are reported, never copied in its stead.
  if (!WineBuildPresent()) GTEST_SKIP() << "MinGW-w64 or Wine is not on this machine";
  TempDir dir;
  struct File {
    std::string path;
    int64_t size;
    std::string utc;
  } files[] = {
      {"only\xe2\x80\x99one.txt", 10, "2007-03-05 10:00:00"},             // only’one.txt
      {"x\xe2\x80\x99.txt", 10, "2007-03-04 10:00:00"},                   // x’.txt
      {"x-.txt", 2 * 1024 * 1024, "2007-03-01 10:00:00"},                 // and x-.txt, not taken
      {"\xc5\x81\xc3\xb3\x64\xc5\xba/a.txt", 10, "2007-03-04 10:00:00"},  // Łódź/a.txt
      {"L\xc3\xb3\x64z/b.txt", 2 * 1024 * 1024, "2007-03-01 10:00:00"},   // Lódz/b.txt, not taken
  };
  for (const File& f : files) {
    std::string path = dir / ("src/" + f.path);
    fs::create_directories(fs::path(path).parent_path());
    MakeFileWithText(path, std::string(static_cast<size_t>(f.size), 'b'));
    SetFileTime(path, f.utc);
  }
  const std::string S = Upper(WinPath(dir / "src"));
  for (const Build& build : Builds()) {
    SCOPED_TRACE(build.Name);
    const std::string where = dir / build.Name;
    Trip trip = RunAndCopy(build, where, {WinPath(dir / "src"), "..\\out", "/S1"});
    ASSERT_EQ(trip.Run.ExitCode, 0) << trip.Run.Out << trip.Run.Err;
    const std::map<std::string, std::string> arrived =
        FilesACopyReads(where + "/out/" + Upper(dir.Path().substr(1)) + "/SRC");
    std::vector<std::string> names;
    for (const auto& [path, content] : arrived) names.push_back(path);
    EXPECT_EQ(names, std::vector<std::string>{"only\xe2\x80\x99one.txt"});
    EXPECT_EQ(CountOf(trip.Log,
                      "\": the command interpreter cannot read its path back, and no "
                      "wildcard picks it alone"),
              2u)
        << trip.Log;
  }
}

}  // namespace
}  // namespace veltrix::testing
