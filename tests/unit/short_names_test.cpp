// The short names the POSIX build must assume an entry may have under Windows or Wine: a pattern
// the script uses must match none of another entry's.
#include <gtest/gtest.h>

#include <string>

#include "winnames/dos_match.h"
#include "winnames/short_names.h"

namespace veltrix {
namespace {

bool MayMatch(std::u16string_view pattern, std::u16string_view longName, bool windowsRules) {
  return TShortNameForms(longName, windowsRules).MayMatch(TWildcardPattern(pattern));
}

TEST(ShortNames, ValidEightDotThreeNamesAreTheirOwn) {
  for (const char16_t* name :
       {u"README.TXT", u"readme.txt", u"A", u"ABCDEFGH.IJK", u"A~1.B", u"NOTES", u"x_y-z!.{}"}) {
    EXPECT_TRUE(IsOwnShortName(name)) << std::u16string(name).size();
    EXPECT_TRUE(TShortNameForms(name, true).Empty());
    EXPECT_TRUE(TShortNameForms(name, false).Empty());
  }
  for (const char16_t* name : {u"ABCDEFGHI", u"A.B.C", u".profile", u"a b.txt", u"ab+c",
                               u"abc.text", u"abc.", u"\u00E9t\u00E9.txt", u"ABCDEFGHI.TXT"}) {
    EXPECT_FALSE(IsOwnShortName(name));
    EXPECT_FALSE(TShortNameForms(name, true).Empty());
    EXPECT_FALSE(TShortNameForms(name, false).Empty());
  }
}

// Each pattern is one the script would write for a name its code page lacks (a '?' for each unit
// it cannot write); the long name is a sibling's. Its short names are any Windows or Wine may make
// (a FAT file system keeps those Windows' rules make, which Wine reads), or Wine's alone.
TEST(ShortNames, PatternsAgainstTheShortNamesASiblingMayHave) {
  struct Case {
    const char16_t* pattern;
    const char16_t* sibling;
    bool mayMatch;  // by Windows' rules or Wine's
    bool byWine;    // by Wine's alone
  } cases[] = {
      // Wine's PRIV~xyz and Windows' PRIVAT~1 are both eight units.
      {u"????????", u"private-archive-old", true, true},
      {u"????????.txt", u"meeting-notes-2023-full.txt", true, true},
      {u"????????.txt", u"meeting-notes-2023-full.doc", false, false},  // the extension is kept
      {u"????????.txt", u"meeting-notes-2023-full.txtx", true, true},   // its first three
      {u"???????", u"longfilename", false, false},  // every short name of it has eight units
      {u"????.jpg", u"holiday-photos.jpg", false, false},
      // Where characters beyond ASCII are kept, dropped or replaced, fewer may be kept.
      {u"????.jpg", u"\u65C5\u884C\u7167\u7247\u4E00.jpg", true, false},
      {u"?", u"\u65C5\u884C\u7167\u7247\u4E00", false, false},  // '~' and a digit at least
      {u"??", u"\u65C5\u884C\u7167\u7247\u4E00", true, false},  // ~1
      {u"?????", u"ab+", true, false},                          // AB_~1
      {u"ab?", u"ab+", false, false},
      {u"AB_?1", u"ab+", true, false},
      {u"AC_?1", u"ab+", false, false},
      {u"????~???", u"abcdefghijkl", true, true},  // Wine's ABCD~xyz
      {u"ABCD~?5?", u"abcdefghijkl", true, true},
      {u"ABCD~?6?", u"abcdefghijkl", true, false},  // not Wine's hash, but Windows' ABCD~165
      {u"ABCD~?#?", u"abcdefghijkl", false, false},
      {u"AB????~1", u"abcdefghijkl", true, false},   // Windows' hashed form
      {u"AB?G??~1", u"abcdefghijkl", false, false},  // whose four digits are hex
      {u"????????.???", u"\u00E9t\u00E9 2024.jpeg", true, true},
      {u"????????.j?e", u"\u00E9t\u00E9 2024.jpeg", true, true},  // the extension's first three
      {u"????????.j?g", u"\u00E9t\u00E9 2024.jpeg", false, false},
      {u"????????.png", u"\u00E9t\u00E9 2024.jpeg", false, false},
      {u"?????????????????", u"readme.txt", false, false},  // its own short name only
      // Wine's extension follows the last dot that does not end the name: Q~~~~JMV.ABC.
      {u"q???????.abc", u"q.abc.", true, true},
      {u"X_AB~???._", u"x.abc..", true, true},
      // A pattern longer than any short name still matches one by Windows' rule, its '?' taking
      // nothing at the end.
      {u"??????????????", u"\u4F1A\u8BAE\u8BB0\u5F55\u4E8C\u96F6\u4E8C\u56DB\u5E74", true, true},
  };
  for (const Case& c : cases) {
    const std::string pattern(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
    EXPECT_EQ(MayMatch(c.pattern, c.sibling, true), c.mayMatch) << pattern;
    EXPECT_EQ(MayMatch(c.pattern, c.sibling, false), c.byWine) << pattern << " by Wine";
  }
}

}  // namespace
}  // namespace veltrix
