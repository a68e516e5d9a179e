// The catalog of verified media over a user's month: /V records each medium it finds equal, an
// incremental run (/I) takes only what no medium holds, /W says which medium holds a file, and a
// medium checked once its source is gone is compared with the digests recorded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <thread>

#include "catalog/catalog.h"
#include "catalog/catalog_text.h"
#include "records/medium_record_text.h"
#include "support/fault_platform.h"
#include "support/fixture_tree.h"
#include "util/textfile.h"

namespace veltrix::testing {
namespace {

std::string Binary(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) % 251);
  return bytes;
}

// The label /V recorded a medium under, from its console.
std::string RecordedLabel(const RunResult& verify) {
  std::smatch m;
  const std::regex recorded("Recorded in [^\r]* as \"([^\"]*)\": ");
  return std::regex_search(verify.Out, m, recorded) ? m[1].str() : std::string();
}

class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src/photos");
    MakeDir(dir_ / "src/docs");
    MakeDir(dir_ / "run");
    Put("photos/a.jpg", Binary(300000, 1), "2026-10-01 08:00:00");
    Put("photos/b.jpg", Binary(200000, 2), "2026-10-02 08:00:00");
    Put("docs/report.txt", "first draft\n", "2026-11-20 09:00:00");
    Put("notes.txt", "buy milk\n", "2026-11-25 18:00:00");
  }
  void Put(const std::string& relative, const std::string& content, const std::string& utc) {
    MakeFileWithText(dir_ / ("src/" + relative), content);
    SetFileTime(dir_ / ("src/" + relative), utc);
  }
  RunResult Plan(const std::string& dest, std::vector<std::string> extra = {},
                 const std::string& run = "run") {
    std::vector<std::string> args{WinPath(dir_ / "src"), WinPath(dir_ / dest)};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(args, dir_ / run);
  }
  int Copy(const std::string& run = "run") {
    return RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir_ / run, {}).ExitCode;
  }
  RunResult Run(const std::vector<std::string>& args, const std::string& run = "run") {
    return RunProgram(args, dir_ / run);
  }
  // Where a run's copy of the source's file lies below dest.
  std::string CopyOf(const std::string& dest, const std::string& relative) {
    return dir_ / (dest + "/" + Upper(dir_.Path().substr(1)) + "/SRC/" + relative);
  }
  std::string Catalog(const std::string& run = "run") {
    return ReadFile(dir_ / (run + "/VeltrixCatalog.txt"));
  }

  TempDir dir_;
};

TEST_F(CatalogTest, AMonthOfBackupsTakesEachFileOnceAndFindsItsMedium) {
  // Week 1: every file, copied, checked and recorded.
  ASSERT_EQ(Plan("week1").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  RunResult first = Run({"/V"});
  ASSERT_EQ(first.ExitCode, 0) << first.Out;
  const std::string label1 = RecordedLabel(first);
  EXPECT_TRUE(std::regex_match(label1, std::regex(R"(\d{4}-\d\d-\d\d #1)"))) << first.Out;
  EXPECT_EQ(Catalog().rfind("VeltrixCatalog 2\n", 0), 0u);

  // Week 2: the notes changed, a photo was added; the rest is on medium 1 already.
  Put("notes.txt", "buy milk and bread\n", "2026-12-02 18:00:00");
  Put("photos/c.jpg", Binary(100000, 3), "2026-12-01 12:00:00");
  RunResult second = Plan("week2", {"/I"});
  ASSERT_EQ(second.ExitCode, 0) << second.Out;
  const std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  EXPECT_EQ(CopiedNames(script), (std::vector<std::string>{"notes.txt", "c.jpg"}));
  EXPECT_NE(second.Out.find("Incremental (/I): 3 files, 492K left out, already on \"" + label1 +
                            "\": 3 files, 492K; see \"Already on medium\" in logfile.txt"),
            std::string::npos)
      << second.Out;
  const std::string log = ReadFile(dir_ / "run/logfile.txt");
  EXPECT_EQ(CountOf(log, "Already on medium \"" + label1 + "\": \""), 3u);
  EXPECT_NE(log.find("photos\\a.jpg\"\r\n"), std::string::npos);
  EXPECT_NE(log.find("3 files, 492K already on media of the catalog\r\n"), std::string::npos);
  ASSERT_EQ(Copy(), 0);
  RunResult recorded2 = Run({"/V"});
  ASSERT_EQ(recorded2.ExitCode, 0) << recorded2.Out;
  const std::string label2 = RecordedLabel(recorded2);
  EXPECT_TRUE(std::regex_match(label2, std::regex(R"(\d{4}-\d\d-\d\d #2)"))) << recorded2.Out;

  // A third run with /I has nothing left to take, and says so (in a directory of its own, where
  // the second's script stays).
  MakeDir(dir_ / "run3");
  RunResult nothing = Plan("week3", {"/I", "-K" + dir_ / "run/VeltrixCatalog.txt"}, "run3");
  EXPECT_EQ(nothing.ExitCode, 0) << nothing.Out;
  EXPECT_NE(nothing.Out.find("Nothing new to back up: every file found is on a medium of the "
                             "catalog."),
            std::string::npos)
      << nothing.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run3/VeltrixCopy.cmd")), std::vector<std::string>{});

  // Which medium holds it: each version on its own, the newest first.
  RunResult notes = Run({"/Wnotes"});
  EXPECT_EQ(notes.ExitCode, 0);
  const size_t newer = notes.Out.find(label2 + "  ");
  const size_t older = notes.Out.find(label1 + "  ");
  ASSERT_NE(newer, std::string::npos) << notes.Out;
  ASSERT_NE(older, std::string::npos) << notes.Out;
  EXPECT_LT(newer, older);
  EXPECT_NE(notes.Out.find("19 bytes"), std::string::npos) << notes.Out;
  EXPECT_NE(notes.Out.find("Found 2 files whose path holds \"notes\", in the catalog of 2 media."),
            std::string::npos)
      << notes.Out;
  RunResult photo = Run({"/Wphotos\\c"});
  EXPECT_EQ(photo.ExitCode, 0);
  EXPECT_NE(photo.Out.find(label2 + "  "), std::string::npos) << photo.Out;
  EXPECT_EQ(photo.Out.find(label1 + "  "), std::string::npos) << photo.Out;
  EXPECT_EQ(Run({"/WPHOTOS"}).ExitCode, 1) << "the Linux build keeps letter case";
  EXPECT_EQ(Run({"/Wnowhere"}).ExitCode, 1);

  // Years later: the source is gone, and one byte of the first disc has rotted.
  std::filesystem::remove_all(dir_ / "src");
  std::string rotted = ReadFile(CopyOf("week1", "photos/b.jpg"));
  rotted[150000] ^= 0x20;
  MakeFileWithText(CopyOf("week1", "photos/b.jpg"), rotted);
  // Checked by its label from a directory without a plan: here lies the second's.
  MakeDir(dir_ / "later");
  RunResult old =
      Run({"/V", "/L" + label1, WinPath(dir_ / "week1"), "-K" + dir_ / "run/VeltrixCatalog.txt"},
          "later");
  EXPECT_EQ(old.ExitCode, 1) << old.Out;
  EXPECT_EQ(ReadFile(dir_ / "later/verifyfile.txt"),
            "Differs from the digest the catalog recorded: \"" +
                WinPath(CopyOf("week1", "photos/b.jpg")) + "\" recorded from \"" +
                Upper(WinPath(dir_ / "src")) + "\\photos\\b.jpg\"\r\n");
  EXPECT_NE(old.Out.find("4 files, 494K: 3 equal, 0 missing, 1 different"), std::string::npos)
      << old.Out;
  // The second disc, with its script at hand: every file by its digest.
  RunResult whole = Run({"/V"});
  EXPECT_EQ(whole.ExitCode, 0) << whole.Out;
  EXPECT_NE(whole.Out.find("2 checked against the catalog's digests"), std::string::npos);
  std::filesystem::remove(CopyOf("week2", "photos/c.jpg"));
  RunResult lost = Run({"/V"});
  EXPECT_EQ(lost.ExitCode, 1) << lost.Out;
  EXPECT_NE(ReadFile(dir_ / "run/verifyfile.txt")
                .find("Missing (its source is gone or changed): \"" +
                      WinPath(CopyOf("week2", "photos/c.jpg")) + "\""),
            std::string::npos);
}

TEST_F(CatalogTest, OnlyAMediumFoundEqualIsRecordedAndEachLabelOnce) {
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  const std::string copy = CopyOf("out", "notes.txt");
  MakeFileWithText(copy, "buy mild\n");
  RunResult bad = Run({"/V"});
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Out.find("Not recorded in VeltrixCatalog.txt: not every file is equal."),
            std::string::npos)
      << bad.Out;
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCatalog.txt"));

  // The catalog kept apart from the run, named Linux's way.
  MakeFileWithText(copy, "buy milk\n");
  const std::string kept = dir_ / "kept/catalog.txt";
  MakeDir(dir_ / "kept");
  RunResult good = Run({"/V", "/LHoliday 2026", "-K" + kept});
  EXPECT_EQ(good.ExitCode, 0) << good.Out;
  EXPECT_EQ(RecordedLabel(good), "Holiday 2026");
  // Checked again, it is recorded once.
  RunResult again = Run({"/V", "-K" + kept});
  EXPECT_EQ(again.ExitCode, 0);
  EXPECT_NE(again.Out.find("This medium is in " + WinPath(kept) + " as \"Holiday 2026\"."),
            std::string::npos)
      << again.Out;

  // A label names one medium: given again where another run's script lies, it is refused, for
  // this medium is not the one it names; where no plan lies, it checks the medium it names, as
  // recorded, and records nothing.
  MakeDir(dir_ / "run2");
  ASSERT_EQ(Plan("out2", {}, "run2").ExitCode, 0);
  ASSERT_EQ(Copy("run2"), 0);
  const std::string before = ReadFile(kept);
  RunResult refused = Run({"/V", "/LHoliday 2026", "-K" + kept}, "run2");
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_EQ(refused.Out, "Error: " + WinPath(kept) +
                             " holds \"Holiday 2026\" as another medium than the one "
                             "VeltrixCopy.cmd here copies: nothing was checked. Give this medium "
                             "another label; check \"Holiday 2026\" from a directory without a "
                             "plan.\r\n");
  EXPECT_FALSE(Exists(dir_ / "run2/verifyfile.txt"));
  MakeDir(dir_ / "elsewhere");
  RunResult named = Run({"/V", "/LHoliday 2026", "-K" + kept}, "elsewhere");
  EXPECT_EQ(named.ExitCode, 0) << named.Out;
  EXPECT_EQ(
      named.Out.rfind("Checking \"Holiday 2026\" as " + WinPath(kept) + " recorded it on ", 0), 0u)
      << named.Out;
  EXPECT_EQ(ReadFile(kept), before);
  EXPECT_EQ(CountOf(before, "\nM\t"), 1u);
}

TEST_F(CatalogTest, OneStagingFolderWeekAfterWeekIsANewMediumEachWeek) {
  // Each week: the staging folder made afresh, copied, checked, and burned (copied aside).
  auto week = [&](int n, std::vector<std::string> args) {
    std::filesystem::remove_all(dir_ / "stage");
    RunResult plan = Plan("stage", args);
    EXPECT_EQ(plan.ExitCode, 0) << plan.Out;
    EXPECT_EQ(Copy(), 0);
    RunResult check = Run({"/V"});
    std::filesystem::copy(dir_ / "stage", dir_ / ("disc" + std::to_string(n)),
                          std::filesystem::copy_options::recursive);
    return check;
  };
  ASSERT_EQ(week(1, {}).ExitCode, 0);
  Put("notes.txt", "v2\n", "2026-12-02 10:00:00");
  RunResult second = week(2, {"/I"});
  ASSERT_EQ(second.ExitCode, 0) << second.Out;
  const std::string script2 = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  Put("notes.txt", "version 3\n", "2026-12-09 10:00:00");
  RunResult third = week(3, {"/I"});
  // The third week's script is the second's, word for word: only the file's content differs.
  ASSERT_EQ(ReadFile(dir_ / "run/VeltrixCopy.cmd"), script2);
  EXPECT_EQ(third.ExitCode, 0) << third.Out;
  EXPECT_TRUE(std::regex_match(RecordedLabel(third), std::regex(R"(\d{4}-\d\d-\d\d #3)")))
      << third.Out;
  // Last week's disc in the drive is not this week's medium: its record says which it is.
  RunResult wrong = Run({"/V", WinPath(dir_ / "disc2")});
  EXPECT_EQ(wrong.ExitCode, 1) << wrong.Out;
  EXPECT_NE(wrong.Out.find("\": this is medium 1, \""), std::string::npos) << wrong.Out;
  EXPECT_NE(wrong.Out.find("this directory did not plan it"), std::string::npos) << wrong.Out;
}

TEST_F(CatalogTest, AMediumFoundNotWholeHoldsItsFilesNoLonger) {
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V", "/LDisc 1"}).ExitCode, 0);
  const std::string copy = CopyOf("out", "docs/report.txt");
  MakeFileWithText(copy, "first draFt\n");
  RunResult bad = Run({"/V"});
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Out.find("Marked \"Disc 1\" in VeltrixCatalog.txt as not whole: /I no longer "
                         "leaves out its files."),
            std::string::npos)
      << bad.Out;
  // Its files are planned again, and said to be; the look-up says what became of it.
  MakeDir(dir_ / "run2");
  const std::string catalog = "-K" + dir_ / "run/VeltrixCatalog.txt";
  RunResult again = Plan("out2", {"/I", catalog}, "run2");
  EXPECT_EQ(again.ExitCode, 0) << again.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run2/VeltrixCopy.cmd")).size(), 4u);
  EXPECT_NE(again.Out.find("Warning: /I: \"Disc 1\" is not whole (the copy at " +
                           WinPath(dir_ / "out") + " "),
            std::string::npos)
      << again.Out;
  EXPECT_NE(Run({"/Wreport"}).Out.find("Disc 1 (found not whole)  "), std::string::npos);
  // Mended, it holds them again.
  MakeFileWithText(copy, "first draft\n");
  RunResult mended = Run({"/V"});
  EXPECT_EQ(mended.ExitCode, 0) << mended.Out;
  EXPECT_NE(mended.Out.find("as whole again"), std::string::npos) << mended.Out;
  RunResult nothing = Plan("out3", {"/I", catalog}, "run2");
  EXPECT_NE(nothing.Out.find("Nothing new to back up"), std::string::npos) << nothing.Out;
}

// A medium whose record holds no digest (the plan's, as an image made from the plan carries it) is
// checked from anywhere by the catalog's digests, and is left with them; without the catalog its
// files are said to be unchecked, and it is not called whole.
TEST_F(CatalogTest, AMediumWhoseRecordHasNoDigestsIsCheckedByTheCatalogAlone) {
  ASSERT_EQ(Plan("disc").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V", "/LDisc 1"}).ExitCode, 0);
  const std::string onDisc = dir_ / "disc/VeltrixMedium.txt";
  TMediumRecord record;
  std::string why;
  ASSERT_EQ(ParseMediumRecord(ReadFile(onDisc), record, why), TMediumRecordRead::kRead) << why;
  ASSERT_EQ(record.Label, "Disc 1");
  for (TFileRecord& file : record.Files) file.Digested = false;
  const std::string planned = MediumRecordText(record);
  MakeFileWithText(onDisc, planned);
  const std::string catalog = Catalog();
  std::filesystem::remove_all(dir_ / "src");
  MakeDir(dir_ / "elsewhere");
  const std::string disc = WinPath(dir_ / "disc");

  RunResult alone = Run({"/V", disc}, "elsewhere");
  EXPECT_EQ(alone.ExitCode, 1) << alone.Out;
  EXPECT_NE(alone.Out.find("Verified 4 files, 494K: 0 equal, 0 missing, 0 different, 0 "
                           "unreadable; 4 not checked: the medium's record holds no digest of "
                           "them, and no catalog gave one (/K<catalog>)\r\n"),
            std::string::npos)
      << alone.Out;
  const std::string report = ReadFile(dir_ / "elsewhere/verifyfile.txt");
  EXPECT_EQ(CountOf(report, "Not checked (the medium's record holds no digest of it): \""), 4u)
      << report;
  EXPECT_EQ(ReadFile(onDisc), planned);

  const std::string byCatalog = "/K" + dir_ / "run/VeltrixCatalog.txt";
  RunResult withCatalog = Run({"/V", disc, byCatalog}, "elsewhere");
  EXPECT_EQ(withCatalog.ExitCode, 0) << withCatalog.Out;
  EXPECT_NE(withCatalog.Out.find("Checking medium 1, \"Disc 1\", of the run of "),
            std::string::npos)
      << withCatalog.Out;
  EXPECT_NE(withCatalog.Out.find("4 equal, 0 missing, 0 different, 0 unreadable; 4 checked "
                                 "against the catalog's digests, the medium's record having none"),
            std::string::npos)
      << withCatalog.Out;
  EXPECT_EQ(Catalog(), catalog);  // the check by the record marks nothing
  ASSERT_EQ(ParseMediumRecord(ReadFile(onDisc), record, why), TMediumRecordRead::kRead) << why;
  for (const TFileRecord& file : record.Files) EXPECT_TRUE(file.Digested) << file.Relative;

  // Now the disc's own digests serve, with no catalog; a damaged file is found by them.
  MakeFileWithText(CopyOf("disc", "notes.txt"), "buy mild\n");
  RunResult damaged = Run({"/V", disc}, "elsewhere");
  EXPECT_EQ(damaged.ExitCode, 1) << damaged.Out;
  EXPECT_NE(ReadFile(dir_ / "elsewhere/verifyfile.txt")
                .find("Differs from the digest the medium's record holds: \""),
            std::string::npos);
  EXPECT_EQ(Catalog(), catalog);
}

TEST_F(CatalogTest, ACopyFoundDamagedIsClearedOnlyByACheckOfThatCopy) {
  // The staging folder checked and recorded, then burned (copied aside); a byte of the disc rots.
  ASSERT_EQ(Plan("stage").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V", "/LDisc 1"}).ExitCode, 0);
  std::filesystem::copy(dir_ / "stage", dir_ / "disc", std::filesystem::copy_options::recursive);
  const std::string discCopy = CopyOf("disc", "photos/a.jpg");
  const std::string good = ReadFile(discCopy);
  std::string rotted = good;
  rotted[1000] ^= 1;
  MakeFileWithText(discCopy, rotted);
  const std::string disc = WinPath(dir_ / "disc");
  const std::string stage = WinPath(dir_ / "stage");

  RunResult damaged = Run({"/V", disc});
  EXPECT_EQ(damaged.ExitCode, 1);
  EXPECT_NE(damaged.Out.find("Marked \"Disc 1\" in VeltrixCatalog.txt as not whole: /I no longer "
                             "leaves out its files. Damaged: the copy at " +
                             disc),
            std::string::npos)
      << damaged.Out;
  // The staging folder it was burned from is whole: that says nothing of the disc.
  RunResult staging = Run({"/V"});
  EXPECT_EQ(staging.ExitCode, 0) << staging.Out;
  EXPECT_NE(
      staging.Out.find("\"Disc 1\" stays not whole in VeltrixCatalog.txt: the copy at " + disc),
      std::string::npos)
      << staging.Out;
  EXPECT_EQ(staging.Out.find("whole again"), std::string::npos) << staging.Out;
  // So /I plans its files again, and /W says which copy is damaged.
  MakeDir(dir_ / "run2");
  const std::string catalog = "-K" + dir_ / "run/VeltrixCatalog.txt";
  RunResult again = Plan("out2", {"/I", catalog}, "run2");
  EXPECT_EQ(again.ExitCode, 0) << again.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run2/VeltrixCopy.cmd")).size(), 4u);
  RunResult which = Run({"/Wa.jpg"});
  EXPECT_EQ(which.ExitCode, 0);
  const std::regex named(
      "\"Disc 1\" is not whole: the copy at " +
      std::regex_replace(disc, std::regex(R"(\\)"), R"(\\)") +
      R"(( \(volume [^)]+\))? was found damaged on \d{4}-\d\d-\d\d \d\d:\d\d\.)");
  EXPECT_TRUE(std::regex_search(which.Out, named)) << which.Out;

  // Another disc in the same drive, a volume of its own, found whole: the damaged one stays so.
  {
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V", disc});
    platform.GiveVolumeId("5678-0000");
    MakeFileWithText(discCopy, good);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(0), "");
    const std::string console = ReadFile(dir_ / "console.txt");
    EXPECT_NE(console.find("\"Disc 1\" stays not whole in VeltrixCatalog.txt"), std::string::npos)
        << console;
  }
  // The damaged disc itself, mended, is whole again, and so is its medium: however its root is
  // typed.
  RunResult mended = Run({"/V", disc + "\\"});
  EXPECT_EQ(mended.ExitCode, 0) << mended.Out;
  EXPECT_NE(mended.Out.find("Marked \"Disc 1\" in VeltrixCatalog.txt as whole again: /I leaves "
                            "out its files once more."),
            std::string::npos)
      << mended.Out;
  RunResult nothing = Plan("out3", {"/I", catalog}, "run2");
  EXPECT_NE(nothing.Out.find("Nothing new to back up"), std::string::npos) << nothing.Out;
  EXPECT_EQ(Run({"/Wa.jpg"}).Out.find("not whole"), std::string::npos);
  EXPECT_EQ(CountOf(Catalog(), "\nS\t"), 2u) << "a check that changes nothing adds nothing";
}

TEST_F(CatalogTest, AMarkAfterARecordCutShortHolds) {
  // A whole record, then one a full disk cut short at its end, at a line's end or within one.
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V", "/LDisc 1"}).ExitCode, 0);
  const std::string whole = Catalog();
  const std::string record = whole.substr(whole.find("M\t"));
  const std::string copy = CopyOf("out", "notes.txt");
  for (size_t cut : {record.find('\n') + 1, record.size() / 2}) {
    SCOPED_TRACE(cut);
    MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", whole + record.substr(0, cut));
    MakeFileWithText(copy, "buy mild\n");
    RunResult bad = Run({"/V"});
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_NE(bad.Out.find("Marked \"Disc 1\" in VeltrixCatalog.txt as not whole"),
              std::string::npos)
        << bad.Out;
    // The mark took effect: /W shows it, and the next check has nothing to mark.
    EXPECT_NE(Run({"/Wnotes"}).Out.find("Disc 1 (found not whole)  "), std::string::npos);
    RunResult badAgain = Run({"/V"});
    EXPECT_EQ(badAgain.ExitCode, 1);
    EXPECT_EQ(badAgain.Out.find("Marked"), std::string::npos) << badAgain.Out;
    MakeFileWithText(copy, "buy milk\n");
    RunResult mended = Run({"/V"});
    EXPECT_NE(mended.Out.find("as whole again"), std::string::npos) << mended.Out;
  }
}

TEST_F(CatalogTest, ACatalogOfTheVersionBeforeIdsIsReadAndAddedTo) {
  ASSERT_EQ(Plan("week1").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V", "/LOld disc"}).ExitCode, 0);
  // The catalog as the version before media had ids wrote it: its header, an M line without an
  // id, the record sealed by its digest.
  std::string old = Catalog();
  ASSERT_EQ(old.rfind("VeltrixCatalog 2\nM\t", 0), 0u) << old;
  old[15] = '1';
  const size_t id = old.find("M\t") + 2;
  old.erase(id, old.find('\t', id) + 1 - id);
  const size_t end = old.find("\nE\t") + 1;
  old.replace(old.find('\t', end + 2) + 1, 32,
              DigestOf(std::string_view(old).substr(id - 2, end - id + 2)).Hex());
  MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", old);

  RunResult found = Run({"/Wnotes"});
  EXPECT_EQ(found.ExitCode, 0);
  EXPECT_EQ(found.Out.find("Warning"), std::string::npos) << found.Out;
  EXPECT_NE(found.Out.find("Old disc  "), std::string::npos) << found.Out;
  // Its medium, known by its plan, is marked as any other.
  const std::string copy = CopyOf("week1", "notes.txt");
  MakeFileWithText(copy, "buy mild\n");
  EXPECT_NE(Run({"/V"}).Out.find("Marked \"Old disc\" in VeltrixCatalog.txt as not whole"),
            std::string::npos);
  MakeFileWithText(copy, "buy milk\n");
  EXPECT_NE(Run({"/V"}).Out.find("as whole again"), std::string::npos);

  // The next week's medium is recorded after it, in this version's lines.
  Put("notes.txt", "buy milk and bread\n", "2026-12-02 18:00:00");
  ASSERT_EQ(Plan("week2", {"/I"}).ExitCode, 0);
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run/VeltrixCopy.cmd")),
            std::vector<std::string>{"notes.txt"});
  ASSERT_EQ(Copy(), 0);
  RunResult second = Run({"/V", "/LNew disc"});
  EXPECT_EQ(second.ExitCode, 0) << second.Out;
  const std::string grown = Catalog();
  EXPECT_EQ(grown.compare(0, old.size(), old), 0);
  EXPECT_EQ(grown.find("VeltrixCatalog 2\n"), old.size()) << grown;
  RunResult both = Run({"/Wnotes"});
  EXPECT_EQ(both.Out.find("Warning"), std::string::npos) << both.Out;
  EXPECT_NE(both.Out.find("Found 2 files whose path holds \"notes\", in the catalog of 2 media."),
            std::string::npos)
      << both.Out;
}

TEST_F(CatalogTest, TwoCatalogsJoinedSendEachMarkToItsOwnMedium) {
  // Two catalogs, each with a medium labelled "Same", joined by hand end to end.
  for (const char* run : {"run", "run2"}) {
    MakeDir(dir_ / run);
    ASSERT_EQ(Plan(std::string("out-") + run, {}, run).ExitCode, 0);
    ASSERT_EQ(Copy(run), 0);
    ASSERT_EQ(Run({"/V", "/LSame"}, run).ExitCode, 0);
  }
  const std::string joined = dir_ / "joined.txt";
  MakeFileWithText(joined, Catalog("run") + Catalog("run2"));
  const std::string k = "-K" + joined;
  // The second run's medium found damaged: the mark is its own.
  MakeFileWithText(CopyOf("out-run2", "notes.txt"), "buy mild\n");
  RunResult bad = Run({"/V", k}, "run2");
  EXPECT_EQ(bad.ExitCode, 1);
  EXPECT_NE(bad.Out.find("Marked \"Same\" in " + WinPath(joined) + " as not whole"),
            std::string::npos)
      << bad.Out;
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(ReadFile(joined), catalog), TCatalogRead::kRead);
  EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
  ASSERT_EQ(catalog.Media.size(), 2u);
  EXPECT_FALSE(catalog.Media[0].NotWhole);
  EXPECT_TRUE(catalog.Media[1].NotWhole);
  // The first is whole, and checked so it stays: nothing is marked.
  RunResult first = Run({"/V", k}, "run");
  EXPECT_EQ(first.ExitCode, 0) << first.Out;
  EXPECT_EQ(first.Out.find("Marked"), std::string::npos) << first.Out;
  EXPECT_EQ(CountOf(Run({"/Wnotes", k}).Out, "Same (found not whole)  "), 1u);

  // A third medium is not recorded under the label they share.
  MakeDir(dir_ / "run3");
  ASSERT_EQ(Plan("out-run3", {}, "run3").ExitCode, 0);
  ASSERT_EQ(Copy("run3"), 0);
  const std::string before = ReadFile(joined);
  RunResult third = Run({"/V", "/LSame", k}, "run3");
  EXPECT_EQ(third.ExitCode, 1);
  EXPECT_NE(third.Out.find("holds \"Same\" as another medium"), std::string::npos) << third.Out;
  EXPECT_EQ(ReadFile(joined), before);
}

// Two plans of one unchanged tree are two media, known by their ids: next week's stick is
// recorded as a medium of its own, and its damage marks it alone. A check by a label the root's
// record disowns is refused; a check by the medium's own record, with the catalog /K names, marks
// what it found; a damaged record at a root is left as it is.
TEST_F(CatalogTest, EachPlanIsAMediumOfItsOwnAndEachMarkGoesToIt) {
  ASSERT_EQ(Plan("stick", {"/LWeek A"}).ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V"}).ExitCode, 0);
  std::filesystem::rename(dir_ / "stick", dir_ / "weekA");
  ASSERT_EQ(Plan("stick", {"/LWeek B"}).ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  RunResult weekB = Run({"/V"});
  EXPECT_EQ(weekB.ExitCode, 0) << weekB.Out;
  EXPECT_NE(weekB.Out.find("Recorded in VeltrixCatalog.txt as \"Week B\""), std::string::npos)
      << weekB.Out;
  TMediumRecord onStick;
  std::string why;
  ASSERT_EQ(ParseMediumRecord(ReadFile(dir_ / "stick/VeltrixMedium.txt"), onStick, why),
            TMediumRecordRead::kRead)
      << why;
  EXPECT_EQ(onStick.Label, "Week B");
  const std::string copy = CopyOf("stick", "notes.txt");
  const std::string good = ReadFile(copy);
  MakeFileWithText(copy, "buy mild\n");
  RunResult bad = Run({"/V"});
  EXPECT_NE(bad.Out.find("Marked \"Week B\""), std::string::npos) << bad.Out;
  MakeFileWithText(copy, good);
  ASSERT_EQ(Run({"/V"}).ExitCode, 0);

  // Week A's disc, checked from elsewhere by a label the catalog gives week B: refused.
  MakeDir(dir_ / "elsewhere");
  const std::string k = "/K" + dir_ / "run/VeltrixCatalog.txt";
  const std::string before = Catalog();
  RunResult disowned = Run({"/V", "/LWeek B", WinPath(dir_ / "weekA"), k}, "elsewhere");
  EXPECT_EQ(disowned.ExitCode, 1);
  EXPECT_NE(disowned.Out.find("\": this is medium 1, \"Week A\""), std::string::npos)
      << disowned.Out;
  EXPECT_EQ(Catalog(), before);
  // Week A's disc damaged, checked by its own record with the catalog: week A is marked.
  const std::string copyA = CopyOf("weekA", "notes.txt");
  MakeFileWithText(copyA, "buy mild\n");
  RunResult byRecord = Run({"/V", WinPath(dir_ / "weekA"), k}, "elsewhere");
  EXPECT_EQ(byRecord.ExitCode, 1) << byRecord.Out;
  EXPECT_NE(byRecord.Out.find("Marked \"Week A\""), std::string::npos) << byRecord.Out;
  EXPECT_NE(Run({"/Wnotes"}).Out.find("\"Week A\" is not whole"), std::string::npos);

  // A record at the stick cut short: the check goes on by the plan, and leaves it as it is.
  const std::string record = ReadFile(dir_ / "stick/VeltrixMedium.txt");
  MakeFileWithText(dir_ / "stick/VeltrixMedium.txt", record.substr(0, record.size() / 2));
  RunResult cut = Run({"/V"});
  EXPECT_EQ(cut.ExitCode, 0) << cut.Out;
  EXPECT_NE(cut.Out.find("is there, damaged"), std::string::npos) << cut.Out;
  EXPECT_EQ(ReadFile(dir_ / "stick/VeltrixMedium.txt"), record.substr(0, record.size() / 2));
}

TEST_F(CatalogTest, TwoMediaRecordedAtOnceUnderOneLabelAreOneRecordedAndOneRefused) {
  const std::string shared = dir_ / "shared.txt";
  for (const char* run : {"run", "run2"}) {
    MakeDir(dir_ / run);
    ASSERT_EQ(Plan(std::string("out-") + run, {}, run).ExitCode, 0);
    ASSERT_EQ(Copy(run), 0);
  }
  // Both find the label free, then wait while another program holds the catalog.
  MakeFileWithText(shared, "");
  int held = open(shared.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunResult results[2];
  std::thread first([&] { results[0] = Run({"/V", "/LWeek 50", "-K" + shared}, "run"); });
  std::thread second([&] { results[1] = Run({"/V", "/LWeek 50", "-K" + shared}, "run2"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  close(held);
  first.join();
  second.join();
  const bool firstRecorded = results[0].ExitCode == 0;
  const RunResult& refused = results[firstRecorded ? 1 : 0];
  EXPECT_EQ(RecordedLabel(results[firstRecorded ? 0 : 1]), "Week 50");
  EXPECT_EQ(refused.ExitCode, 1);
  EXPECT_NE(refused.Out.find("Error: Not recorded: another medium of " + WinPath(shared) +
                             " is labelled \"Week 50\"; give this one another with /L."),
            std::string::npos)
      << refused.Out;
  EXPECT_EQ(CountOf(ReadFile(shared), "\nM\t"), 1u);
}

TEST(CatalogRecording, AMediumIsKnownByItsIdAndALabelNamesOneMedium) {
  AttachConsole(Platform::Current(),
                Platform::Current());  // where a check says what became of the medium
  const TCatalogIo io{Platform::Current(), Platform::Current(), Console()};
  TempDir dir;
  const std::string path = WinPath(dir / "catalog.txt");
  // Two media of one plan (their scripts and lists alike), told apart by their ids alone.
  auto medium = [](const std::string& id, const std::string& label) {
    TMediumRecord record;
    record.Id = id;
    record.Label = label;
    record.Plan = {7, 7};
    record.SourceRoot = "Z:\\DATA\\";
    record.Destination = "Z:\\backup";
    record.Files.push_back({"DATA\\a.txt", "Z:\\DATA\\a.txt", 5, 1000, 0x5A6B7C8D, {1, 2}});
    return record;
  };
  const std::string a(32, 'a');
  const std::string b(32, 'b');
  TMediumRecord first = medium(a, "Same");
  EXPECT_EQ(RecordMedium(io, path, first), TRecording::kRecorded);
  TMediumRecord second = medium(b, "Same");
  EXPECT_EQ(RecordMedium(io, path, second), TRecording::kLabelTaken);
  second.Label = "Other";
  EXPECT_EQ(RecordMedium(io, path, second), TRecording::kRecorded);
  TMediumRecord again = medium(a, "New name");
  EXPECT_EQ(RecordMedium(io, path, again), TRecording::kAlreadyHeld);
  EXPECT_EQ(again.Label, "Same");
  // A check of the second lands on it alone, whatever the plan they share.
  RecordCheck(io, path, KeyOf(second), {"Z:\\mnt\\disc", "1234-ABCD"}, false);
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(ReadFile(dir / "catalog.txt"), catalog), TCatalogRead::kRead);
  ASSERT_EQ(catalog.Media.size(), 2u);
  EXPECT_EQ(catalog.Media[0].Id, a);
  EXPECT_FALSE(catalog.Media[0].NotWhole);
  ASSERT_TRUE(catalog.Media[1].NotWhole);
  EXPECT_EQ(DamageText(catalog.Media[1])
                .rfind("the copy at Z:\\mnt\\disc (volume 1234-ABCD) was "
                       "found damaged on ",
                       0),
            0u);
}

TEST_F(CatalogTest, SwitchValuesInLinuxFormAreTheValuesTheyName) {
  // /K/... and /W.../...: no directory of the root begins so, and each is its switch's value.
  MakeDir(dir_ / "kept");
  const std::string kept = "/K" + dir_ / "kept/cat.txt";
  ASSERT_EQ(Plan("week1").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  RunResult recorded = Run({"/V", kept});
  ASSERT_EQ(recorded.ExitCode, 0) << recorded.Out;
  ASSERT_TRUE(Exists(dir_ / "kept/cat.txt"));
  EXPECT_FALSE(Exists(dir_ / "run/VeltrixCatalog.txt"));
  RunResult nothing = Plan("week2", {"/I", kept});
  EXPECT_EQ(nothing.ExitCode, 0) << nothing.Out;
  EXPECT_NE(nothing.Out.find("Nothing new to back up"), std::string::npos) << nothing.Out;

  struct Case {
    std::string w;
    size_t found;
  } cases[] = {
      {"/Wphotos/a.jpg", 1},
      {"-Wphotos/a.jpg", 1},
      {"/Wphotos\\a.jpg", 1},
      {"/Wphotos//b.jpg", 1},
      {"/W" + dir_ / "src/photos", 2},  // a Linux path in full, through the recorded root
      {"-W" + dir_ / "src/docs/report.txt", 1},
      {"/W" + WinPath(dir_ / "src/notes.txt"), 1},
      {"/WPHOTOS/a.jpg", 0},  // letter case counts below the root, as on Linux
      {"/Wsrc/photos/c.jpg", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    RunResult r = Run({c.w, kept});
    EXPECT_EQ(r.ExitCode, c.found == 0 ? 1 : 0) << r.Out;
    EXPECT_NE(
        r.Out.find("Found " + std::to_string(c.found) + (c.found == 1 ? " file " : " files ")),
        std::string::npos)
        << r.Out;
  }
  // A value a command cannot use ends it, with nothing looked up or checked.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"/W", kept}, {"/Wphotos", "/K"}, {"/V", "/K"}, {"/V", "/L", kept}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 1) << r.Out;
    EXPECT_EQ(r.Out.find("Found "), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("Verified "), std::string::npos) << r.Out;
  }
}

TEST_F(CatalogTest, AnIncrementalRunKnowsTheSourceHoweverItIsTyped) {
  std::filesystem::create_directory_symlink(dir_ / "src", dir_ / "link");
  // One catalog made of a run through the link, one of a run on the directory itself.
  struct Recording {
    std::string source;
    std::string run;
  } recordings[] = {{WinPath(dir_ / "link"), "runA"}, {WinPath(dir_ / "src"), "runB"}};
  for (const Recording& r : recordings) {
    MakeDir(dir_ / r.run);
    ASSERT_EQ(RunProgram({r.source, WinPath(dir_ / ("out" + r.run))}, dir_ / r.run).ExitCode, 0);
    ASSERT_EQ(Copy(r.run), 0);
    RunResult recorded = Run({"/V"}, r.run);
    ASSERT_EQ(recorded.ExitCode, 0) << recorded.Out;
  }
  EXPECT_NE(ReadFile(dir_ / "runA/VeltrixCatalog.txt").find("\\LINK\\\t"), std::string::npos);

  struct Typed {
    std::string source;
    std::string cwd;
  } typed[] = {
      {"../src/", "run"},     {WinPath(dir_ / "link") + "\\", "run"},
      {dir_ / "link", "run"}, {"../link/docs/..", "run"},
      {"..", "src/docs"},  // last: its run leaves its files in the source
  };
  int n = 0;
  for (const Typed& t : typed) {
    for (const Recording& r : recordings) {
      SCOPED_TRACE(t.source + " with the catalog of " + r.source);
      const std::string catalog = "-K" + dir_ / (r.run + "/VeltrixCatalog.txt");
      RunResult run = RunProgram(
          {t.source, WinPath(dir_ / ("i" + std::to_string(n++))), "/I", catalog}, dir_ / t.cwd);
      ASSERT_EQ(run.ExitCode, 0) << run.Out;
      EXPECT_NE(run.Out.find("Incremental (/I): 4 files, 494K left out"), std::string::npos)
          << run.Out;
      for (const std::string& name : CopiedNames(ReadFile(dir_ / (t.cwd + "/VeltrixCopy.cmd")))) {
        EXPECT_TRUE(name != "a.jpg" && name != "b.jpg" && name != "report.txt" &&
                    name != "notes.txt")
            << name;
      }
    }
  }
}

TEST_F(CatalogTest, ACatalogCutShortOrOfAnotherFormatIsNeverLost) {
  // Another program's file under the catalog's name: refused by every command, never written.
  const std::string foreign = "name,size,digest\nreport.txt,12,abc\n";
  MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", foreign);
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/V"},
        {"/Wreport"},
        {WinPath(dir_ / "src"), WinPath(dir_ / "other"), "/I"}}) {
    RunResult refused = Run(args);
    EXPECT_EQ(refused.ExitCode, 1) << args[0];
    EXPECT_NE(refused.Out.find("Error: \"VeltrixCatalog.txt\" is no catalog this version of "
                               "VeltrixDate reads"),
              std::string::npos)
        << refused.Out;
    EXPECT_EQ(Catalog(), foreign);
  }
  EXPECT_FALSE(Exists(dir_ / "other"));
  {
    // A disk's dump of 4 GiB under the catalog's name is refused by its first bytes, never read
    // whole: within a gigabyte of memory (which the sanitizers' own reservations exceed).
    const std::string dump = dir_ / "run/VeltrixCatalog.txt";
    std::filesystem::resize_file(dump, 0);
    std::filesystem::resize_file(dump, int64_t{4} << 30);
#ifdef VELTRIX_SANITIZED
    const std::string limit;
#else
    const std::string limit = "ulimit -v 1048576; ";
#endif
    RunResult refused = RunExecutable({"/bin/sh", "-c", limit + "exec '" VELTRIX_EXE "' /Wreport"},
                                      dir_ / "run", {});
    EXPECT_EQ(refused.ExitCode, 1) << refused.Err;
    EXPECT_NE(refused.Out.find("Error: \"VeltrixCatalog.txt\" is no catalog this version of "),
              std::string::npos)
        << refused.Out << refused.Err;
    std::filesystem::remove(dump);
    MakeFileWithText(dump, foreign);
  }

  // A recording cut short within a line, after a whole one: the whole one stays found, the cut one
  // is named, and the next recording is whole after it.
  std::filesystem::remove(dir_ / "run/VeltrixCatalog.txt");
  ASSERT_EQ(Run({"/V"}).ExitCode, 0);
  const std::string whole = Catalog();
  const std::string record = whole.substr(whole.find("M\t"));
  MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", whole + record.substr(0, record.size() / 2));
  RunResult found = Run({"/Wnotes"});
  EXPECT_EQ(found.ExitCode, 0) << found.Out;
  EXPECT_NE(found.Out.find("Warning: VeltrixCatalog.txt, line 8: the medium recorded from this "
                           "line is cut short, no end; left out"),
            std::string::npos)
      << found.Out;
  Put("notes.txt", "later\n", "2026-12-05 10:00:00");
  ASSERT_EQ(Plan("out2", {"/I"}).ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  RunResult next = Run({"/V"});
  EXPECT_EQ(next.ExitCode, 0) << next.Out;
  RunResult both = Run({"/Wnotes"});
  EXPECT_NE(both.Out.find("Found 2 files whose path holds \"notes\", in the catalog of 2 media."),
            std::string::npos)
      << both.Out;
}

TEST_F(CatalogTest, ACatalogAWindowsEditorSavedIsReadAndAddedToInItsOwnForm) {
  ASSERT_EQ(Plan("week1").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  RunResult first = Run({"/V"});
  ASSERT_EQ(first.ExitCode, 0) << first.Out;
  const std::string label1 = RecordedLabel(first);
  // Opened in Notepad and saved: a byte order mark, CR LF line ends.
  std::string saved = "\xEF\xBB\xBF";
  for (char c : Catalog()) {
    if (c == '\n') saved += '\r';
    saved += c;
  }
  MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", saved);

  Put("notes.txt", "buy milk and bread\n", "2026-12-02 18:00:00");
  RunResult second = Plan("week2", {"/I"});
  ASSERT_EQ(second.ExitCode, 0) << second.Out;
  EXPECT_EQ(CopiedNames(ReadFile(dir_ / "run/VeltrixCopy.cmd")),
            std::vector<std::string>{"notes.txt"});
  EXPECT_NE(second.Out.find("already on \"" + label1 + "\": 3 files"), std::string::npos)
      << second.Out;
  ASSERT_EQ(Copy(), 0);
  RunResult recorded = Run({"/V"});
  ASSERT_EQ(recorded.ExitCode, 0) << recorded.Out;
  EXPECT_EQ(recorded.Out.find("Warning"), std::string::npos) << recorded.Out;
  const std::string label2 = RecordedLabel(recorded);
  ASSERT_FALSE(label2.empty()) << recorded.Out;

  // What was there stays as the editor saved it, and what was added ends its lines alike.
  const std::string grown = Catalog();
  EXPECT_EQ(grown.compare(0, saved.size(), saved), 0);
  EXPECT_EQ(CountOf(grown, "\n"), CountOf(grown, "\r\n"));
  RunResult notes = Run({"/Wnotes"});
  EXPECT_EQ(notes.ExitCode, 0);
  EXPECT_EQ(notes.Out.find("Warning"), std::string::npos) << notes.Out;
  EXPECT_NE(notes.Out.find(label1 + "  "), std::string::npos) << notes.Out;
  EXPECT_NE(notes.Out.find(label2 + "  "), std::string::npos) << notes.Out;
}

TEST_F(CatalogTest, ACatalogThatCannotBeWrittenIsRefusedBeforeTheCheck) {
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  MakeDir(dir_ / "locked");
  const std::string locked = dir_ / "locked/VeltrixCatalog.txt";
  struct Case {
    const char* name;
    std::string catalog;
    std::vector<std::string> mount;  // made for the case, where the machine permits it
    bool readOnlyFile;               // a catalog there without the right to write it
    std::string why;
  } cases[] = {
      {"in a directory that is not there",
       dir_ / "gone/VeltrixCatalog.txt",
       {},
       false,
       "No such file or directory"},
      {"on a volume mounted read-only",
       locked,
       {"--bind", "-o", "ro", dir_ / "locked", dir_ / "locked"},
       false,
       "Read-only file system"},
      {"a file without the right to write", locked, {}, true, "Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Mounted> mount;
    if (!c.mount.empty()) {
      mount = std::make_unique<Mounted>(c.mount);
      if (!mount->Made()) continue;
    }
    if (c.readOnlyFile) {
      if (geteuid() == 0) continue;  // root writes it whatever its rights
      MakeFileWithText(locked, "");
      chmod(locked.c_str(), 0444);
    }
    RunResult refused = Run({"/V", "-K" + c.catalog});
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Out, "Error: The catalog \"" + WinPath(c.catalog) + "\" cannot be written (" +
                               c.why +
                               "): a medium could not be recorded there once found whole, so "
                               "nothing was checked.\r\n");
    // Nothing was checked: no report, and nothing made for the catalog.
    EXPECT_FALSE(Exists(dir_ / "run/verifyfile.txt"));
    EXPECT_FALSE(Exists(dir_ / "gone"));
  }
  // Where it can be written, it is.
  RunResult recorded = Run({"/V", "-K" + dir_ / "kept.txt"});
  EXPECT_EQ(recorded.ExitCode, 0) << recorded.Out;
  EXPECT_FALSE(RecordedLabel(recorded).empty()) << recorded.Out;
}

TEST_F(CatalogTest, AWholeRecordWithALineNoneWritesIsRefusedByEveryCommand) {
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  ASSERT_EQ(Run({"/V"}).ExitCode, 0);
  const std::string whole = Catalog();
  // The first F line's fields (line 3): F, bytes, last write, packed local time, digest, path.
  const size_t line = whole.find("\nF\t") + 1;
  const size_t lineEnd = whole.find('\n', line);
  std::vector<std::string> fields;
  for (size_t at = line; at <= lineEnd;) {
    const size_t tab = std::min(whole.find('\t', at), lineEnd);
    fields.push_back(whole.substr(at, tab - at));
    at = tab + 1;
  }
  ASSERT_EQ(fields.size(), 6u);
  struct Case {
    const char* name;
    size_t field;
    std::string value;
  } cases[] = {
      {"a size below zero", 1, "-1"},
      {"a size past INT64_MAX", 1, "9223372036854775808"},
      {"a last write past INT64_MAX", 2, "99999999999999999999"},
      {"a packed time past INT32_MAX", 3, "2147483648"},
      {"a packed time no calendar has", 3, "0"},
      {"a NUL byte in a path", 5, fields[5] + std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> changed = fields;
    changed[c.field] = c.value;
    std::string text = whole.substr(0, line);
    for (size_t i = 0; i < changed.size(); ++i) text += (i > 0 ? "\t" : "") + changed[i];
    text += whole.substr(lineEnd);
    // Sealed again, as a program that writes such lines would: its E line's digest matches.
    const size_t record = text.find("M\t");
    const size_t end = text.find("\nE\t") + 1;
    const size_t digestAt = text.find('\t', end + 2) + 1;
    text.replace(digestAt, 32, DigestOf(std::string_view(text).substr(record, end - record)).Hex());
    MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", text);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/V"},
          {"/Wnotes"},
          {WinPath(dir_ / "src"), WinPath(dir_ / "other"), "/I"}}) {
      RunResult refused = Run(args);
      EXPECT_EQ(refused.ExitCode, 1) << args[0];
      EXPECT_NE(refused.Out.find("Error: \"VeltrixCatalog.txt\" is no catalog VeltrixDate wrote: "
                                 "line 3 is none of its lines, in the medium recorded whole from "
                                 "line 2; it was left as it is.\r\n"),
                std::string::npos)
          << args[0] << ": " << refused.Out;
      EXPECT_EQ(refused.Err, "") << args[0];
      EXPECT_EQ(Catalog(), text);
    }
    EXPECT_FALSE(Exists(dir_ / "other"));
  }
}

TEST_F(CatalogTest, ARunInsideTheSourceLeavesItsCatalogOutSoMediaAreRecordedInAnyOrder) {
  // A run from one's home: its directory, with last week's catalog, lies in the tree it backs up;
  // or the catalog /K names does, elsewhere in it.
  struct Case {
    const char* what;
    std::vector<std::string> catalog;  // the switch that names it, if any
    std::string file;                  // below the source
  } cases[] = {
      {"the run's own", {}, "run/VeltrixCatalog.txt"},
      {"named by /K", {"-K" + dir_ / "src/docs/media.txt"}, "docs/media.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir_ / "src/run");
    std::filesystem::remove(dir_ / "src/docs/media.txt");
    MakeDir(dir_ / "src/run");
    auto check = [&](const std::vector<std::string>& args) {
      std::vector<std::string> all = args;
      all.insert(all.end(), c.catalog.begin(), c.catalog.end());
      return Run(all, "src/run");
    };
    ASSERT_EQ(Plan("week1-" + c.file.substr(0, 3), c.catalog, "src/run").ExitCode, 0);
    ASSERT_EQ(Copy("src/run"), 0);
    ASSERT_EQ(check({"/V"}).ExitCode, 0);
    ASSERT_TRUE(Exists(dir_ / ("src/" + c.file)));

    // A week later, on two media of 1 MB: a new video takes most of the first.
    Put("photos/video.mp4", Binary(900000, 4), "2026-12-06 10:00:00");
    std::vector<std::string> twoMedia{"/S1", "/N2"};
    twoMedia.insert(twoMedia.end(), c.catalog.begin(), c.catalog.end());
    const std::string dest = "week2-" + c.file.substr(0, 3);
    RunResult plan = Plan(dest, twoMedia, "src/run");
    ASSERT_EQ(plan.ExitCode, 0) << plan.Out;
    EXPECT_EQ(ReadFile(dir_ / "src/run/listfile.txt").find(c.file.substr(c.file.find('/') + 1)),
              std::string::npos);
    EXPECT_EQ(CopiedNames(ReadFile(dir_ / "src/run/VeltrixCopy.cmd")),
              (std::vector<std::string>{"video.mp4", "notes.txt", "report.txt"}));

    // Each medium copied and checked, the second first: both are recorded.
    ASSERT_EQ(Copy("src/run"), 0);
    std::filesystem::rename(dir_ / dest, dir_ / (dest + "-disc1"));
    ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy2.sh"}, dir_ / "src/run", {}).ExitCode, 0);
    RunResult second = check({"/V2"});
    EXPECT_EQ(second.ExitCode, 0) << second.Out;
    EXPECT_NE(RecordedLabel(second), "") << second.Out;
    RunResult first = check({"/V1", WinPath(dir_ / (dest + "-disc1"))});
    EXPECT_EQ(first.ExitCode, 0) << first.Out;
    EXPECT_NE(RecordedLabel(first), "") << first.Out;
    EXPECT_EQ(CountOf(ReadFile(dir_ / ("src/" + c.file)), "\nM\t"), 3u);
    std::filesystem::remove(dir_ / "src/photos/video.mp4");
  }
}

TEST_F(CatalogTest, TwoRecordingsAtOnceWaitForEachOtherAndBothAreWhole) {
  const std::string shared = dir_ / "shared.txt";
  for (const char* run : {"run", "run2"}) {
    MakeDir(dir_ / run);
    ASSERT_EQ(Plan(std::string("out-") + run, {}, run).ExitCode, 0);
    ASSERT_EQ(Copy(run), 0);
  }
  // Another program holds the catalog while both begin: they wait, then add one after the other.
  MakeFileWithText(shared, "");
  int held = open(shared.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunResult results[2];
  std::thread first([&] { results[0] = Run({"/V", "-K" + shared}, "run"); });
  std::thread second([&] { results[1] = Run({"/V", "-K" + shared}, "run2"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(ReadFile(shared), "");
  close(held);
  first.join();
  second.join();
  for (const RunResult& result : results) EXPECT_EQ(result.ExitCode, 0) << result.Out;
  RunResult all = Run({"/Wtxt", "-K" + shared});
  EXPECT_EQ(all.ExitCode, 0);
  EXPECT_EQ(all.Out.find("Warning"), std::string::npos) << all.Out;
  EXPECT_NE(all.Out.find("Found 4 files whose path holds \"txt\", in the catalog of 2 media."),
            std::string::npos)
      << all.Out;
  EXPECT_NE(RecordedLabel(results[0]), RecordedLabel(results[1]));
}

TEST_F(CatalogTest, EveryCatalogOperationThatFailsIsSaidAndLeavesItWhole) {
  ASSERT_EQ(Plan("out").ExitCode, 0);
  ASSERT_EQ(Copy(), 0);
  // Another run's medium recorded before: a failure must leave it readable, whatever it cuts
  // short.
  MakeDir(dir_ / "run2");
  ASSERT_EQ(Plan("out2", {}, "run2").ExitCode, 0);
  ASSERT_EQ(Copy("run2"), 0);
  ASSERT_EQ(Run({"/V", "/Lfirst", "-K" + dir_ / "run/VeltrixCatalog.txt"}, "run2").ExitCode, 0);
  const std::string before = Catalog();
  for (FaultPoint point : {FaultPoint::kOpenRead, FaultPoint::kCreate, FaultPoint::kRead,
                           FaultPoint::kWrite, FaultPoint::kSync, FaultPoint::kClose}) {
    SCOPED_TRACE(static_cast<int>(point));
    MakeFileWithText(dir_ / "run/VeltrixCatalog.txt", before);
    FaultPlatform platform(Platform::Current(), {"VeltrixDate", "/V", "/Lsecond"});
    platform.FailFrom(point, "VeltrixCatalog.txt", 1);
    EXPECT_EXIT(RunInThisProcess(platform, dir_ / "run", dir_ / "console.txt"),
                ::testing::ExitedWithCode(1), "");
    const std::string console = ReadFile(dir_ / "console.txt");
    EXPECT_NE(console.find("Error: The catalog \"VeltrixCatalog.txt\" cannot be"),
              std::string::npos)
        << console;
    // Whatever was written, the medium before is whole, and this one whole or not there.
    const std::string after = Catalog();
    EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(after, catalog), TCatalogRead::kRead);
    EXPECT_TRUE(catalog.Warnings.empty());
    ASSERT_GE(catalog.Media.size(), 1u);
    EXPECT_EQ(catalog.Media[0].Label, "first");
  }
}

}  // namespace
}  // namespace veltrix::testing
