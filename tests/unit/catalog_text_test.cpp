// The catalog's text: what a record writes reads back as the same medium, a record cut short at
// any byte is left out while the records before it stay, and a damaged line is named.
#include <gtest/gtest.h>

#include "catalog/catalog_text.h"
#include "records/catalogued.h"
#include "util/digest_kernel.h"

namespace veltrix {
namespace {

TFileRecord File(std::string relative, std::string source, int64_t bytes, int64_t writeTime,
                 uint64_t digest) {
  return {std::move(relative), std::move(source), bytes, writeTime, 0x5A6B7C8D, {digest, ~digest}};
}

// A medium whose names hold what the text's own syntax uses (tab, line ends, '%'), characters
// beyond ASCII, and a file whose copy lies elsewhere than its source's path says. Each label's
// medium has an id of its own, and all have one plan: the id tells them apart.
TMediumRecord Medium(const std::string& label) {
  TMediumRecord record = {
      label,
      "2026-12-13 10:05",
      {1, 2},
      "Z:\\DATA\\",
      "Z:\\backup",
      {File("DATA\\a\ttab.txt", "Z:\\DATA\\a\ttab.txt", 5, 1797172971, 7),
       File("DATA\\会议\\100%\r\nsure.txt", "Z:\\DATA\\会议\\100%\r\nsure.txt", 0, -5, 8),
       File("DATA\\Docs\\x.txt", "Z:\\DATA\\docs\\x.txt", 4294967296LL, 1, 9),
       File("elsewhere\\y", "Y:\\other\\y", 1, 2, 10)},
      {},
      0,
      0,
      {}};
  record.Id = DigestOf(label).Hex();
  return record;
}

// Where the M line of the medium labelled label begins in text.
size_t RecordOf(const std::string& text, const std::string& label) {
  return text.rfind("\nM\t", text.find("\t" + label + "\t")) + 1;
}

// A check of the medium labelled label, of the copy at root.
std::string Check(const std::string& label, bool whole, const std::string& root = "F:\\",
                  const std::string& volume = "", const std::string& when = "d") {
  return CheckText(KeyOf(Medium(label)), when, whole, {root, volume});
}

std::string Catalog(const std::vector<TMediumRecord>& media) {
  std::string text(kCatalogHeader);
  for (const TMediumRecord& medium : media) text += RecordText(medium);
  return text;
}

void ExpectSame(const TMediumRecord& read, const TMediumRecord& written) {
  EXPECT_EQ(read.Label, written.Label);
  EXPECT_EQ(read.Recorded, written.Recorded);
  EXPECT_EQ(read.Plan, written.Plan);
  EXPECT_EQ(read.Destination, written.Destination);
  ASSERT_EQ(read.Files.size(), written.Files.size());
  for (size_t i = 0; i < read.Files.size(); ++i) {
    SCOPED_TRACE(written.Files[i].Source);
    EXPECT_EQ(read.Files[i].Relative, written.Files[i].Relative);
    EXPECT_EQ(read.Files[i].Source, written.Files[i].Source);
    EXPECT_EQ(read.Files[i].Bytes, written.Files[i].Bytes);
    EXPECT_EQ(read.Files[i].WriteTime, written.Files[i].WriteTime);
    EXPECT_EQ(read.Files[i].Time, written.Files[i].Time);
    EXPECT_EQ(read.Files[i].Digest, written.Files[i].Digest);
  }
}

TEST(CatalogText, WhatARecordWritesReadsBackAsTheSameMedium) {
  const TMediumRecord one = Medium("week 1\t%");
  const TMediumRecord two = Medium("2026-12-20 #2");
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(Catalog({one, two}), catalog), TCatalogRead::kRead);
  EXPECT_TRUE(catalog.Warnings.empty());
  ASSERT_EQ(catalog.Media.size(), 2u);
  ExpectSame(MediumRecordOf(catalog, 0), one);
  ExpectSame(MediumRecordOf(catalog, 1), two);
  // Each line is one line: nothing of a name breaks one.
  const std::string text = RecordText(one);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST(CatalogText, ARecordCutAtAnyByteIsLeftOutAndTheOnesBeforeItStay) {
  const std::string whole = Catalog({Medium("first"), Medium("second")});
  const size_t second = RecordOf(whole, "second");
  ASSERT_NE(second, std::string::npos);
  for (size_t cut = second; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(whole.substr(0, cut), catalog), TCatalogRead::kRead);
    // All but the last line end there: the record is whole.
    const bool complete = cut == whole.size() - 1;
    ASSERT_EQ(catalog.Media.size(), complete ? 2u : 1u);
    EXPECT_EQ(catalog.Media[0].Label, "first");
    EXPECT_EQ(catalog.Files.size(), complete ? 8u : 4u);
    EXPECT_EQ(catalog.Warnings.size(), cut == second || complete ? 0u : 1u);
  }
  // Cut within its header, a catalog holds nothing yet.
  for (size_t cut = 0; cut < kCatalogHeader.size(); ++cut) {
    TCatalogText catalog;
    EXPECT_EQ(ParseCatalog(whole.substr(0, cut), catalog), TCatalogRead::kEmpty) << cut;
    EXPECT_TRUE(catalog.Media.empty());
  }
}

TEST(CatalogText, ADamagedLineIsNamedAndItsMediumLeftOut) {
  const std::string whole = Catalog({Medium("first"), Medium("second"), Medium("third")});
  struct Case {
    const char* name;
    std::string from, to;
    std::string warning;
  } cases[] = {
      // The second medium's M line is line 8, its first F line 9.
      {"a size that is no number", "F\t5\t", "F\tfive\t",
       "line 9: is damaged; the medium recorded from line 8 is left out"},
      {"a digest one digit short", "\t0000000000000008", "\t000000000000008",
       "line 10: is damaged; the medium recorded from line 8 is left out"},
      {"a line of no kind", "F\t0\t", "X\t0\t",
       "line 10: is damaged; the medium recorded from line 8 is left out"},
      {"a byte changed in a name", "a%09tab", "a%09tap",
       "line 13: does not match the lines before it; the medium recorded from line 8 is left "
       "out"},
      {"an end line lost", "E\t4\t", "",
       "line 8: the medium recorded from this line is cut short, no end; left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = whole;
    const size_t at = text.find(c.from, RecordOf(text, "second"));
    ASSERT_NE(at, std::string::npos);
    if (c.to.empty()) {
      text.erase(at, text.find('\n', at) + 1 - at);
    } else {
      text.replace(at, c.from.size(), c.to);
    }
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(text, catalog), TCatalogRead::kRead);
    ASSERT_EQ(catalog.Media.size(), 2u);
    EXPECT_EQ(catalog.Media[0].Label, "first");
    EXPECT_EQ(catalog.Media[1].Label, "third");
    ExpectSame(MediumRecordOf(catalog, 1), Medium("third"));
    EXPECT_EQ(catalog.Warnings, std::vector<std::string>{c.warning});
  }
  // Text outside any record is named and passed over.
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(whole + "stray words\n", catalog), TCatalogRead::kRead);
  EXPECT_EQ(catalog.Media.size(), 3u);
  EXPECT_EQ(catalog.Warnings,
            std::vector<std::string>{"line 20: is no line of a recorded medium; left out"});
}

// text with the record from its M line at from sealed again: its E line's digest made to match.
std::string Resealed(std::string text, size_t from) {
  const size_t end = text.find("\nE\t", from) + 1;
  const size_t digestAt = text.find('\t', end + 2) + 1;
  text.replace(digestAt, 32, DigestOf(std::string_view(text).substr(from, end - from)).Hex());
  return text;
}

TEST(CatalogText, AWholeRecordWithALineNoneWritesRefusesTheCatalog) {
  const std::string whole = Catalog({Medium("first"), Medium("second")});
  // The second medium's M line is line 8, its first F line 9: 5 bytes, time 1797172971.
  struct Case {
    const char* name;
    std::string from, to;
    size_t line;
  } cases[] = {
      {"a size below zero", "F\t5\t", "F\t-5\t", 9},
      {"a size past INT64_MAX", "F\t5\t", "F\t9223372036854775808\t", 9},
      // With the next file's 0 and 4,294,967,296 bytes the medium holds more than 64 bits count.
      {"sizes that add up past INT64_MAX", "F\t5\t", "F\t9223372036854775807\t", 11},
      {"a write time past INT64_MAX", "\t1797172971\t", "\t9223372036854775808\t", 9},
      {"a packed time past INT32_MAX", "\t1516993677\t", "\t2147483648\t", 9},
      {"a packed time of month 0", "\t1516993677\t", "\t1510702221\t", 9},
      {"a NUL byte in a name", "a%09tab", std::string("a\0tab", 5), 9},
      {"a line of no kind", "F\t5\t", "X\t5\t", 9},
      {"a label with a NUL byte", "\tsecond", std::string("\tsec\0nd", 8), 8},
      {"an id that is no id", "M\t", "M\tx", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t record = RecordOf(whole, "second");
    std::string text = whole;
    const size_t at = text.find(c.from, record);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    TCatalogText catalog;
    // Changed but not sealed, it is a record damaged since: left out.
    ASSERT_EQ(ParseCatalog(text, catalog), TCatalogRead::kRead);
    EXPECT_EQ(catalog.Media.size(), 1u);
    EXPECT_EQ(catalog.Warnings.size(), 1u);
    EXPECT_EQ(ParseCatalog(Resealed(text, record), catalog), TCatalogRead::kDamaged);
    EXPECT_EQ(catalog.Damage, "line " + std::to_string(c.line) +
                                  " is none of its lines, in the medium recorded whole from "
                                  "line 8");
    EXPECT_TRUE(catalog.Media.empty());
    EXPECT_TRUE(catalog.Files.empty());
  }
}

TEST(CatalogText, AFileOfAnotherFormatIsNotRead) {
  for (const char* text : {"VeltrixCatalog 3\n", "VeltrixCatalog 1 \n", "name,size,digest\n",
                           "\xEF\xBB\xBFVeltrixCatalog 3\r\n", "VeltrixCatalog 10\n"}) {
    TCatalogText catalog;
    EXPECT_EQ(ParseCatalog(text, catalog), TCatalogRead::kOtherFormat) << text;
  }
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

TEST(CatalogText, ACatalogAWindowsEditorSavedIsTheSameCatalogAndGrowsInItsOwnForm) {
  // Two media and a check of the first, as written; then as an editor may save them.
  const std::string lf = Catalog({Medium("first"), Medium("second")}) + Check("first", false);
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string text;
    bool crlf;  // lines added end as the file's do
  } cases[] = {
      {"as written", lf, false},
      {"with a byte order mark", bom + lf, false},
      {"with CR LF line ends", WithCrLf(lf), true},
      {"with both", bom + WithCrLf(lf), true},
      {"with both, its last line end lost", bom + WithCrLf(lf).substr(0, WithCrLf(lf).size() - 2),
       true},
      {"with both, cut between CR and LF", bom + WithCrLf(lf).substr(0, WithCrLf(lf).size() - 1),
       true},
      {"with CR LF, new: its header alone", "VeltrixCatalog 1\r\n", true},
      {"with a byte order mark alone", bom, false},
  };
  const TMediumRecord third = Medium("third");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t media = c.text.size() > 100 ? 2 : 0;
    TCatalogText catalog;
    ASSERT_NE(ParseCatalog(c.text, catalog), TCatalogRead::kOtherFormat);
    EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
    ASSERT_EQ(catalog.Media.size(), media);
    if (media == 2) {
      ExpectSame(MediumRecordOf(catalog, 1), Medium("second"));
      EXPECT_TRUE(catalog.Media[0].NotWhole);  // the check's digest holds too
    }
    // A record added, and a check of it: the file reads back whole, in one form of line end.
    const std::string grown =
        c.text + TextToAppend(catalog, RecordText(third) + Check("third", false));
    ASSERT_EQ(ParseCatalog(grown, catalog), TCatalogRead::kRead);
    EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
    ASSERT_EQ(catalog.Media.size(), media + 1);
    ExpectSame(MediumRecordOf(catalog, media), third);
    EXPECT_TRUE(catalog.Media[media].NotWhole);
    size_t lines = 0;
    size_t crlf = 0;
    for (size_t at = grown.find('\n'); at != std::string::npos; at = grown.find('\n', at + 1)) {
      ++lines;
      crlf += at > 0 && grown[at - 1] == '\r';
    }
    EXPECT_EQ(crlf, c.crlf ? lines : 0u);
  }
}

TEST(CatalogText, TheLastCheckOfAMediumTellsWhetherItIsWhole) {
  const std::string media = Catalog({Medium("first"), Medium("second")});
  struct Case {
    const char* name;
    std::string checks;
    bool firstNotWhole, secondNotWhole;
    std::vector<std::string> warnings;
  } cases[] = {
      {"none", "", false, false, {}},
      {"found not whole", Check("first", false), true, false, {}},
      {"whole again", Check("first", false) + Check("first", true), false, false, {}},
      {"the other medium", Check("second", false), false, true, {}},
      {"cut short",
       Check("first", false).substr(0, 20),
       false,
       false,
       {"line 14: is damaged; the check it tells of is left out"}},
      {"of no medium",
       Check("third", false),
       false,
       false,
       {"line 14: tells of a check of no medium recorded before it"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(media + c.checks, catalog), TCatalogRead::kRead);
    ASSERT_EQ(catalog.Media.size(), 2u);
    EXPECT_EQ(catalog.Media[0].NotWhole, c.firstNotWhole);
    EXPECT_EQ(catalog.Media[1].NotWhole, c.secondNotWhole);
    EXPECT_EQ(catalog.Warnings, c.warnings);
  }
}

// A catalog as the version before media had ids wrote it: its header, M lines without an id, S
// lines of a label alone.
std::string OldRecord(TMediumRecord medium) {
  medium.Id.clear();
  std::string text = RecordText(medium);
  text.erase(1, 1);  // "M\t\t": no id field at all
  return Resealed(text, 0);
}
std::string OldCheck(const std::string& label, bool whole, const std::string& when = "d0") {
  std::string text = "S\t" + label + "\t" + when + (whole ? "\twhole" : "\tnot whole");
  return text + "\t" + DigestOf(text).Hex() + "\n";
}
TMediumRecord OldMedium(const std::string& label, uint64_t plan) {
  TMediumRecord medium = Medium(label);
  medium.Id.clear();
  medium.Plan = {plan, plan};
  return medium;
}

TEST(CatalogText, ACatalogOfTheVersionBeforeIdsIsReadAndGrowsInThisOne) {
  const TMediumRecord one = OldMedium("first", 1);
  const TMediumRecord two = OldMedium("second", 2);
  const std::string old = std::string(kCatalogHeaderOfIdlessMedia) + OldRecord(one) +
                          OldRecord(two) + OldCheck("second", false, "2026-01-02 10:00");
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(old, catalog), TCatalogRead::kRead);
  EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
  ASSERT_EQ(catalog.Media.size(), 2u);
  ExpectSame(MediumRecordOf(catalog, 0), one);
  EXPECT_EQ(catalog.Media[1].Id, "");
  EXPECT_FALSE(catalog.Media[0].NotWhole);
  EXPECT_TRUE(catalog.Media[1].NotWhole);
  EXPECT_EQ(catalog.Media[1].Checked, "2026-01-02 10:00");
  EXPECT_EQ(catalog.Version, 1);

  // A medium with an id added, and checks of an old one (by its plan) and of the new one: after a
  // header line of this version, once.
  const TMediumRecord three = Medium("third");
  std::string grown = old + TextToAppend(catalog, RecordText(three) + Check("third", false));
  ASSERT_EQ(ParseCatalog(grown, catalog), TCatalogRead::kRead);
  EXPECT_EQ(catalog.Version, 2);
  grown += TextToAppend(catalog, CheckText(KeyOf(one), "d", false, {"F:\\", ""}) +
                                     CheckText(KeyOf(two), "d", true, {"G:\\", ""}));
  ASSERT_EQ(ParseCatalog(grown, catalog), TCatalogRead::kRead);
  EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
  EXPECT_EQ(grown.rfind(kCatalogHeaderOfIdlessMedia, 0), 0u);
  size_t headers = 0;
  for (size_t at = grown.find("VeltrixCatalog"); at != std::string::npos;
       at = grown.find("VeltrixCatalog", at + 1)) {
    ++headers;
  }
  EXPECT_EQ(headers, 2u);
  ASSERT_EQ(catalog.Media.size(), 3u);
  ExpectSame(MediumRecordOf(catalog, 2), three);
  EXPECT_EQ(catalog.Media[2].Id, three.Id);
  EXPECT_TRUE(catalog.Media[0].NotWhole);
  // Where the old check was made is not known: a copy found whole anywhere clears it.
  EXPECT_FALSE(catalog.Media[1].NotWhole);
  EXPECT_TRUE(catalog.Media[2].NotWhole);

  // Cut within its header: the rest of the old one, then this one's.
  for (size_t cut = 0; cut <= kCatalogHeaderOfIdlessMedia.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string head(kCatalogHeaderOfIdlessMedia.substr(0, cut));
    ASSERT_NE(ParseCatalog(head, catalog), TCatalogRead::kOtherFormat);
    const std::string added = head + TextToAppend(catalog, RecordText(three));
    ASSERT_EQ(ParseCatalog(added, catalog), TCatalogRead::kRead);
    EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
    ASSERT_EQ(catalog.Media.size(), 1u);
    EXPECT_EQ(catalog.Media[0].Id, three.Id);
  }
}

TEST(CatalogText, TwoCatalogsJoinedEndToEndSendEachMarkToItsOwnMedium) {
  // Two catalogs, each with a medium labelled "Same" and a mark of it; joined as they are, or
  // with the second's header line taken out.
  TMediumRecord a = Medium("Same");
  TMediumRecord b = Medium("Same");
  b.Id = DigestOf("another").Hex();
  const std::string first = std::string(kCatalogHeader) + RecordText(Medium("x")) + RecordText(a);
  const std::string second = RecordText(b) + CheckText(KeyOf(b), "d", false, {"F:\\", ""});
  for (const std::string& joined :
       {first + std::string(kCatalogHeader) + second, first + second,
        first + "\xEF\xBB\xBF" + std::string(kCatalogHeader) + second}) {
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(joined, catalog), TCatalogRead::kRead);
    EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
    ASSERT_EQ(catalog.Media.size(), 3u);
    EXPECT_FALSE(catalog.Media[1].NotWhole);
    EXPECT_TRUE(catalog.Media[2].NotWhole);
  }

  // Two old catalogs, their marks by label: each of the media since its own header line. Where
  // that line was taken out, a mark of a label two media hold is not guessed at.
  const std::string oldFirst = std::string(kCatalogHeaderOfIdlessMedia) +
                               OldRecord(OldMedium("Same", 1)) + OldCheck("Same", false);
  const std::string oldSecond = OldRecord(OldMedium("Same", 2)) + OldCheck("Same", true) +
                                OldRecord(OldMedium("other", 3)) + OldCheck("other", false);
  struct Case {
    std::string text;
    bool firstNotWhole, secondNotWhole;
    std::vector<std::string> warnings;
  } cases[] = {
      {oldFirst + std::string(kCatalogHeaderOfIdlessMedia) + oldSecond, true, false, {}},
      {oldFirst + oldSecond,
       true,
       false,
       {"line 15: tells of a check of \"Same\", which two media are labelled; it is left out"}},
  };
  for (const Case& c : cases) {
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(c.text, catalog), TCatalogRead::kRead);
    ASSERT_EQ(catalog.Media.size(), 3u);
    EXPECT_EQ(catalog.Media[0].NotWhole, c.firstNotWhole);
    EXPECT_EQ(catalog.Media[1].NotWhole, c.secondNotWhole);
    EXPECT_TRUE(catalog.Media[2].NotWhole);
    EXPECT_EQ(catalog.Warnings, c.warnings);
  }
  // A header line of a version this one does not read: what follows it is left out, until one it
  // reads.
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(first + "VeltrixCatalog 3\n" + second + std::string(kCatalogHeader) +
                             RecordText(Medium("y")),
                         catalog),
            TCatalogRead::kRead);
  ASSERT_EQ(catalog.Media.size(), 3u);
  EXPECT_EQ(catalog.Media[2].Label, "y");
  EXPECT_EQ(catalog.Warnings,
            std::vector<std::string>{"line 14: begins lines of a catalog version this one does "
                                     "not read; they are left out"});
}

TEST(CatalogText, AMediumIsWholeWhileNoCopyFoundDamagedIsNotFoundWholeAgain) {
  const std::string media = Catalog({Medium("first"), Medium("second")});
  const std::string disc = "F:\\";
  const std::string stage = "C:\\stage\\";
  struct Case {
    const char* name;
    std::string checks;
    std::vector<TCopyPlace> damaged;
  } cases[] = {
      {"the disc damaged", Check("first", false, disc, "1234-ABCD", "d1"), {{disc, "1234-ABCD"}}},
      {"the disc damaged, the staging folder whole",
       Check("first", false, disc, "1234-ABCD") + Check("first", true, stage, "C0DE-0001"),
       {{disc, "1234-ABCD"}}},
      {"the disc damaged, whole again",
       Check("first", false, disc, "1234-ABCD") + Check("first", true, disc, "1234-ABCD"),
       {}},
      {"another disc in the same drive whole",
       Check("first", false, disc, "1234-ABCD") + Check("first", true, disc, "5678-0000"),
       {{disc, "1234-ABCD"}}},
      {"two copies damaged, one whole again",
       Check("first", false, disc, "1234-ABCD") + Check("first", false, stage, "C0DE-0001") +
           Check("first", true, disc, "1234-ABCD"),
       {{stage, "C0DE-0001"}}},
      {"damaged again: one copy once",
       Check("first", false, disc, "") + Check("first", false, disc, ""),
       {{disc, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCatalogText catalog;
    ASSERT_EQ(ParseCatalog(media + c.checks, catalog), TCatalogRead::kRead);
    EXPECT_TRUE(catalog.Warnings.empty()) << catalog.Warnings[0];
    std::vector<TCopyPlace> damaged;
    for (const TDamagedCopy& copy : catalog.Media[0].Damaged) damaged.push_back(copy.Place);
    EXPECT_EQ(damaged, c.damaged);
    EXPECT_EQ(catalog.Media[0].NotWhole, !c.damaged.empty());
    EXPECT_FALSE(catalog.Media[1].NotWhole);
  }
  // A root or a volume with the text's own syntax in it reads back as it was.
  TCatalogText catalog;
  ASSERT_EQ(ParseCatalog(media + Check("second", false, "Z:\\a\tb%\r\n", "x\ty", "when"), catalog),
            TCatalogRead::kRead);
  ASSERT_EQ(catalog.Media[1].Damaged.size(), 1u);
  EXPECT_EQ(catalog.Media[1].Damaged[0].Place, (TCopyPlace{"Z:\\a\tb%\r\n", "x\ty"}));
  EXPECT_EQ(catalog.Media[1].Damaged[0].Checked, "when");
}

TEST(CatalogText, AMarkAddedAfterARecordCutAtAnyByteHolds) {
  const std::string whole = Catalog({Medium("first"), Medium("second")});
  const size_t second = RecordOf(whole, "second");
  for (const bool crlf : {false, true}) {
    for (size_t cut = second; cut < whole.size(); ++cut) {
      SCOPED_TRACE(cut);
      const std::string text = crlf ? WithCrLf(whole.substr(0, cut)) : whole.substr(0, cut);
      TCatalogText catalog;
      ASSERT_EQ(ParseCatalog(text, catalog), TCatalogRead::kRead);
      const std::string marked = text + TextToAppend(catalog, Check("first", false));
      ASSERT_EQ(ParseCatalog(marked, catalog), TCatalogRead::kRead);
      ASSERT_GE(catalog.Media.size(), 1u);
      EXPECT_EQ(catalog.Media[0].Label, "first");
      EXPECT_TRUE(catalog.Media[0].NotWhole);
      // Only a record cut before its last line end is whole: the line end added ends it.
      EXPECT_EQ(catalog.Media.size(), cut == whole.size() - 1 ? 2u : 1u);
      EXPECT_EQ(catalog.Warnings.size(), cut == second || cut == whole.size() - 1 ? 0u : 1u);
      // And a record added after the mark is whole too.
      const std::string more = marked + TextToAppend(catalog, RecordText(Medium("third")));
      ASSERT_EQ(ParseCatalog(more, catalog), TCatalogRead::kRead);
      EXPECT_EQ(catalog.Media.back().Label, "third");
      EXPECT_TRUE(catalog.Media[0].NotWhole);
    }
  }
}

TEST(Digest, PiecesGiveTheDigestOfTheirWholeAndTheTextReadsBack) {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 7919 % 251);
  const TDigest whole = DigestOf(data);
  for (size_t piece : {1u, 3u, 64u, 240u, 1000u, 4999u}) {
    TDigestStream stream;
    for (size_t at = 0; at < data.size(); at += piece) {
      stream.Add(data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(stream.Value(), whole) << piece;
  }
  data[4321] ^= 1;
  EXPECT_NE(DigestOf(data), whole);
  TDigest read;
  ASSERT_TRUE(TDigest::FromHex(whole.Hex(), read));
  EXPECT_EQ(read, whole);
  for (const char* bad :
       {"", "0123", "0123456789abcdef0123456789abcdeg", "0123456789ABCDEF0123456789ABCDEF",
        "0123456789abcdef0123456789abcdef0"}) {
    EXPECT_FALSE(TDigest::FromHex(bad, read)) << bad;
  }
}

TEST(Digest, EveryInstructionSetGivesTheSameDigest) {
  const digest_kernel::TKernel* avx2 = digest_kernel::Avx2();
  if (avx2 == nullptr || !__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  std::string data;
  for (int i = 0; i < 70000; ++i) data += static_cast<char>(i * 7919 % 253);
  // Sizes on both sides of XXH3's own steps: 16, 128 and 240 bytes, a stripe, a block.
  for (size_t size : {0u, 1u, 16u, 17u, 128u, 129u, 240u, 241u, 1024u, 1025u, 65536u, 70000u}) {
    uint64_t high[2];
    uint64_t low[2];
    digest_kernel::Sse2().OneShot(data.data(), size, high[0], low[0]);
    avx2->OneShot(data.data(), size, high[1], low[1]);
    EXPECT_EQ(high[0], high[1]) << size;
    EXPECT_EQ(low[0], low[1]) << size;
    void* states[2] = {digest_kernel::Sse2().NewState(), avx2->NewState()};
    const digest_kernel::TKernel* kernels[2] = {&digest_kernel::Sse2(), avx2};
    for (int k = 0; k < 2; ++k) {
      kernels[k]->Reset(states[k]);
      for (size_t at = 0; at < size; at += 1000) {
        kernels[k]->Update(states[k], data.data() + at, std::min<size_t>(1000, size - at));
      }
      uint64_t h = 0;
      uint64_t l = 0;
      kernels[k]->Value(states[k], h, l);
      EXPECT_EQ(h, high[0]) << size;
      EXPECT_EQ(l, low[0]) << size;
      kernels[k]->FreeState(states[k]);
    }
  }
}

TEST(CataloguedFiles, AFileIsHeldOnlyWithItsPathSizeAndLastWrite) {
  {
    TCataloguedFiles files;
    files.Add("Z:\\DATA\\Photos\\a.jpg", 100, 1000, 0);
    files.Add("Z:\\DATA\\Photos\\a.jpg", 120, 2000, 1);  // a later version, on the next medium
    files.Add("Z:\\DATA\\é.txt", 1, 5, 1);
    files.Seal();
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\Photos\\", "a.jpg", 100, 1000), 0);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\Photos\\", "a.jpg", 120, 2000), 1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\Photos\\", "a.jpg", 100, 2000), -1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\Photos\\", "a.jpg", 101, 1000), -1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\Photos\\", "b.jpg", 100, 1000), -1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\", "Photos\\a.jpg", 100, 1000), 0);
    // A name that differs only in letter case is another file, which no medium holds.
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\PHOTOS\\", "A.JPG", 100, 1000), -1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\", "É.txt", 1, 5), -1);
    EXPECT_EQ(files.MediumOf("Z:\\DATA\\", "é.txt", 1, 5), 1);
  }
  TCataloguedFiles none;
  none.Seal();
  EXPECT_EQ(none.MediumOf("Z:\\", "a", 0, 0), -1);
}

}  // namespace
}  // namespace veltrix
