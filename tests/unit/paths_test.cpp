// Names and paths as Windows' file systems and its command interpreter read them: letter case
// folded unit by unit, paths made full as text, and the names the interpreter cannot reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/case_fold.h"
#include "support/fault_platform.h"
#include "util/fullpath.h"
#include "util/text.h"
#include "winnames/batchtext.h"
#include "winnames/wildcard.h"

namespace veltrix {
namespace {

std::string Utf8(std::u16string_view units) {
  std::string bytes(reinterpret_cast<const char*>(units.data()), units.size() * 2);
  return Utf16ToUtf8(bytes, false);
}

TEST(CaseFold, OneNameToWindowsFileSystems) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"index.html", "Index.HTML", true},
      {"xt_MARK.h", "xt_mark.h", true},
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", true},                        // été, ÉTÉ
      {"\xc3\xbf", "\xc5\xb8", true},                                          // ÿ, Ÿ
      {"\xce\xb1\xce\xb2", "\xce\x91\xce\x92", true},                          // αβ, ΑΒ
      {"\xd0\xb4\xd0\xb0", "\xd0\x94\xd0\x90", true},                          // да, ДА
      {"\xc5\x82\xc3\xb3\x64\xc5\xba", "\xc5\x81\xc3\x93\x44\xc5\xb9", true},  // łódź, ŁÓDŹ
      {"\xef\xbd\x86ull", "\xef\xbc\xa6ULL", true},                            // ｆull, ＦULL
      // One letter to a locale, two names to a file system: the simple mapping only.
      {"strasse", "stra\xc3\x9f\x65", false},  // straße
      {"ae", "\xc3\xa6", false},               // æ
      {"\xef\xbd\x86ull", "full", false},      // fullwidth f
      {"\xc4\xb1", "I", false},                // dotless ı
      {"\xc5\xbf", "S", false},                // long ſ
      // Beyond the Basic Multilingual Plane each UTF-16 unit is a surrogate, which no case has.
      {"\xf0\x90\x90\xa8", "\xf0\x90\x90\x80", false},                 // 𐐨, 𐐀
      {"pic \xf0\x9f\x98\x80.jpg", "PIC \xf0\x9f\x98\x80.JPG", true},  // an emoji
      {"\xe9t\xe9", "\xc9T\xc9", false},  // bytes that are no UTF-8 stay as they are
      {"a", "a ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameIgnoringCase(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(CaseFoldedHash(c.a) == CaseFoldedHash(c.b), c.same) << c.a << " " << c.b;
  }
  EXPECT_EQ(CaseFolded("caf\xc3\xa9 \xc3\x9f"), "CAF\xc3\x89 \xc3\x9f");  // ß has no simple upper
  EXPECT_EQ(UpperCaseUnit(U'\u01C6'), U'\u01C4');                         // ǆ to Ǆ
  EXPECT_EQ(UpperCaseUnit(U'\u0101'), U'\u0100');                         // every other one of
  EXPECT_EQ(UpperCaseUnit(U'\u0100'), U'\u0100');                         // a range of pairs
}

// The platform with a current directory of the test's, for each drive.
class CurrentDirectoryPlatform : public testing::FaultPlatform {
 public:
  CurrentDirectoryPlatform() : FaultPlatform(Platform::Current(), {"VeltrixDate"}) {}
  std::string CurrentDirectory(char drive) override {
    if (drive == 0) return current;
    return drive == 'D' || drive == 'd' ? "D:\\Work\\Old" : std::string(1, drive) + ":\\";
  }
  std::string current = "C:\\Users\\me";
};

TEST(FullPath, MadeAsWindowsMakesItAndKeptWhenTypedInFull) {
  CurrentDirectoryPlatform platform;
  struct Case {
    const char* current;
    const char* typed;
    const char* full;
  } cases[] = {
      // Typed in full: as typed, a trailing separator and a lower-case drive included.
      {"C:\\Users\\me", "E:\\OUT", "E:\\OUT"},
      {"C:\\Users\\me", "e:\\Out\\", "e:\\Out\\"},
      {"C:\\Users\\me", "C:\\", "C:\\"},
      {"C:\\Users\\me", "C:", "C:"},  // a drive alone is its root, as the scan reads it
      {"C:\\Users\\me", "\\\\SRV\\SHARE\\DIR", "\\\\SRV\\SHARE\\DIR"},
      {"C:\\Users\\me", "C:\\notes.", "C:\\notes."},  // kept, for the start-up to refuse
      // Relative, drive-relative and rooted.
      {"C:\\Users\\me", "photos", "C:\\Users\\me\\photos"},
      {"C:\\Users\\me", "ab", "C:\\Users\\me\\ab"},
      {"C:\\Users\\me", ".", "C:\\Users\\me"},
      {"C:\\Users\\me", ".\\", "C:\\Users\\me\\"},
      {"C:\\Users\\me", "..\\you\\.\\x", "C:\\Users\\you\\x"},
      {"C:\\Users\\me", "..\\..\\..\\..", "C:\\"},
      {"C:\\Users\\me", "\\photos", "C:\\photos"},
      {"C:\\Users\\me", "D:photos", "D:\\Work\\Old\\photos"},
      {"C:\\Users\\me", "E:photos", "E:\\photos"},
      {"\\\\SRV\\SHARE\\home", "..\\..\\x", "\\\\SRV\\SHARE\\x"},  // .. stops at the share
      {"\\\\SRV\\SHARE\\home", "\\x", "\\\\SRV\\SHARE\\x"},
      {"\\\\?\\C:\\Users\\me", "x", "C:\\Users\\me\\x"},
      // Slashes, doubled separators, and a link's .. taken as text.
      {"C:\\Users\\me", "Z:/tmp/x/out", "Z:\\tmp\\x\\out"},
      {"C:\\Users\\me", "Z:\\tmp\\\\r\\link\\..", "Z:\\tmp\\r"},
      {"C:\\Users\\me", "\\\\?\\UNC\\SRV\\SHARE\\a", "\\\\SRV\\SHARE\\a"},
      {"C:\\Users\\me", "\\\\?\\C:\\a\\..\\b", "C:\\b"},
  };
  for (const Case& c : cases) {
    platform.current = c.current;
    EXPECT_EQ(FullPathName(platform, c.typed), c.full) << c.typed << " in " << c.current;
  }
}

TEST(BatchText, NamesTheInterpreterCannotAddress) {
  struct Case {
    const char* name;
    std::string_view why;
  } cases[] = {
      {"notes.", kNameEndsInDotOrBlank},
      {"memo ", kNameEndsInDotOrBlank},
      {"....", kNameEndsInDotOrBlank},
      {"dir.", kNameEndsInDotOrBlank},
      {"nul", kDeviceName},
      {"NUL.txt", kDeviceName},
      {"prn.log", kDeviceName},
      {"Aux", kDeviceName},
      {"con.tar.gz", kDeviceName},
      {"com1", kDeviceName},
      {"LPT9.doc", kDeviceName},
      {"nul .txt", kDeviceName},
      {"COM\xc2\xb9", kDeviceName},
      {"lpt\xc2\xb3.txt", kDeviceName},  // COM¹, LPT³
      {"CONIN$", kDeviceName},
      {"conout$.x", kDeviceName},
      {"com0", {}},
      {"com10", {}},
      {"nullable.txt", {}},
      {"console", {}},
      {"auxiliary", {}},
      {".hidden", {}},
      {"a.b", {}},
      {"x.nul", {}},
      {" leading", {}},
      {"con-1", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WhyCannotAddressName(c.name), c.why) << c.name;
  EXPECT_EQ(WhyCannotAddressPath("C:\\DATA\\aux\\file.txt"), kDeviceName);
  EXPECT_EQ(WhyCannotAddressPath("C:\\DATA.\\file.txt"), kNameEndsInDotOrBlank);
  EXPECT_EQ(WhyCannotAddressPath("C:\\DATA\\file.txt"), "");
  EXPECT_EQ(WhyCannotAddressPath("\\\\SRV\\SHARE\\DIR\\"), "");
}

TEST(Wildcards, WindowsAndWineRulesForTheQuestionMark) {
  struct Case {
    const char16_t* pattern;
    const char16_t* name;
    bool windows;  // FindFirstFileExW: '?' one unit other than a dot, or none at a dot or the end
    bool wine;     // exactly one unit
  } cases[] = {
      {u"ab?.txt", u"ab\u2019.txt", true, true},
      {u"ab?.txt", u"ab.txt", true, false},  // none at a dot
      {u"ab?", u"ab", true, false},          // none at the end
      {u"ab??", u"ab", true, false},         // a run of them, none at the end
      {u"a?c", u"a.c", false, true},         // never a dot itself
      {u"a.?", u"a", true, false},           // a dot before a '?' may stand at the end
      {u"a.?", u"a.b", true, true},
      {u"pic ??.jpg", u"pic \U0001F600.jpg", true, true},  // an emoji is two units
      {u"pic ?.jpg", u"pic \U0001F600.jpg", false, false},
      {u"????", u"two", true, false},
      {u"????", u"\u4E2D\u6587\u76EE\u5F55", true, true},
      {u"?\u00F3d?", u"\u0141\u00F3d\u017A", true, true},  // ?ód?, Łódź
      {u"?\u00F3d?", u"L\u00D3DZ", true, true},            // letter case folded
      {u"John?s", u"john's", true, true},
      {u"full.txt", u"FULL.TXT", true, true},         // a name that equals a pattern
      {u"full.txt", u"\uFF46ull.txt", false, false},  // a fullwidth letter is another
      {u"a?", u"abc", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWindowsPattern(c.pattern, c.name), c.windows)
        << Utf8(c.pattern) << " " << Utf8(c.name);
    EXPECT_EQ(MatchesOneUnitPattern(c.pattern, c.name), c.wine)
        << Utf8(c.pattern) << " " << Utf8(c.name);
  }
}

// What a pattern matches in a directory is every entry the interpreter sees there: links to
// directories for for /d, FIFOs and links to files for copy, a dangling link for either, hidden
// entries for both, and short names as well as long ones.
TEST(Wildcards, ARawListingSeesWhatTheInterpreterSees) {
  const std::string curly = "X\xe2\x80\x99Y";  // X’Y
  std::vector<TNameEntry> entries = {
      {curly, TEntryKind::kDirectory, false, std::nullopt},
      {"XzY", TEntryKind::kLinkToDirectory, false, std::nullopt},
      {"ab\xe2\x80\x99.txt", TEntryKind::kFile, false, std::nullopt},
      {"abc.txt", TEntryKind::kOther, false, std::nullopt},  // a FIFO
      {"abd.txt", TEntryKind::kDanglingLink, false, std::nullopt},
      {"abe.txt", TEntryKind::kLinkToFile, false, std::nullopt},
      {"abf.txt", TEntryKind::kFile, true, std::nullopt},  // hidden
      {"XaY", TEntryKind::kFile, false, std::nullopt},     // a file is no directory to for /d
  };
  const TPatternListing listing(entries, true, true);
  EXPECT_EQ(listing.Matching("X?Y", true), (std::vector<std::string>{curly, "XzY"}));
  EXPECT_EQ(
      listing.Matching("ab?.txt", false),
      (std::vector<std::string>{"ab\xe2\x80\x99.txt", "abc.txt", "abd.txt", "abe.txt", "abf.txt"}));
  EXPECT_EQ(listing.Matching("XzY", true), (std::vector<std::string>{"XzY"}));
  EXPECT_FALSE(listing.PicksOnly("X?Y", curly, true));
  EXPECT_TRUE(listing.PicksOnly("X?Y", "XaY", false));  // copy sees the file alone
  EXPECT_FALSE(listing.PicksOnly("X?Y", "XaY", true));  // not a directory at all

  // A short name the file system tells is matched as it is; one it does not tell is matched as
  // any Windows or Wine may make.
  const std::string chinese = "\xe4\xbc\x9a\xe8\xae\xae\xe8\xae\xb0\xe5\xbd\x95";  // 会议记录
  const TPatternListing told({{chinese + "2024", TEntryKind::kDirectory, false, ""},
                              {"private-archive-old", TEntryKind::kDirectory, false, "PRIVAT~1"}},
                             true, true);
  EXPECT_FALSE(told.PicksOnly("????????", chinese + "2024", true));
  EXPECT_TRUE(told.PicksOnly("????2024", chinese + "2024", true));
  const TPatternListing untold(
      {{chinese + "2024", TEntryKind::kDirectory, false, std::nullopt},
       {chinese + "ab", TEntryKind::kDirectory, false, std::nullopt},
       {"private-archive-old", TEntryKind::kDirectory, false, std::nullopt}},
      true, true);
  EXPECT_FALSE(untold.PicksOnly("????????", chinese + "2024", true));
  EXPECT_FALSE(untold.PicksOnly("????2024", chinese + "2024", true));  // PRI~2024 may be one
  EXPECT_TRUE(untold.PicksOnly("????ab", chinese + "ab", true));       // every short name is longer

  // Where only Wine makes them (no FAT), a sibling that shares a pattern's first characters has
  // no numbered or hashed form to match: Wine's keeps four and three of its hash.
  const std::string tokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // 東京
  std::vector<TNameEntry> numbered = {
      {"2_0" + chinese + chinese + ".txt", TEntryKind::kFile, false, std::nullopt},
      {"2_1" + tokyo + ".txt", TEntryKind::kFile, false, std::nullopt},
      {"2_10" + tokyo + ".txt", TEntryKind::kFile, false, std::nullopt},
  };
  EXPECT_FALSE(TPatternListing(numbered, true, true)
                   .PicksOnly("2_0????????.txt", numbered[0].Name,
                              false));  // 2_0A1F~1.TXT
  EXPECT_TRUE(
      TPatternListing(numbered, true, false).PicksOnly("2_0????????.txt", numbered[0].Name, false));
  EXPECT_FALSE(TPatternListing(numbered, true, false)
                   .PicksOnly("????????.txt", numbered[0].Name,
                              false));  // 2_1_~XYZ.TXT

  // A name that is no UTF-8 may be read as any number of replacement characters: a pattern picks
  // nothing alone beside it, and it is among what each matches.
  const std::vector<TNameEntry> unreadable = {
      {"ab\xe2\x80\x99.txt", TEntryKind::kFile, false, std::nullopt},
      {"ab\xe4\xb8.txt", TEntryKind::kFile, false, std::nullopt},
  };
  const TPatternListing withUnreadable(unreadable, true, false);
  EXPECT_FALSE(withUnreadable.PicksOnly("ab?.txt", unreadable[0].Name, false));
  EXPECT_EQ(withUnreadable.Matching("ab?.txt", false).size(), 2u);

  // Found by the text after a pattern's leading '?', or its start less a dot that may match the
  // end of a name.
  std::vector<TNameEntry> plain;
  for (const char* name : {"ab", "abc", "xab",
                           "\xe2\x80\x99"
                           "00001\xe2\x80\x99.txt",
                           "photo00001.txt", "a00001b.txt"}) {
    plain.push_back({name, TEntryKind::kFile, false, std::nullopt});
  }
  const TPatternListing byText(plain, true, false);
  EXPECT_EQ(byText.Matching("ab.?", false), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(byText.Matching("?ab", false), (std::vector<std::string>{"xab"}));
  EXPECT_EQ(byText.Matching("?00001?.txt", false),
            (std::vector<std::string>{"\xe2\x80\x99"
                                      "00001\xe2\x80\x99.txt",
                                      "a00001b.txt"}));

  // A listing cut short is kept as such.
  EXPECT_FALSE(TPatternListing(entries, false, true).Complete());
}

}  // namespace
}  // namespace veltrix
