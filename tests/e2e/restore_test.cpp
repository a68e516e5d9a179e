// The way back: two weeks of media recorded in the catalog, the source then lost, and /R planning
// one script per medium needed that puts the newest version of each file back where it stood,
// with its time; /V in the restore's directory proves the target against the catalog's digests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

std::string Binary(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) % 251);
  return bytes;
}

std::string RecordedLabel(const RunResult& verify) {
  std::smatch m;
  const std::regex recorded("Recorded in [^\r]* as \"([^\"]*)\": ");
  return std::regex_search(verify.Out, m, recorded) ? m[1].str() : std::string();
}

// Every file below root, by its path below root: its bytes and its last write (seconds).
using TTree = std::map<std::string, std::pair<std::string, int64_t>>;
TTree TreeOf(const std::string& root) {
  TTree tree;
  if (!std::filesystem::exists(root)) return tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    stat(entry.path().c_str(), &st);
    tree[entry.path().lexically_relative(root).string()] = {ReadFile(entry.path().string()),
                                                            static_cast<int64_t>(st.st_mtime)};
  }
  return tree;
}

class RestoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src/photos");
    MakeDir(dir_ / "src/docs");
    MakeDir(dir_ / "run");
    MakeDir(dir_ / "back");
    Put("photos/a.jpg", Binary(300000, 1), "2026-10-01 08:00:00");
    Put("photos/b.jpg", Binary(200000, 2), "2026-10-02 08:00:00");
    Put("docs/report.txt", "first draft\n", "2026-11-20 09:00:00");
    Put("notes.txt", "buy milk\n", "2026-11-25 18:00:00");
  }
  void Put(const std::string& relative, const std::string& content, const std::string& utc) {
    MakeFileWithText(dir_ / ("src/" + relative), content);
    SetFileTime(dir_ / ("src/" + relative), utc);
  }
  RunResult Run(const std::vector<std::string>& args, const std::string& run = "run") {
    return RunProgram(args, dir_ / run);
  }
  // A week's medium: planned into dest, copied, checked and recorded; its label.
  std::string Week(const std::string& dest, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{WinPath(dir_ / "src"), WinPath(dir_ / dest)};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult plan = Run(args);
    EXPECT_EQ(plan.ExitCode, 0) << plan.Out;
    EXPECT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / "run", {}).ExitCode, 0);
    RunResult check = Run({"/V"});
    EXPECT_EQ(check.ExitCode, 0) << check.Out;
    return RecordedLabel(check);
  }
  // /R into back/<target> with the run's catalog.
  RunResult Restore(const std::string& target, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"/R", WinPath(dir_ / ("back/" + target))};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-K" + dir_ / "run/VeltrixCatalog.txt");
    return Run(args, "back");
  }
  RunResult Script(size_t n, const std::vector<std::string>& root) {
    std::vector<std::string> argv{"/bin/sh", "VeltrixRestore" + std::to_string(n) + ".sh"};
    argv.insert(argv.end(), root.begin(), root.end());
    return RunExecutable(argv, dir_ / "back", {});
  }
  // Where the source's file relative stands below a medium's root, and below a restore's target.
  std::string Below(const std::string& root, const std::string& relative) {
    return dir_ / (root + "/" + Upper(dir_.Path().substr(1)) + "/SRC/" + relative);
  }
  std::string SourceText(const std::string& relative) {
    return Upper(WinPath(dir_ / "src")) + "\\" + relative;
  }

  // Two weeks: everything, then the notes changed; the source then lost. The expected tree of
  // the newest versions is kept before it goes.
  void TwoWeeksThenTheSourceLost() {
    label1_ = Week("week1");
    Put("notes.txt", "buy milk and bread\n", "2026-12-02 18:00:00");
    label2_ = Week("week2", {"/I"});
    ASSERT_FALSE(label1_.empty());
    ASSERT_FALSE(label2_.empty());
    expected_ = TreeOf(dir_ / "src");
    std::filesystem::remove_all(dir_ / "src");
  }

  TempDir dir_;
  std::string label1_;
  std::string label2_;
  TTree expected_;
};

TEST_F(RestoreTest, EveryFileComesBackFromTheMediumWithItsNewestVersionWithItsTime) {
  TwoWeeksThenTheSourceLost();
  RunResult plan = Restore("all");
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
  // The medium that brings most back goes in first.
  const size_t first = plan.Out.find("VeltrixRestore1.cmd and .sh: \"" + label1_ + "\", 3 files, ");
  const size_t second =
      plan.Out.find("VeltrixRestore2.cmd and .sh: \"" + label2_ + "\", 1 file, 2K");
  EXPECT_NE(first, std::string::npos) << plan.Out;
  EXPECT_NE(second, std::string::npos) << plan.Out;
  EXPECT_LT(first, second);
  EXPECT_FALSE(Exists(dir_ / "back/VeltrixRestore3.cmd"));
  const std::string log = ReadFile(dir_ / "back/restorelog.txt");
  EXPECT_EQ(CountOf(log, "From \"" + label1_ + "\", version of "), 3u) << log;
  EXPECT_NE(log.find("From \"" + label2_ + "\", version of 12/2/2026 6:00:00 PM: \"" +
                     SourceText("notes.txt") + "\"\r\n"),
            std::string::npos)
      << log;

  // Each script refuses what is no root of its medium, and copies nothing then.
  RunResult none = Script(1, {});
  EXPECT_EQ(none.ExitCode, 1);
  EXPECT_NE(none.Err.find("give the root of the medium \"" + label1_ + "\""), std::string::npos)
      << none.Err;
  RunResult wrong = Script(1, {dir_ / "week2"});
  EXPECT_EQ(wrong.ExitCode, 1);
  EXPECT_NE(wrong.Err.find("holds none of the medium \"" + label1_ + "\""), std::string::npos)
      << wrong.Err;
  // Last week's medium holds this medium's first file too, in its older version: the record at
  // its root says whose it is.
  RunResult older = Script(2, {dir_ / "week1"});
  EXPECT_EQ(older.ExitCode, 1);
  EXPECT_NE(older.Err.find("holds a record (VeltrixMedium.txt) that does not name the medium \"" +
                           label2_ + "\""),
            std::string::npos)
      << older.Err;
  EXPECT_FALSE(Exists(dir_ / "back/all"));

  RunResult one = Script(1, {dir_ / "week1/"});
  EXPECT_EQ(one.ExitCode, 0) << one.Err;
  RunResult two = Script(2, {dir_ / "week2"});
  EXPECT_EQ(two.ExitCode, 0) << two.Err;
  EXPECT_EQ(TreeOf(Below("back/all", "")), expected_);

  // /V here proves the target by the catalog's digests, the source being gone.
  RunResult proof = Run({"/V"}, "back");
  EXPECT_EQ(proof.ExitCode, 0) << proof.Out;
  EXPECT_NE(proof.Out.find("Verified 4 files, 494K: 4 equal, 0 missing, 0 different"),
            std::string::npos)
      << proof.Out;
  EXPECT_NE(proof.Out.find("4 checked against the catalog's digests"), std::string::npos);
  MakeFileWithText(Below("back/all", "notes.txt"), "buy milk and brean\n");
  std::filesystem::remove(Below("back/all", "photos/a.jpg"));
  RunResult bad = Run({"/V"}, "back");
  EXPECT_EQ(bad.ExitCode, 1) << bad.Out;
  const std::string report = ReadFile(dir_ / "back/verifyfile.txt");
  EXPECT_NE(report.find("notes.txt"), std::string::npos) << report;
  EXPECT_NE(report.find("a.jpg"), std::string::npos) << report;

  // A record changed since the restore was planned proves nothing, and is refused in one line.
  std::string record = ReadFile(dir_ / "back/VeltrixRestore.txt");
  record[record.find("notes.txt")] = 'N';
  MakeFileWithText(dir_ / "back/VeltrixRestore.txt", record);
  RunResult changed = Run({"/V"}, "back");
  EXPECT_EQ(changed.ExitCode, 1);
  EXPECT_EQ(changed.Out.rfind("Error: VeltrixRestore.txt is not a record VeltrixDate wrote", 0), 0u)
      << changed.Out;
  EXPECT_EQ(CrLfLines(changed.Out).size(), 1u) << changed.Out;

  // A copy that fails is said, the others go on, and the script ends with status 1.
  std::filesystem::remove_all(Below("back/all", ""));
  std::filesystem::remove(Below("week1", "photos/b.jpg"));
  RunResult lost = Script(1, {dir_ / "week1"});
  EXPECT_EQ(lost.ExitCode, 1);
  EXPECT_NE(lost.Err.find("not copied: "), std::string::npos) << lost.Err;
  EXPECT_TRUE(Exists(Below("back/all", "photos/a.jpg")));

  // A directory where a file goes is no place for it: the copy is said to fail, never put into it.
  MakeDir(Below("back/all", "notes.txt"));
  RunResult intoDirectory = Script(2, {dir_ / "week2"});
  EXPECT_EQ(intoDirectory.ExitCode, 1);
  EXPECT_NE(intoDirectory.Err.find("not copied: "), std::string::npos) << intoDirectory.Err;
  EXPECT_TRUE(ListDir(Below("back/all", "notes.txt")).empty());
}

TEST_F(RestoreTest, APartByTextAndTheStateAsOfADay) {
  TwoWeeksThenTheSourceLost();
  // An earlier restore's scripts do not stay beside a later one's.
  ASSERT_EQ(Restore("all").ExitCode, 0);
  struct Case {
    std::string Target;
    std::vector<std::string> Args;
    size_t Media;
    std::vector<std::string> Files;  // below the source, as restored
    std::string Notes;               // the notes' text where restored
  } cases[] = {
      {"photos", {"photos"}, 1, {"photos/a.jpg", "photos/b.jpg"}, ""},
      {"notes", {"notes"}, 1, {"notes.txt"}, "buy milk and bread\n"},
      {"nov30",
       {"/T2026-11-30"},
       1,
       {"docs/report.txt", "notes.txt", "photos/a.jpg", "photos/b.jpg"},
       "buy milk\n"},
      {"dec2",
       {"/T2026-12-02"},
       2,
       {"docs/report.txt", "notes.txt", "photos/a.jpg", "photos/b.jpg"},
       "buy milk and bread\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    RunResult plan = Restore(c.Target, c.Args);
    ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
    EXPECT_EQ(Exists(dir_ / "back/VeltrixRestore2.sh"), c.Media == 2);
    for (size_t n = 1; n <= c.Media; ++n) {
      const std::string label =
          plan.Out.find("VeltrixRestore" + std::to_string(n) + ".cmd and .sh: \"" + label1_ +
                        "\"") != std::string::npos
              ? "week1"
              : "week2";
      EXPECT_EQ(Script(n, {dir_ / label}).ExitCode, 0);
    }
    const TTree tree = TreeOf(Below("back/" + c.Target, ""));
    std::vector<std::string> names;
    for (const auto& [name, file] : tree) names.push_back(name);
    EXPECT_EQ(names, c.Files);
    if (!c.Notes.empty()) {
      EXPECT_EQ(tree.at("notes.txt").first, c.Notes);
    }
    EXPECT_EQ(Run({"/V"}, "back").ExitCode, 0);
  }

  // Nothing matching: one line, exit 1, and no script.
  RunResult nothing = Restore("none", {"nowhere"});
  EXPECT_EQ(nothing.ExitCode, 1);
  EXPECT_EQ(CrLfLines(nothing.Out).size(), 1u) << nothing.Out;
  EXPECT_NE(nothing.Out.find("Nothing to restore: "), std::string::npos) << nothing.Out;
  EXPECT_EQ(Restore("early", {"/T2026-09-30"}).ExitCode, 1);
  EXPECT_FALSE(Exists(dir_ / "back/VeltrixRestore1.cmd"));

  // Refused: a target that exists, a day no calendar has, a form that is no day.
  RunResult exists = Restore("../run");
  EXPECT_EQ(exists.ExitCode, 1);
  EXPECT_NE(exists.Out.find("Error: Target Path Exists."), std::string::npos) << exists.Out;
  // A directory that holds a plan's script, which /V there would check instead.
  MakeFileWithText(dir_ / "back/VeltrixCopy.cmd", "");
  RunResult planHere = Restore("x");
  EXPECT_EQ(planHere.ExitCode, 1);
  EXPECT_NE(planHere.Out.find("plan the restore in a directory of its own"), std::string::npos)
      << planHere.Out;
  std::filesystem::remove(dir_ / "back/VeltrixCopy.cmd");
  for (const std::string day : {"/T2026-02-30", "/T2026-1-5", "/Tyesterday"}) {
    RunResult refused = Restore("x", {day});
    EXPECT_EQ(refused.ExitCode, 1) << day;
    EXPECT_NE(refused.Out.find("Error: /T"), std::string::npos) << refused.Out;
  }
}

TEST_F(RestoreTest, AFileOnlyOnAMediumFoundNotWholeIsRestoredAndNamedSo) {
  TwoWeeksThenTheSourceLost();
  // The second week's disc rots; its check, against the digests, marks it not whole.
  MakeFileWithText(Below("week2", "notes.txt"), "buy milk and brea\n");
  RunResult check = Run({"/V"});
  ASSERT_EQ(check.ExitCode, 1) << check.Out;
  ASSERT_NE(check.Out.find("as not whole"), std::string::npos) << check.Out;

  RunResult plan = Restore("all");
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
  EXPECT_NE(plan.Out.find("VeltrixRestore2.cmd and .sh: \"" + label2_ +
                          "\" (found not whole), 1 file, 2K"),
            std::string::npos)
      << plan.Out;
  EXPECT_NE(plan.Out.find("Not whole: \"" + SourceText("notes.txt") + "\" is only on \"" + label2_ +
                          "\", which a check found not whole."),
            std::string::npos)
      << plan.Out;
  EXPECT_NE(plan.Out.find("Warning: 1 file comes only from media a check found not whole"),
            std::string::npos)
      << plan.Out;
  EXPECT_NE(ReadFile(dir_ / "back/restorelog.txt")
                .find("Not whole: from \"" + label2_ + "\", version of "),
            std::string::npos);
  // What the rotted medium gives back is found different from the catalog's digest.
  ASSERT_EQ(Script(1, {dir_ / "week1"}).ExitCode, 0);
  ASSERT_EQ(Script(2, {dir_ / "week2"}).ExitCode, 0);
  RunResult proof = Run({"/V"}, "back");
  EXPECT_EQ(proof.ExitCode, 1) << proof.Out;
  EXPECT_NE(proof.Out.find("3 equal, 0 missing, 1 different"), std::string::npos) << proof.Out;
}

TEST_F(RestoreTest, WhatTheCmdCannotNameIsSaidAndTheShCopiesIt) {
  TwoWeeksThenTheSourceLost();
  // A target so deep that no copy's path below it is within what the command interpreter takes.
  const std::string deep = "deep/" + std::string(200, 'x');
  MakeDir(dir_ / "back/deep");
  RunResult plan = Restore(deep);
  ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
  EXPECT_NE(plan.Out.find("\", 3 files, 492K; the .cmd cannot copy 3 files"), std::string::npos)
      << plan.Out;
  EXPECT_NE(plan.Out.find("Warning: the .cmd scripts cannot copy 4 files"), std::string::npos)
      << plan.Out;
  const std::string log = ReadFile(dir_ / "back/restorelog.txt");
  EXPECT_EQ(CountOf(log, " cannot copy \""), 4u) << log;
  EXPECT_NE(log.find("VeltrixRestore1.cmd cannot copy \"" + SourceText("photos\\a.jpg") +
                     "\": its destination path is longer than the command interpreter takes; the "
                     ".sh copies it"),
            std::string::npos)
      << log;
  const std::string cmd = ReadFile(dir_ / "back/VeltrixRestore1.cmd");
  EXPECT_EQ(CountOf(cmd, "copy \""), 0u);
  EXPECT_NE(cmd.find("can copy none of the medium's files; see restorelog.txt."),
            std::string::npos);
  ASSERT_EQ(Script(1, {dir_ / "week1"}).ExitCode, 0);
  ASSERT_EQ(Script(2, {dir_ / "week2"}).ExitCode, 0);
  EXPECT_EQ(TreeOf(Below("back/" + deep, "")), expected_);
}

TEST_F(RestoreTest, AnIncrementalRunCountsTheCataloguedFilesItNoLongerFinds) {
  label1_ = Week("week1");
  // Nothing gone: no word of it.
  Put("notes.txt", "buy milk and bread\n", "2026-12-02 18:00:00");
  RunResult same = Run({WinPath(dir_ / "src"), WinPath(dir_ / "week2"), "/I"});
  ASSERT_EQ(same.ExitCode, 0) << same.Out;
  EXPECT_EQ(same.Out.find("not found: gone"), std::string::npos) << same.Out;
  // Two files lost (one of them changed since, the other gone), one changed: two are gone.
  std::filesystem::remove(dir_ / "src/photos/b.jpg");
  std::filesystem::remove(dir_ / "src/docs/report.txt");
  RunResult gone = Run({WinPath(dir_ / "src"), WinPath(dir_ / "week3"), "/I"});
  ASSERT_EQ(gone.ExitCode, 0) << gone.Out;
  EXPECT_NE(gone.Out.find("Incremental (/I): 2 files the catalog holds below this source were "
                          "not found: gone since a medium took them"),
            std::string::npos)
      << gone.Out;
  const std::string log = ReadFile(dir_ / "run/logfile.txt");
  EXPECT_EQ(CountOf(log, "Gone from the source since a medium of the catalog took it: \""), 1u)
      << log;
  EXPECT_TRUE(log.find("took it: \"" + SourceText("photos\\b.jpg") + "\" and 1 more") !=
                  std::string::npos ||
              log.find("took it: \"" + SourceText("docs\\report.txt") + "\" and 1 more") !=
                  std::string::npos)
      << log;
  // Another source's files are none of this one's.
  MakeDir(dir_ / "other");
  MakeFileWithText(dir_ / "other/x.txt", "x");
  RunResult other = Run({WinPath(dir_ / "other"), WinPath(dir_ / "week4"), "/I"});
  ASSERT_EQ(other.ExitCode, 0) << other.Out;
  EXPECT_EQ(other.Out.find("not found: gone"), std::string::npos) << other.Out;
}

}  // namespace
}  // namespace veltrix::testing
