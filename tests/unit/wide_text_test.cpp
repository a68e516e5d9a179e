// Names between UTF-16, as Windows keeps them, and the program's UTF-8, in both directions.
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

#include "platform/posix/oem_text.h"
#include "platform/utf8.h"

namespace veltrix {
namespace {

// Each case goes both ways: the UTF-8 must turn back into exactly the UTF-16 units it came from. A
// lone surrogate gets its own three-byte form (0xD800 becomes ED A0 80), which is why those cases
// can round-trip.
TEST(WideText, EveryNameComesBackAsItWas) {
  struct Case {
    const char* what;
    std::u16string name;
    std::string utf8;
    // False only for the cases holding a lone surrogate, whose three-byte form strict UTF-8
    // rejects.
    bool wellFormed;
  } cases[] = {
      {"ASCII", u"readme.txt", "readme.txt", true},
      {"accents", u"caf\u00e9", "caf\xc3\xa9", true},
      {"fullwidth", u"\uff46ull", "\xef\xbd\x86ull", true},
      {"beyond 16 bits", u"\U0001F600.jpg", "\xf0\x9f\x98\x80.jpg", true},
      // NTFS takes lone surrogates in names: each keeps a form of its own.
      {"lone high surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b",
       "a\xed\xa0\x80"
       "b",
       false},
      {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), "\xed\xb0\x80", false},
      {"two highs", std::u16string{char16_t(0xD83D), char16_t(0xD83D)}, "\xed\xa0\xbd\xed\xa0\xbd",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(win32::ToUtf8(c.name), c.utf8);
    EXPECT_EQ(win32::ToUtf16(c.utf8), c.name);
    EXPECT_EQ(IsWellFormedUtf8(c.utf8), c.wellFormed);
  }
}

TEST(WideText, BytesThatAreNoUtf8StandForThemselves) {
  // A byte that starts no valid sequence becomes the UTF-16 unit of the same value: 0xE9 becomes
  // U+00E9, and a trailing 0xC3 with no continuation becomes U+00C3.
  EXPECT_EQ(win32::ToUtf16("\xe9t\xc3"), (std::u16string{0xE9, u't', 0xC3}));
  // Overlong forms, a value past U+10FFFF and a cut-off sequence are each rejected.
  for (const char* text : {"\xe9", "\xc3", "\xc0\x80", "\xf4\x90\x80\x80", "\xe0\x80\xaf"}) {
    EXPECT_FALSE(IsWellFormedUtf8(text)) << text;
  }
}

TEST(OemText, EachLocaleHasTheCodePageWindowsGivesIt) {
  struct Case {
    const char* locale;
    int codePage;
  } cases[] = {
      {"C", 437},           {"C.UTF-8", 437},     {"POSIX", 437},       {"en_US.UTF-8", 437},
      {"en_GB.UTF-8", 850}, {"de_DE.UTF-8", 850}, {"fr_FR@euro", 850},  {"ja_JP.UTF-8", 932},
      {"zh_CN.UTF-8", 936}, {"zh_TW.UTF-8", 950}, {"ko_KR.UTF-8", 949}, {"ru_RU.UTF-8", 866},
      {"pl_PL.UTF-8", 852}, {"el_GR.UTF-8", 737}, {"xx_YY", 437},
  };
  // A locale the table does not know, such as xx_YY, falls back to 437, as C and POSIX do.
  for (const Case& c : cases) EXPECT_EQ(posix::OemCodePageOf(c.locale), c.codePage) << c.locale;
}

TEST(OemText, ANameIsWrittenExactlyOrNotAtAll) {
  posix::OemText cp437(437, "UTF-8");
  posix::OemText cp932(932, "UTF-8");
  std::string out = "x";
  // In code page 437 the é becomes the single byte 0x82, appended after the "x" already in out.
  EXPECT_TRUE(cp437.Append("caf\xc3\xa9", out));
  EXPECT_EQ(out, "xcaf\x82");
  for (const char* lacking : {"\xef\xbd\x86", "\xe2\x82\xac", "\xc5\x81", "\xe8\xa1\xa8", "\xe9"}) {
    std::string text(1, 'x');
    EXPECT_FALSE(cp437.Append(lacking, text)) << lacking;
    EXPECT_EQ(text, "x");  // nothing of it is left behind
  }
  // Cleared so the double-byte result below is compared on its own.
  out.clear();
  EXPECT_TRUE(cp932.Append("\xe8\xa1\xa8", out));  // 表, whose second byte is that of '\'
  EXPECT_EQ(out, "\x95\x5c");
}

}  // namespace
}  // namespace veltrix
