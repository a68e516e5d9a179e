// Choosing the media, on lists made in memory: every policy, files larger than a medium, exact
// fits, empty files, files the script cannot copy and names that are one to Windows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "select/cluster_room.h"
#include "select/planner.h"
#include "util/filelist.h"

namespace veltrix {
namespace {

// The script cannot copy an entry whose name begins with '!'.
class NameDecider : public TCopyDecider {
 public:
  explicit NameDecider(const TList& list) : list_(list) {}
  TCannotCopy Decide(size_t entry, TLineForm& form) override {
    ++asked_;
    if (list_[entry]->Name().starts_with("!")) return TCannotCopy::kCannotReadBack;
    form = TLineForm::kCopy;
    return TCannotCopy::kNone;
  }
  int Asked() const { return asked_; }

 private:
  const TList& list_;
  int asked_ = 0;
};

// A medium's records as a table states them: a name beginning with '~' none holds, and a medium
// holds `slots` names beginning with '*' and no more (as a disc image's directory holds so many
// long names): the next such name goes to another medium. Their blocks are none.
class SlotRoom : public TRecordRoom {
 public:
  SlotRoom(const TList& list, int slots) : list_(list), slots_(slots) {}
  void BeginMedium() override { used_ = 0; }
  int64_t BlocksWith(size_t) override { return 0; }
  int64_t BlocksAlone(size_t) override { return 0; }
  TCannotCopy WhyNever(size_t entry) override {
    return list_[entry]->Name().starts_with("~") ? TCannotCopy::kImageNameTooLong
                                                 : TCannotCopy::kNone;
  }
  TCannotCopy WhyNot(size_t entry) override {
    return Slotted(entry) && used_ == slots_ ? TCannotCopy::kImageDirectoryFull
                                             : TCannotCopy::kNone;
  }
  void Take(size_t entry) override { used_ += Slotted(entry) ? 1 : 0; }

 private:
  bool Slotted(size_t entry) const { return list_[entry]->Name().starts_with("*"); }
  const TList& list_;
  int slots_;
  int used_ = 0;
};

// Entries "dir\name:blocks", in the list's order (newest first), below C:\.
void Fill(TList& list, const std::string& entries) {
  std::istringstream words(entries);
  for (std::string word; words >> word;) {
    size_t colon = word.rfind(':');
    list.Add("C:\\", word.substr(0, colon), 0, std::stoll(word.substr(colon + 1)));
  }
}

// The medium of each entry, one digit (or two) each, blank between: "1 1 2 0".
std::string MediaOf(const TMediaPlan& plan) {
  std::string media;
  for (uint8_t m : plan.MediumOf) media += (media.empty() ? "" : " ") + std::to_string(m);
  return media;
}

// What each medium did with the entries it did not take: "m1: 2 over, 3 end | m2: 4 larger", and
// "(records)" after a file passed over or ending a medium for what its records held, not its room.
std::string Steps(const TMediaPlan& plan) {
  std::string text;
  for (const TMediumPlan& medium : plan.Media) {
    if (!text.empty()) text += " | ";
    text += "m" + std::to_string(medium.Number) + ":";
    for (const TPlanStep& step : medium.Steps) {
      static const char* kinds[] = {"cannot", "larger", "over", "end"};
      text += " " + std::to_string(step.Entry) + " " + kinds[static_cast<int>(step.Kind)];
      if (step.Kind != TStepKind::kCannotCopy && step.Reason != TCannotCopy::kNone) {
        text += " (records)";
      }
    }
  }
  return text;
}

// The files on no medium for what the last medium's records held: "2 from C:\*c, ended 1".
std::string NotHeld(const TMediaPlan& plan) {
  std::string text;
  for (const TNotHeld& held : plan.NotHeld) {
    if (!text.empty()) text += " | ";
    text += std::to_string(held.Files) + " from " + held.First;
    if (held.Ended > 0) text += ", ended " + std::to_string(held.Ended);
  }
  return text;
}

TEST(PlanMedia, EveryPolicyOnTablesOfEntries) {
  struct Case {
    const char* what;
    std::string entries;
    TPlanPolicy policy;
    std::string media;  // by entry
    std::string steps;
    int64_t notTaken;  // for lack of room
    std::string firstNotTaken;
    int slots = -1;  // the names beginning with '*' a medium's records hold; -1: no records
    std::string notHeld = "";  // NotHeld
  } cases[] = {
      {"every file fits", "a:1 b:2 c:3", {6}, "1 1 1", "m1:", 0, ""},
      {"an exact fit is taken; the next ends the medium",
       "a:3 b:3 c:1 d:1",
       {6},
       "1 1 0 0",
       "m1: 2 end",
       2,
       "C:\\c"},
      {"files after the first that does not fit are not looked at",
       "a:5 b:9 c:1",
       {6},
       "1 0 0",
       "m1: 1 end",
       2,
       "C:\\b"},
      {"empty files take no room", "a:0 b:6 c:0", {6}, "1 1 1", "m1:", 0, ""},
      {"the first file does not fit: nothing", "a:7 b:1", {6}, "0 0", "m1: 0 end", 2, "C:\\a"},
      {"no entry at all", "", {6}, "", "m1:", 0, ""},
      {"the script cannot copy a file: it takes no room",
       "a:3 !b:3 c:3",
       {6},
       "1 0 1",
       "m1: 1 cannot",
       0,
       ""},
      {"several media begin each with the file the one before could not take",
       "a:4 b:4 c:4 d:1",
       {6, 3},
       "1 2 3 3",
       "m1: 1 end | m2: 2 end | m3:",
       0,
       ""},
      {"media stop at k",
       "a:4 b:4 c:4 d:4",
       {6, 2},
       "1 2 0 0",
       "m1: 1 end | m2: 2 end",
       2,
       "C:\\c"},
      {"with several media a file larger than a medium blocks none",
       "a:7 b:2 c:9 d:5",
       {6, 2},
       "0 1 0 2",
       "m1: 0 larger 2 larger 3 end | m2:",
       2,
       ""},
      {"filling: each medium takes what still fits, the next what it passed over",
       "a:4 b:4 c:1 d:2 e:4",
       {6, 2, true},
       "1 2 1 2 0",
       "m1: 1 over 3 over 4 over | m2: 4 over",
       1,
       "C:\\e"},
      {"filling one medium: what it passed over is not taken",
       "a:4 b:4 c:2",
       {6, 1, true},
       "1 0 1",
       "m1: 1 over",
       1,
       "C:\\b"},
      {"filling: a file larger than a medium is left out once",
       "a:9 b:5 c:1",
       {6, 3, true},
       "0 1 1",
       "m1: 0 larger",
       1,
       ""},
      {"what a medium cannot take, another may take",
       "a:4 b:9 c:1",
       {6, 5},
       "1 0 1",
       "m1: 1 larger",
       1,
       ""},
      // What a file needs is asked before the room it takes.
      {"a file the script cannot copy, larger than the room left, ends no medium",
       "a:6 !b:5 c:3",
       {10},
       "1 0 1",
       "m1: 1 cannot",
       0,
       ""},
      {"... and makes none with several: the one medium holds the others",
       "a:6 !b:5 c:3",
       {10, 2},
       "1 0 1",
       "m1: 1 cannot",
       0,
       ""},
      {"... nor does one no medium's records hold",
       "a:6 ~b:5 c:3",
       {10, 2},
       "1 0 1",
       "m1: 1 cannot",
       0,
       "",
       2},
      {"... nor one larger than a medium: it cannot be copied either",
       "a:6 !b:50 c:3",
       {10, 2},
       "1 0 1",
       "m1: 1 cannot",
       0,
       ""},
      {"... nor when filling",
       "a:6 !b:5 c:3 d:2",
       {10, 2, true},
       "1 0 1 2",
       "m1: 1 cannot 3 over | m2:",
       0,
       ""},
      // A medium's records that hold no more end it as its room would: another medium's hold it.
      {"records full end the medium; the next begins with that file",
       "*a:1 *b:1 *c:1 d:1",
       {10, 3},
       "1 1 2 2",
       "m1: 2 end (records) | m2:",
       0,
       "",
       2},
      {"records full on the last medium: the files from there on are on none, for that reason",
       "*a:1 *b:1 *c:1 d:1",
       {10},
       "1 1 0 0",
       "m1: 2 end (records)",
       0,
       "",
       2,
       "2 from C:\\*c, ended 1"},
      {"filling: a file the records do not hold is passed over to the next medium",
       "*a:1 *b:1 *c:1 d:1 *e:1",
       {10, 2, true},
       "1 1 2 1 2",
       "m1: 2 over (records) 4 over (records) | m2:",
       0,
       "",
       2},
      {"filling: each file the last medium passed over is on none for its own reason",
       "*a:1 *b:1 *c:1 d:7 e:2",
       {10, 1, true},
       "1 1 0 1 0",
       "m1: 2 over (records) 4 over",
       1,
       "C:\\e",
       2,
       "1 from C:\\*c"},
      {"records that hold one such name: a medium each",
       "*a:1 *b:1 *c:1",
       {10, 5},
       "1 2 3",
       "m1: 1 end (records) | m2: 2 end (records) | m3:",
       0,
       "",
       1},
      // B, passed over, is one name with b, which the first medium took after it.
      {"a medium after the first that takes nothing ends the plan",
       "A:4 B:3 b:2",
       {6, 5, true, true},
       "1 0 1",
       "m1: 1 over | m2: 1 cannot",
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TList list;
    Fill(list, c.entries);
    NameDecider decider(list);
    SlotRoom slots(list, c.slots);
    TPlanPolicy policy = c.policy;
    if (c.slots >= 0) policy.Records = &slots;
    TMediaPlan plan = PlanMedia(list, policy, decider);
    EXPECT_EQ(MediaOf(plan), c.media);
    EXPECT_EQ(Steps(plan), c.steps);
    EXPECT_EQ(plan.NotTakenFiles, c.notTaken);
    EXPECT_EQ(plan.FirstNotTaken, c.firstNotTaken);
    EXPECT_EQ(NotHeld(plan), c.notHeld);
  }
}

// Not filling, where a file ended the last medium: whether filling would take a file after it is
// what the medium, as it ended, would take, its room, its records and the script asked alike.
TEST(PlanMedia, FillingWouldTakeMoreOnlyWhereTheMediumWouldTakeALaterFile) {
  struct Case {
    const char* what;
    std::string entries;
    int slots;  // as in the table above
    bool more;
  } cases[] = {
      {"its room ended it; a smaller file after fits", "a:6 b:5 c:3", -1, true},
      {"its room ended it; no file after fits", "a:6 b:5 c:5", -1, false},
      {"its room ended it; the file after that fits cannot be copied", "a:6 b:5 !c:3", -1, false},
      {"its records ended it; a file after they hold", "*a:1 *b:1 *c:1 d:1", 2, true},
      {"its records ended it; none after they hold", "*a:1 *b:1 *c:1 *d:1", 2, false},
      {"its records ended it; the file after no medium's records hold", "*a:1 *b:1 *c:1 ~d:1", 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TList list;
    Fill(list, c.entries);
    NameDecider decider(list);
    SlotRoom slots(list, c.slots);
    TPlanPolicy policy{10};
    if (c.slots >= 0) policy.Records = &slots;
    TMediaPlan plan = PlanMedia(list, policy, decider);
    EXPECT_EQ(plan.FillingWouldTakeMore, c.more);
    // Filling takes it, where it was said to.
    policy.Fill = true;
    SlotRoom again(list, c.slots);
    if (c.slots >= 0) policy.Records = &again;
    NameDecider filling(list);
    const TMediaPlan filled = PlanMedia(list, policy, filling);
    EXPECT_EQ(filled.Media[0].Files > plan.Media[0].Files, c.more);
  }
}

TEST(PlanMedia, TotalsAndTimesOfEachMedium) {
  TList list;
  for (int32_t t : {50, 40, 30, 20}) list.Add("C:\\", "f" + std::to_string(t), t, 3);
  NameDecider decider(list);
  TMediaPlan plan = PlanMedia(list, {6, 3}, decider);
  ASSERT_EQ(plan.Media.size(), 2u);
  EXPECT_EQ(plan.Media[0].Files, 2);
  EXPECT_EQ(plan.Media[0].Blocks, 6);
  EXPECT_EQ(plan.Media[0].Newest, 50);
  EXPECT_EQ(plan.Media[0].Oldest, 40);
  EXPECT_EQ(plan.Media[1].Newest, 30);
  EXPECT_EQ(plan.Media[1].Oldest, 20);
  EXPECT_EQ(plan.MadeCount(), 2u);
  // Each file is asked about once, though two media look at the one that ended the first.
  EXPECT_EQ(decider.Asked(), 4);
}

TEST(PlanMedia, NinetyNineMediaOfAFileEach) {
  TList list;
  std::string expected;
  for (int i = 0; i < 120; ++i) {
    list.Add("C:\\", "f" + std::to_string(i), 0, 5);
    expected += (i ? " " : "") + std::to_string(i < 99 ? i + 1 : 0);
  }
  NameDecider decider(list);
  TMediaPlan plan = PlanMedia(list, {5, 99}, decider);
  EXPECT_EQ(MediaOf(plan), expected);
  EXPECT_EQ(plan.MadeCount(), 99u);
  EXPECT_EQ(plan.NotTakenFiles, 21);
  EXPECT_EQ(plan.FirstNotTaken, "C:\\f99");
}

TEST(PlanMedia, NamesThatAreOneToWindowsGoOnePerMedium) {
  // Newest first: Index.html, then index.html (one file to Windows), a file below a directory
  // named as a file taken, and a directory named as a directory taken, in other letters.
  TList list;
  list.Add("C:\\D\\", "Index.html", 0, 1);
  list.Add("C:\\D\\", "INDEX.HTML", 0, 1);
  list.Add("C:\\D\\index.html\\", "x", 0, 1);
  list.Add("C:\\d\\", "other", 0, 1);
  list.Add("C:\\D\\", "\xc3\xa9t\xc3\xa9", 0, 1);  // été
  list.Add("C:\\D\\", "\xc3\x89T\xc3\x89", 0, 1);  // ÉTÉ: one name with été to Windows
  list.Add("C:\\D\\",
           "stra\xc3\x9f"
           "e",
           0, 1);  // straße and strasse: two names
  list.Add("C:\\D\\", "strasse", 0, 1);
  NameDecider decider(list);
  TPlanPolicy policy{100, 2};
  policy.NamesMayClash = true;
  TMediaPlan plan = PlanMedia(list, policy, decider);
  EXPECT_EQ(MediaOf(plan), "1 0 0 1 1 0 1 1");
  ASSERT_EQ(plan.Media[0].Steps.size(), 3u);
  EXPECT_EQ(plan.Media[0].Steps[0].Reason, TCannotCopy::kSameFileName);
  EXPECT_EQ(plan.Media[0].Steps[1].Reason, TCannotCopy::kDirectorySameAsFile);
  EXPECT_EQ(plan.Media[0].Steps[2].Reason, TCannotCopy::kSameFileName);
  EXPECT_EQ(plan.Uncopyable, 3);
}

// A stick's clusters: each file in whole clusters, each directory in clusters its entries fill,
// the destination's own and one more for the entry it adds above it.
TEST(PlanMedia, ClustersOfAStick) {
  struct Case {
    const char* what;
    int64_t clusterKiB;
    bool fat;
    int64_t capacityBlocks;
    int files;
    int64_t blocksEach;
    size_t nameLength;
    int64_t taken;
  } cases[] = {
      // Two clusters of 64 blocks are the destination's and the one above; each 2 KiB file
      // takes a whole cluster.
      {"small files, large clusters", 128, false, 5 * 64, 10, 1, 2, 3},
      {"empty files take none", 128, false, 2 * 64, 100, 0, 2, 100},
      // Names of 40 characters take five entries of 32 bytes: 4 KiB clusters hold 25 of them,
      // and the "." and ".." of a FAT directory.
      {"entries fill a directory's clusters", 4, false, 16, 200, 0, 40, 178},
      {"clusters smaller than a block", 1, false, 10, 10, 1, 2, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TList list;
    for (int i = 0; i < c.files; ++i) {
      std::string name = std::to_string(i);
      name.resize(c.nameLength, 'x');
      list.Add("C:\\", name, 0, c.blocksEach);
    }
    TClusterRoom clusters(list, {c.clusterKiB * 1024, c.fat, 0});
    TPlanPolicy policy{c.capacityBlocks, 1};
    policy.Allocation = &clusters;
    NameDecider decider(list);
    TMediaPlan plan = PlanMedia(list, policy, decider);
    EXPECT_EQ(plan.Media.front().Files, c.taken);
  }

  // FAT holds no file of 4 GiB or more: larger than any medium, whatever the room.
  TList list;
  list.Add("C:\\", "video.mkv", 2, int64_t{9} << 18);  // 4.5 GiB
  list.Add("C:\\", "photo.jpg", 1, 1);
  for (bool fill : {true, false}) {
    for (bool fat : {true, false}) {
      TClusterRoom clusters(list, {32 * 1024, fat, 0});
      TPlanPolicy policy{int64_t{1} << 30, 1, fill};
      policy.Allocation = &clusters;
      NameDecider decider(list);
      TMediaPlan plan = PlanMedia(list, policy, decider);
      // Left out with its reason, taking no room: the medium goes on after it either way.
      EXPECT_EQ(MediaOf(plan), fat ? "0 1" : "1 1");
      EXPECT_EQ(plan.UncopyableFor(TCannotCopy::kTooLargeForFat), fat ? 1 : 0);
      EXPECT_EQ(plan.Uncopyable, fat ? 1 : 0);
    }
  }

  // A volume with entries (inodes) for three more: the destination and two files. The rest go to
  // the media after, as files that did not fit, for the entries; with no medium after, they are on
  // none for that reason, and filling would take no more.
  TList many;
  for (int i = 0; i < 5; ++i) many.Add("C:\\", "f" + std::to_string(i), 0, 0);
  for (int media : {3, 1}) {
    TClusterRoom counted(many, {4096, false, 0, 3});
    TPlanPolicy policy{1 << 20, media};
    policy.Allocation = &counted;
    NameDecider decider(many);
    TMediaPlan plan = PlanMedia(many, policy, decider);
    EXPECT_EQ(MediaOf(plan), media == 3 ? "1 1 2 2 3" : "1 1 0 0 0");
    EXPECT_EQ(Steps(plan), media == 3 ? "m1: 2 end (records) | m2: 4 end (records) | m3:"
                                      : "m1: 2 end (records)");
    EXPECT_EQ(plan.Uncopyable, 0);
    EXPECT_EQ(NotHeld(plan), media == 3 ? "" : "3 from C:\\f2, ended 1");
    ASSERT_EQ(plan.NotHeld.empty(), media == 3);
    if (media == 1) {
      EXPECT_EQ(plan.NotHeld[0].Reason, TCannotCopy::kNoEntryLeft);
    }
    EXPECT_FALSE(plan.FillingWouldTakeMore);
    EXPECT_EQ(plan.NotTakenFiles, 0);
  }
}

}  // namespace
}  // namespace veltrix
