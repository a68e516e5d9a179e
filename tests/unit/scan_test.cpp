// The scan on a tree held in memory: what it returns and what it writes to the log and the list
// file, for trees no disk could give on demand (a listing that fails half way, names of any bytes,
// attributes POSIX does not keep).
#include "scan/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/catalogued.h"
#include "scan/exclude.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/stringlist.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;
using testing::MemoryTime;

// These tests build a tree in a MemoryFileSystem and run the fixture's Scan on it. Scan creates a
// console file, a log and a list file under C:\RUN, passes them to ScanTree, then closes them and
// keeps their contents. Each test then checks both the returned TScanResult and the lines the scan
// wrote. Lines splits text into lines, and Paths reads the listed entries back as full paths
// through the list's own AppendPathName.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only text ended by CR LF becomes a line: "a\r\nb" yields just "a", so an unterminated tail is
  // dropped.
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Matches a whole line exactly, not a part of one.
bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ScanOnMemory : public ::testing::Test {
 protected:
  // C:\RUN must exist before Scan creates its three files there; it lies outside C:\SRC, so they
  // never appear in the scanned tree.
  ScanOnMemory() { fs_.AddDirectory("C:\\RUN"); }

  // Scans C:\SRC with source's settings; the log's and list file's lines are kept.
  TScanResult Scan(TScanSource source = {}) {
    // Tests that name another root, such as D:\, keep it.
    if (source.Root.empty()) source.Root = "C:\\SRC";
    TTextFile console("C:\\RUN\\console.txt");
    TTextFile log("C:\\RUN\\logfile.txt");
    TTextFile list("C:\\RUN\\listfile.txt");
    console.Create(fs_, texts_);
    log.Create(fs_, texts_);
    list.Create(fs_, texts_);
    TScanResult found = ScanTree(source, {fs_, texts_, console, log, list});
    console.Close();
    log.Close();
    list.Close();
    // The console is kept whole, not split, because what it holds is checked as a line ended by a
    // bare CR.
    console_ = fs_.Contents("C:\\RUN\\console.txt");
    log_ = Lines(fs_.Contents("C:\\RUN\\logfile.txt"));
    list_ = Lines(fs_.Contents("C:\\RUN\\listfile.txt"));
    return found;
  }

  // Each entry of the list as its path, in the order found.
  static std::vector<std::string> Paths(const TScanResult& found) {
    std::vector<std::string> paths;
    for (const TListItem* item : *found.Files) {
      std::string path;
      // Each path starts empty, so it receives exactly one entry's directory and name.
      found.Files->AppendPathName(path, *item);
      paths.push_back(path);
    }
    return paths;
  }

  MemoryFileSystem fs_;
  // The script's code page: every name but one holding the byte 0xFF, which it cannot write.
  MemoryTexts texts_{{"\xFF"}};
  std::string console_;
  std::vector<std::string> log_;
  std::vector<std::string> list_;
};

TEST_F(ScanOnMemory, EachFileIsListedWithItsTimesSizeAndWhetherTheScriptsCopySeesIt) {
  struct Case {
    const char* name;
    int64_t size;
    uint32_t attr;
    int64_t blocks;
    int slack;
    bool hiddenOrSystem;
  };
  // Blocks are 2048 bytes: blocks is the size rounded up to whole blocks, and slack is blocks*2048
  // minus size. For example, 2049 gives 2 blocks and 4096-2049 = 2047. The huge file of 5368709121
  // bytes gives 2621441 blocks and 5368711168-5368709121 = 2047.
  const Case cases[] = {
      {"empty.txt", 0, 0, 0, 0, false},
      {"one.txt", 1, faReadOnly, 1, 2047, false},
      {"block.txt", 2048, faArchive, 1, 0, false},
      {"hidden.txt", 2049, faHidden, 2, 2047, true},
      {"system.sys", 100, faSysFile, 1, 1948, true},
      // Beyond 4 GiB the size's high word counts: 5 GiB and one byte.
      {"huge.iso", 5368709121, 0, 2621441, 2047, false},
  };
  const auto time = MemoryTime(2007, 3, 2, 10, 30, 0);
  for (const Case& c : cases) {
    fs_.AddSizedFile(std::string("C:\\SRC\\") + c.name, c.size, time, c.attr);
  }
  const TScanResult found = Scan();
  ASSERT_EQ(found.Files->size(), std::size(cases));
  for (const TListItem* item : *found.Files) {
    // The list's order is not assumed, so each item is matched to its case by name.
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& k) { return item->Name() == k.name; });
    ASSERT_NE(c, std::end(cases)) << item->Name();
    SCOPED_TRACE(c->name);
    EXPECT_EQ(found.Files->DirectoryOf(*item), "C:\\SRC\\");
    EXPECT_EQ(item->Blocks(), c->blocks);
    EXPECT_EQ(item->Slack, c->slack);
    // This ties the three figures together; for one.txt, 1*2048-2047 = 1.
    EXPECT_EQ(item->Bytes(), c->blocks * 2048 - c->slack);
    EXPECT_EQ(item->FileTime, time.Packed);
    EXPECT_EQ(item->WriteTime, time.Utc);
    EXPECT_EQ(item->HiddenOrSystem, c->hiddenOrSystem);
    EXPECT_FALSE(item->Included);
  }
  // The list file must carry the full 64-bit byte count and block count of the file beyond 4 GiB.
  EXPECT_TRUE(Holds(list_, " 912413632    5368709121 bytes   2621441 blk    C:\\SRC\\huge.iso"))
      << ::testing::PrintToString(list_);
}

TEST_F(ScanOnMemory, EachDirectorysLatestIsItsOwnNewestFileAndTheFutureOnesAreCountedNewestFirst) {
  fs_.AddFile("C:\\SRC\\old.txt", "x", MemoryTime(2001, 1, 1));
  fs_.AddFile("C:\\SRC\\new.txt", "x", MemoryTime(2005, 6, 1, 12));
  fs_.AddFile("C:\\SRC\\SUB\\newer.txt", "x", MemoryTime(2009, 1, 1));
  fs_.AddDirectory("C:\\SRC\\EMPTY");
  fs_.AddFile("C:\\SRC\\LATER\\far.txt", "x", MemoryTime(2040, 1, 1));
  fs_.AddFile("C:\\SRC\\LATER\\farther.txt", "x", MemoryTime(2043, 1, 1));
  fs_.AddFile("C:\\SRC\\LATER\\near.txt", "x", MemoryTime(2035, 1, 1));

  TScanSource source;
  // Files dated after this point are the future ones: only the three under LATER (2035, 2040,
  // 2043).
  source.FutureFrom = static_cast<uint32_t>(MemoryTime(2030, 1, 1).Packed);
  const TScanResult found = Scan(source);

  EXPECT_EQ(found.FutureFiles, 3);
  // The first future file is the newest one, farther.txt at 2043, not the first found.
  EXPECT_EQ(found.FirstFutureFile, "C:\\SRC\\LATER\\farther.txt");
  EXPECT_EQ(found.FirstFutureTime, MemoryTime(2043, 1, 1).Packed);
  // The root's own newest is new.txt, not the newer file below it.
  const std::vector<std::string> expected = {
      "Level: 0  {C:\\SRC} {}",
      "DIR: C:\\SRC\\EMPTY",
      "DIR: C:\\SRC\\LATER",
      "DIR: C:\\SRC\\SUB",
      "new.txt 6/1/2005 12:00:00 PM Size: 1 b;  1 blks",
      "old.txt 1/1/2001 Size: 1 b;  1 blks",
      "Latest in directory 6/1/2005 12:00:00 PM",
      "Level: 1  {C:\\SRC\\} {EMPTY}",
      "Latest in directory is 0 (no files)",
      "Latest in sub directory is 0 (no files)EMPTY ",
      "Level: 1  {C:\\SRC\\} {LATER}",
      "  far.txt 1/1/2040 Size: 1 b;  1 blks",
      "  farther.txt 1/1/2043 Size: 1 b;  1 blks",
      "  near.txt 1/1/2035 Size: 1 b;  1 blks",
      "Latest in directory 1/1/2043",
      "Latest in sub directory LATER 1/1/2043",
      "Level: 1  {C:\\SRC\\} {SUB}",
      "  newer.txt 1/1/2009 Size: 1 b;  1 blks",
      "Latest in directory 1/1/2009",
      "Latest in sub directory SUB 1/1/2009",
  };
  // Each level lists its subdirectories before its files, and its files in name order. Files below
  // the root are indented two spaces. A time of midnight prints as the date alone. An empty
  // directory reports 0.
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(found.PendingMost, 3);
  // The root path is padded with spaces to 78 characters and ended by CR: 7 + 71 = 78.
  EXPECT_EQ(console_.substr(0, 79), "C:\\SRC\\" + std::string(71, ' ') + "\r");
}

// A link to a file is listed under the link's own path, not the target's. The links docs and up
// lead to directories and are counted, so neither manual.txt nor the cycle is entered. The fifo is
// neither listed nor counted in any of these fields.
TEST_F(ScanOnMemory, LinksToFilesAreTheirFilesAndTheOthersAreCountedNotEntered) {
  fs_.AddFile("C:\\ELSEWHERE\\target.txt", "twelve bytes", MemoryTime(2007, 3, 2));
  fs_.AddFile("C:\\ELSEWHERE\\DOCS\\manual.txt", "not in the tree");
  fs_.AddLink("C:\\SRC\\file-link.txt", "C:\\ELSEWHERE\\target.txt");
  fs_.AddLink("C:\\SRC\\docs", "C:\\ELSEWHERE\\DOCS");
  fs_.AddLink("C:\\SRC\\SUB\\up", "C:\\SRC");  // a cycle, were it entered
  fs_.AddLink("C:\\SRC\\gone.txt", "C:\\NOWHERE\\gone.txt");
  fs_.AddOther("C:\\SRC\\fifo");

  TScanResult found = Scan();
  EXPECT_EQ(Paths(found), std::vector<std::string>{"C:\\SRC\\file-link.txt"});
  // The twelve characters of "twelve bytes" are the target's size.
  EXPECT_EQ((*found.Files)[0]->Bytes(), 12);
  EXPECT_EQ((*found.Files)[0]->FileTime, MemoryTime(2007, 3, 2).Packed);
  EXPECT_EQ(found.LinksToDirectories, 2);
  EXPECT_EQ(found.DanglingLinks, 1);
  EXPECT_TRUE(Holds(log_,
                    "Link not followed \"C:\\SRC\\docs\" -> \"C:\\ELSEWHERE\\DOCS\": it "
                    "leads to a directory"));
  EXPECT_TRUE(Holds(log_,
                    "Link not followed \"C:\\SRC\\gone.txt\" -> \"C:\\NOWHERE\\gone.txt\": "
                    "it leads nowhere (No such file or directory)"));

  // A link the exclude list names is left out as its directory would be, and not counted.
  TStringList exclude(texts_);
  // The upper-case entry matches the link path C:\SRC\docs despite its lower case. The directory
  // links counted drop from 2 to 1, leaving only up.
  exclude.Add("\\DOCS");
  TScanSource source;
  source.Exclude = &exclude;
  // The second scan replaces found and the kept log, so these checks see only this scan.
  found = Scan(source);
  EXPECT_EQ(found.LinksToDirectories, 1);
  EXPECT_TRUE(Holds(log_, "##### Exclude File Match: Skipping files in path: \"C:\\SRC\\docs\""));
  EXPECT_TRUE(found.ExcludeEntriesMatched.contains("\\DOCS"));
}

TEST_F(ScanOnMemory, ExcludedSubtreesAreNotListedAndEachEntryThatMatchedIsKnown) {
  fs_.AddFile("C:\\SRC\\keep.txt", "x");
  fs_.AddFile("C:\\SRC\\Cache\\skip.txt", "x");
  fs_.AddFile("C:\\SRC\\A\\tmp\\skip.txt", "x");
  fs_.AddFile("C:\\SRC\\A\\tmpfiles\\skip.txt", "x");
  fs_.AddFile("C:\\SRC\\A\\keep.txt", "x");
  // Entries are upper-cased as loading makes them; they match anywhere in a directory's path.
  TStringList exclude(texts_);
  // "\TMP" matches both tmp and tmpfiles, as an entry may match anywhere in the path. "NOWHERE"
  // matches nothing.
  for (const char* entry : {"\\CACHE", "\\TMP", "NOWHERE"}) exclude.Add(entry);
  TScanSource source;
  source.Exclude = &exclude;
  const TScanResult found = Scan(source);

  // The root's files come before those of its subdirectories.
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"C:\\SRC\\keep.txt", "C:\\SRC\\A\\keep.txt"}));
  for (const char* path : {"C:\\SRC\\Cache", "C:\\SRC\\A\\tmp", "C:\\SRC\\A\\tmpfiles"}) {
    EXPECT_TRUE(Holds(
        log_, std::string("##### Exclude File Match: Skipping files in path: \"") + path + "\""))
        << path;
  }
  // An empty destination means no destination is left out of the report.
  EXPECT_EQ(UnmatchedExcludeEntries(exclude, found.ExcludeEntriesMatched, ""),
            std::vector<std::string>{"NOWHERE"});
  // One that leaves out a destination below the source is not reported: it is made later.
  EXPECT_TRUE(UnmatchedExcludeEntries(exclude, found.ExcludeEntriesMatched, "C:\\SRC\\NOWHERE\\OUT")
                  .empty());
}

TEST_F(ScanOnMemory, NamesOfAnyBytesAreKeptAndThoseTheScriptCannotWriteKeepTheirListing) {
  const std::string odd = "caf\xC3\xA9 \x01 \xFF.txt";  // UTF-8, a control byte, a lone 0xFF
  fs_.AddFile("C:\\SRC\\ODD\\" + odd, "x");
  fs_.AddFile("C:\\SRC\\ODD\\plain.txt", "x");
  // A link to a directory inside ODD: it is not listed, but it does appear in the directory's
  // wildcard listing.
  fs_.AddLink("C:\\SRC\\ODD\\to-dir", "C:\\SRC\\PLAIN");
  fs_.AddFile("C:\\SRC\\PLAIN\\caf\xC3\xA9.txt", "x");

  const TScanResult found = Scan();
  EXPECT_EQ(Paths(found),
            (std::vector<std::string>{"C:\\SRC\\ODD\\" + odd, "C:\\SRC\\ODD\\plain.txt",
                                      "C:\\SRC\\PLAIN\\caf\xC3\xA9.txt"}));
  // Only the directory whose name the script cannot write; its listing shows what the scan's does
  // not (the link), for a wildcard not to match it as well.
  ASSERT_EQ(found.WildcardListings.size(), 1u);
  // Listings are keyed by directory path with its trailing backslash.
  const auto it = found.WildcardListings.find("C:\\SRC\\ODD\\");
  ASSERT_NE(it, found.WildcardListings.end());
  EXPECT_TRUE(it->second.Complete());
  std::vector<std::string> names;
  for (const TNameEntry& entry : it->second.Entries()) names.push_back(entry.Name);
  // Sorted because the listing's order is not what is checked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{odd, "plain.txt", "to-dir"}));
}

TEST_F(ScanOnMemory, ADirectoryThatCannotBeListedIsReportedAndTheRestIsScanned) {
  fs_.AddFile("C:\\SRC\\A\\a.txt", "x");
  fs_.AddFile("C:\\SRC\\BAD\\lost.txt", "x");
  fs_.AddFile("C:\\SRC\\HALF\\1.txt", "x");
  fs_.AddFile("C:\\SRC\\HALF\\2.txt", "x");
  fs_.AddFile("C:\\SRC\\HALF\\3.txt", "x");
  fs_.AddFile("C:\\SRC\\Z\\z.txt", "x");
  fs_.FailListing("C:\\SRC\\BAD", "Permission denied");
  // HALF yields two entries and then fails, so 1.txt and 2.txt are kept and 3.txt is lost. Both
  // HALF and BAD count as unlistable.
  fs_.FailListingAfter("C:\\SRC\\HALF", 2, "Input/output error");

  const TScanResult found = Scan();
  EXPECT_EQ(found.UnlistableDirectories, 2);
  EXPECT_TRUE(Holds(log_, "Cannot list directory \"C:\\SRC\\BAD\": Permission denied"));
  EXPECT_TRUE(Holds(log_, "Cannot list directory \"C:\\SRC\\HALF\": Input/output error"));
  // What was read before the failure is kept, and the directories after it are scanned.
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"C:\\SRC\\A\\a.txt", "C:\\SRC\\HALF\\1.txt",
                                                    "C:\\SRC\\HALF\\2.txt", "C:\\SRC\\Z\\z.txt"}));
}

// Each Scan rescans the whole tree. INDEX.HTML and index.html sit in different directories, which
// is not enough. Only Index.html beside INDEX.HTML in B sets the flag.
TEST_F(ScanOnMemory, NamesThatDifferOnlyInCaseAreNotedOnlyWithinOneDirectory) {
  fs_.AddFile("C:\\SRC\\A\\index.html", "x");
  fs_.AddFile("C:\\SRC\\B\\INDEX.HTML", "x");
  EXPECT_FALSE(Scan().NamesMayDifferOnlyInCase);
  fs_.AddFile("C:\\SRC\\B\\Index.html", "x");
  EXPECT_TRUE(Scan().NamesMayDifferOnlyInCase);
}

// Inside the run directory, notes.txt is kept while the other four names are left out. In CAT,
// only the catalog file is left out, and its logfile.txt stays. At root D:\, VeltrixMedium.txt is
// left out and kept.txt stays.
TEST_F(ScanOnMemory, TheRunsOwnFilesTheCatalogAndARootsMediumRecordAreLeftOut) {
  for (const char* name :
       {"logfile.txt", "VeltrixCopy2.cmd", "sizefile.txt", "notes.txt", "VeltrixMedium.txt"}) {
    fs_.AddFile(std::string("C:\\SRC\\RUN\\") + name, "x");
  }
  fs_.AddFile("C:\\SRC\\CAT\\VeltrixCatalog.txt", "x");
  fs_.AddFile("C:\\SRC\\CAT\\logfile.txt", "x");
  fs_.AddFile("D:\\VeltrixMedium.txt", "x");
  fs_.AddFile("D:\\kept.txt", "x");
  TScanSource source;
  source.RunDirectory = "C:\\SRC\\RUN\\";
  source.CatalogFile = "C:\\SRC\\CAT\\VeltrixCatalog.txt";
  // Paths come out in name order, CAT before RUN.
  EXPECT_EQ(Paths(Scan(source)),
            (std::vector<std::string>{"C:\\SRC\\CAT\\logfile.txt", "C:\\SRC\\RUN\\notes.txt"}));
  source.Root = "D:\\";
  EXPECT_EQ(Paths(Scan(source)), std::vector<std::string>{"D:\\kept.txt"});
}

TEST_F(ScanOnMemory, FilesTheCataloguesMediaHoldAreCountedByMediumNotListed) {
  const auto time = MemoryTime(2007, 3, 2);
  fs_.AddFile("C:\\SRC\\held.txt", "12345", time);
  fs_.AddFile("C:\\SRC\\changed.txt", "123456", time);
  fs_.AddFile("C:\\SRC\\new.txt", "x", time);
  TCataloguedFiles catalogued;
  catalogued.Labels = {"one", "two"};
  catalogued.Add("C:\\SRC\\held.txt", 5, time.Utc, 1);
  catalogued.Add("C:\\SRC\\changed.txt", 5, time.Utc, 0);  // a size of before
  // Sealed after every Add and before the scan reads it.
  catalogued.Seal();
  TScanSource source;
  source.Catalogued = &catalogued;
  const TScanResult found = Scan(source);
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"C:\\SRC\\changed.txt", "C:\\SRC\\new.txt"}));
  // There is one count per label. Medium 0 holds nothing that matched, because changed.txt's entry
  // no longer fits.
  ASSERT_EQ(found.AlreadyHeld.size(), 2u);
  EXPECT_EQ(found.AlreadyHeld[0].Files, 0);
  EXPECT_EQ(found.AlreadyHeld[1].Files, 1);
  EXPECT_EQ(found.AlreadyHeld[1].Blocks, 1);
  EXPECT_EQ(found.AlreadyHeldNamed,
            (std::vector<std::pair<std::string, uint32_t>>{{"C:\\SRC\\held.txt", 1}}));
}

}  // namespace
}  // namespace veltrix
