#include "restore/restore_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veltrix {
namespace {

// A packed local time of the day (year, month, day) at noon.
int32_t Noon(int year, int month, int day) {
  return static_cast<int32_t>((static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day) << 16) |
                              (12 << 11));
}

TEST(RestoreDay, ADayIsYearMonthDayThatTheCalendarHas) {
  struct Case {
    const char* text;
    bool day;
  } cases[] = {
      {"2026-12-01", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"1980-01-01", true},
      {"2107-12-31", true},  {"2026-02-29", false}, {"1900-02-28", false}, {"1979-12-31", false},
      {"2108-01-01", false}, {"2026-13-01", false}, {"2026-04-31", false}, {"2026-00-10", false},
      {"2026-1-05", false},  {"2026/01/05", false}, {"", false},
  };
  for (const Case& c : cases) {
    uint32_t day = 0;
    EXPECT_EQ(ParseRestoreDay(c.text, day), c.day) << c.text;
  }
  uint32_t day = 0;
  ASSERT_TRUE(ParseRestoreDay("2026-12-01", day));
  EXPECT_EQ(day, static_cast<uint32_t>(Noon(2026, 12, 1)) >> 16);
}

// Three media: week 1 (whole), week 2 (whole), week 3 (found not whole).
class RestorePlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.Media = {{"week 1", true, "2026-11-01 10:00", "C:\\DATA\\", "E:\\", ""},
                    {"week 2", true, "2026-11-08 10:00", "C:\\DATA\\", "E:\\", ""},
                    {"week 3", false, "2026-11-15 10:00", "C:\\DATA\\", "E:\\", ""}};
  }
  void Add(const std::string& name, int day, uint32_t medium, int64_t bytes = 100) {
    TRestoreFile file;
    file.Bytes = bytes;
    file.Time = Noon(2026, 11, day);
    file.WriteTime = int64_t{day} * 864000000000;
    file.Medium = medium;
    input_.Add(file, "C:\\DATA\\" + name, "DATA\\" + name);
  }
  // Each planned file as medium:name, in the plan's order.
  std::vector<std::string> Planned(const TRestoreOptions& options) {
    std::vector<std::string> out;
    for (const TRestoreMediumPlan& medium : PlanRestore(input_, options).Media) {
      for (size_t i : medium.Files) {
        out.push_back(std::to_string(medium.Medium) + ":" +
                      std::string(input_.Relative(input_.Files[i]).substr(5)));
      }
    }
    return out;
  }
  TRestoreInput input_;
};

TEST_F(RestorePlanTest, EachFileFromOneMediumHoldingItsNewestVersion) {
  Add("a.txt", 1, 0);  // only on week 1
  Add("b.txt", 1, 0);  // changed in week 2
  Add("b.txt", 5, 1);
  Add("c.txt", 1, 0);  // the same version on both whole media: the later one
  Add("c.txt", 1, 1);
  Add("d.txt", 1, 0);  // newer only on the medium not whole: taken from it all the same
  Add("d.txt", 10, 2);
  Add("e.txt", 2, 1);  // one version on a whole medium and on one not whole: the whole
  Add("e.txt", 2, 2);
  const TRestorePlan plan = PlanRestore(input_, {});
  EXPECT_EQ(plan.Files, 5u);
  EXPECT_EQ(plan.NotWholeFiles, 1u);
  // Most files first; each medium once.
  EXPECT_EQ(Planned({}),
            (std::vector<std::string>{"1:b.txt", "1:c.txt", "1:e.txt", "0:a.txt", "2:d.txt"}));
  ASSERT_EQ(plan.Media.size(), 3u);
  EXPECT_EQ(plan.Media[0].Blocks, 3);
  EXPECT_EQ(plan.Media[2].NotWholeFiles, 1u);
}

TEST_F(RestorePlanTest, TwoFilesForOnePlaceAreNamed) {
  Add("a.txt", 1, 0);
  Add("A.TXT", 2, 1);  // one place where letter case is ignored
  TRestoreFile other;  // another drive's DATA\a.txt
  other.Time = Noon(2026, 11, 3);
  other.WriteTime = 3;
  other.Medium = 1;
  input_.Add(other, "D:\\DATA\\a.txt", "DATA\\a.txt");
  TRestoreOptions folded;
  // Where letter case is ignored, C:\DATA\a.txt and C:\DATA\A.TXT are one file: its newer
  // version alone is restored, and only the other drive's file shares its place.
  const TRestorePlan foldedPlan = PlanRestore(input_, folded);
  ASSERT_EQ(foldedPlan.SamePlace.size(), 1u);
  EXPECT_EQ(input_.Source(input_.Files[foldedPlan.SamePlace[0].second]), "C:\\DATA\\A.TXT");
  EXPECT_EQ(foldedPlan.Files, 2u);
  TRestoreOptions kept;
  kept.FoldCase = false;
  const TRestorePlan plan = PlanRestore(input_, kept);
  ASSERT_EQ(plan.SamePlace.size(), 1u);
  EXPECT_EQ(input_.Source(input_.Files[plan.SamePlace[0].first]).substr(0, 3), "C:\\");
  EXPECT_EQ(input_.Source(input_.Files[plan.SamePlace[0].second]).substr(0, 3), "D:\\");
}

// A medium's files in its script, log and record stand by their place, as bytes compare, however
// the catalog lists them: alike for many bytes past what all share, one the beginning of another,
// a byte beyond ASCII.
TEST_F(RestorePlanTest, AMediumsFilesAreInTheOrderOfTheirPlaces) {
  const std::vector<std::string> names = {"photos\\2026\\december\\b.jpg",
                                          "photos\\2026\\december\\a.jpg",
                                          "photos\\2026\\decem",
                                          "photos\\2026\\december\\ab.jpg",
                                          "photos\\2026\\d\xc3\xa9"
                                          "cembre\\a.jpg",
                                          "photos\\2026\\december\\a.jpg.bak",
                                          "photos\\2026\\Zebra",
                                          "photos\\2025\\x",
                                          "photos\\2026\\december\\a.jpf"};
  for (const std::string& name : names) Add(name, 1, 0);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> planned;
  for (const std::string& name : sorted) planned.push_back("0:" + name);
  EXPECT_EQ(Planned({}), planned);
}

TEST_F(RestorePlanTest, ByTextAndAsOfADay) {
  Add("Photos\\x.jpg", 1, 0);
  Add("Photos\\x.jpg", 9, 1);
  Add("notes.txt", 3, 0);
  Add("notes.txt", 8, 1);
  struct Case {
    std::string text;
    bool foldCase;
    const char* day;
    std::vector<std::string> planned;
  } cases[] = {
      {"", true, "2026-11-08", {"0:Photos\\x.jpg", "1:notes.txt"}},  // ties: as recorded
      {"", true, "2026-11-07", {"0:Photos\\x.jpg", "0:notes.txt"}},
      {"", true, "2026-10-31", {}},
      {"photos", true, "", {"1:Photos\\x.jpg"}},
      {"photos", false, "", {}},                         // letter case kept
      {"data\\Photos", false, "", {"1:Photos\\x.jpg"}},  // but the root matches in any case
      {"NOTES", true, "2026-11-05", {"0:notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " " + c.day);
    TRestoreOptions options;
    options.Text = c.text;
    options.FoldCase = c.foldCase;
    if (*c.day != '\0') {
      ASSERT_TRUE(ParseRestoreDay(c.day, options.OnOrBefore));
    }
    EXPECT_EQ(Planned(options), c.planned);
  }
}

}  // namespace
}  // namespace veltrix
