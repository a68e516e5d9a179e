// The short names the POSIX build must assume an entry may have under Windows or Wine: a pattern
// the script uses must match none of another entry's.
#include <gtest/gtest.h>

#include <string>

#include "util/dos_match.h"
#include "util/short_names.h"

namespace veltrix {
namespace {

bool MayMatch(std::u16string_view pattern, std::u16string_view longName) {
  return TShortNameForms(longName).MayMatch(TWildcardPattern(pattern));
}

TEST(ShortNames, ValidEightDotThreeNamesAreTheirOwn) {
  for (const char16_t* name :
       {u"README.TXT", u"readme.txt", u"A", u"ABCDEFGH.IJK", u"A~1.B", u"NOTES", u"x_y-z!.{}"}) {
    EXPECT_TRUE(IsOwnShortName(name)) << std::u16string(name).size();
    EXPECT_TRUE(TShortNameForms(name).Empty());
  }
  for (const char16_t* name : {u"ABCDEFGHI", u"A.B.C", u".profile", u"a b.txt", u"ab+c",
                               u"abc.text", u"abc.", u"\u00E9t\u00E9.txt", u"ABCDEFGHI.TXT"}) {
    EXPECT_FALSE(IsOwnShortName(name));
    EXPECT_FALSE(TShortNameForms(name).Empty());
  }
}

// Each pattern is one the script would write for a name its code page lacks (a '?' for each unit
// it cannot write); the long name is a sibling's.
TEST(ShortNames, PatternsAgainstTheShortNamesASiblingMayHave) {
  struct Case {
    const char16_t* pattern;
    const char16_t* sibling;
    bool mayMatch;
  } cases[] = {
      // Wine's PRIV~xyz and Windows' PRIVAT~1 are both eight units.
      {u"????????", u"private-archive-old", true},
      {u"????????.txt", u"meeting-notes-2023-full.txt", true},
      {u"????????.txt", u"meeting-notes-2023-full.doc", false},  // the extension is kept
      {u"????????.txt", u"meeting-notes-2023-full.txtx", true},  // its first three
      {u"???????", u"longfilename", false},  // every short name of it has eight units
      {u"????.jpg", u"holiday-photos.jpg", false},
      // Where characters beyond ASCII are kept, dropped or replaced, fewer may be kept.
      {u"????.jpg", u"\u65C5\u884C\u7167\u7247\u4E00.jpg", true},
      {u"?", u"\u65C5\u884C\u7167\u7247\u4E00", false},  // '~' and a digit at least
      {u"??", u"\u65C5\u884C\u7167\u7247\u4E00", true},  // ~1
      {u"?????", u"ab+", true},                          // AB_~1
      {u"ab?", u"ab+", false},
      {u"AB_?1", u"ab+", true},
      {u"AC_?1", u"ab+", false},
      {u"????~???", u"abcdefghijkl", true},  // Wine's ABCD~xyz
      {u"ABCD~?5?", u"abcdefghijkl", true},
      {u"ABCD~?6?", u"abcdefghijkl", true},  // not Wine's hash, but Windows' ABCD~165
      {u"ABCD~?#?", u"abcdefghijkl", false},
      {u"AB????~1", u"abcdefghijkl", true},   // Windows' hashed form
      {u"AB?G??~1", u"abcdefghijkl", false},  // whose four digits are hex
      {u"????????.???", u"\u00E9t\u00E9 2024.jpeg", true},
      {u"????????.j?e", u"\u00E9t\u00E9 2024.jpeg", true},  // the extension's first three
      {u"????????.j?g", u"\u00E9t\u00E9 2024.jpeg", false},
      {u"????????.png", u"\u00E9t\u00E9 2024.jpeg", false},
      {u"?????????????????", u"readme.txt", false},  // its own short name only
      // A pattern longer than any short name still matches one by Windows' rule, its '?' taking
      // nothing at the end.
      {u"??????????????", u"\u4F1A\u8BAE\u8BB0\u5F55\u4E8C\u96F6\u4E8C\u56DB\u5E74", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayMatch(c.pattern, c.sibling), c.mayMatch)
        << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
  }
}

}  // namespace
}  // namespace veltrix
