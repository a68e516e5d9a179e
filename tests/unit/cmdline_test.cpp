/*
 * Unit tests for the command-line layer: splitting a raw line into parameters, reading integers,
 * finding switches and their values, the named disc capacities, positional parameters, and which
 * switches each command accepts. Each test runs a table of cases through the functions under test
 * and labels any failure with the input, either by streaming it into the check or by SCOPED_TRACE.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include "cmdline/capacity.h"
#include "cmdline/cmdline.h"
#include "cmdline/switches.h"
#include "platform/command_line.h"

namespace veltrix {
namespace {

using Params = std::vector<std::string>;

// Quotes open and close stretches that join the text touching them, and a backslash is an ordinary
// character. A line that is empty or holds only blanks gives no parameters at all, not even a
// program name.
TEST(SplitCommandLine, FollowsTheSplittingRules) {
  struct Case {
    std::string line;
    Params params;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"prog\t a  \x01 b ", {"prog", "a", "b"}},  // control characters separate
      {"prog ab\"c d\"e", {"prog", "abc de"}},    // touching stretches join
      {"prog a \"\" b", {"prog", "a", "b"}},      // empty quotes are no parameter
      {"prog \"\"   \"\" b", {"prog", "b"}},      // nor are two of them
      {"prog \"\"b", {"prog", "b"}},
      {"prog \"/S 700\"", {"prog", "/S 700"}},
      {"prog C:\\DATA\\\" x", {"prog", "C:\\DATA\\ x"}},  // a backslash never escapes a quote
      {"prog a \"", {"prog", "a"}},                       // a lone quote at the end: count ends
      {"prog \"unclosed stretch", {"prog", "unclosed stretch"}},
      {"prog \xe9t\xe9", {"prog", "\xe9t\xe9"}},  // codes 128 to 255 belong to the parameter
      {"", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.params) << c.line;
}

// One optional sign may come first. Hex is marked by $, x, X or 0x and may use all 32 bits,
// wrapping into the signed range: $FFFFFFFF is -1, and -$FFFFFFFF negates that to 1. Decimal
// outside int32 fails. Leading spaces are skipped, but tabs, trailing spaces and space after a
// sign fail.
TEST(StrToInt32, FollowsTheIntegerRules) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"700", true, 700},
      {"+700", true, 700},
      {"-700", true, -700},
      {"0700", true, 700},
      {"$2bc", true, 700},
      {"x2BC", true, 700},
      {"X2bc", true, 700},
      {"0x2bc", true, 700},
      {"0X2BC", true, 700},
      {"-$10", true, -16},
      {"  700", true, 700},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"-$FFFFFFFF", true, 1},
      {"0", true, 0},
      {"00000000000000000001", true, 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$100000000", false, 0},
      {"700MB", false, 0},
      {"7 00", false, 0},
      {"700 ", false, 0},
      {"x", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"- 5", false, 0},
      {"\t5", false, 0},
      {"1e3", false, 0},
  };
  for (const auto& c : cases) {
    // The preset value is checked only on success, so these cases leave unchecked what a failed
    // parse does to value.
    int32_t value = 12345;
    EXPECT_EQ(StrToInt32(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// found is the index of the first parameter whose letter after / or - matches, ignoring case, or 0
// if none matches. Index 0, the program name, is never a match. The value is the text after the
// letter read as an integer, or 0 when that fails, as with "/S700MB" and "-data".
TEST(Switches, FindSwitchIsSwitchSetAndGetSwitchValue) {
  struct Case {
    Params params;
    char letter;
    int32_t found;
    int32_t value;
  } cases[] = {
      {{"p", "/S700"}, 'S', 1, 700},
      {{"p", "-s700"}, 'S', 1, 700},
      {{"p", "/s700"}, 's', 1, 700},
      {{"p", "/S"}, 'S', 1, 0},
      {{"p", "a", "/S700", "/S800"}, 'S', 2, 700},
      {{"p", "/S 700"}, 'S', 1, 700},
      {{"p", "/S700MB"}, 'S', 1, 0},
      {{"p", "/S2147483648"}, 'S', 1, 0},
      {{"p", "/S-2147483648"}, 'S', 1, INT32_MIN},
      {{"p", "/Help"}, 'H', 1, 0},
      {{"p", "/HS700"}, 'S', 0, 0},
      {{"p", "/?"}, '?', 1, 0},
      {{"p", "/"}, 'S', 0, 0},
      {{"p", "-"}, '-', 0, 0},
      {{"p", "-data"}, 'D', 1, 0},
      {{"/S700", "a"}, 'S', 0, 0},  // the program's own name is never looked at
      {{"p", "a", "/x", "b", "c"}, 'X', 2, 0},
  };
  for (const auto& c : cases) {
    // Each case's last parameter labels a failure.
    EXPECT_EQ(FindSwitch(c.params, c.letter), c.found) << c.params.back();
    EXPECT_EQ(IsSwitchSet(c.params, c.letter), c.found != 0) << c.params.back();
    EXPECT_EQ(GetSwitchValue(c.params, c.letter), c.value) << c.params.back();
  }
}

// Value text is cut to 255 characters before parsing. With 254 zeros then 7, the extra 9 or x
// falls past the cut and the result is 7; uncut, these would read as 79 and as a failure giving 0.
TEST(Switches, ValueTextIsCutAt255Characters) {
  // 255 characters of digits that still fit once cut: zeros, then 7.
  std::string value = std::string(254, '0') + "7" + "9";
  EXPECT_EQ(GetSwitchValue({"p", "/S" + value}, 'S'), 7);
  std::string longer = std::string(254, '0') + "7" + "x";
  EXPECT_EQ(GetSwitchValue({"p", "/S" + longer}, 'S'), 7);
}

// Each name's sectors are the smallest of its media, letter case ignored.
TEST(NamedCapacities, EachNameHasItsSmallestMediumsSectors) {
  struct Case {
    std::string_view text;
    std::string_view name;
    int64_t sectors;
  } cases[] = {
      {"CD", "CD", 359849},         {"cd", "CD", 359849},   {"DVD", "DVD", 2295104},
      {"dVd9", "DVD9", 4171712},    {"BD", "BD", 12219392}, {"Bd50", "BD50", 24438784},
      {"BD100", "BD100", 48878592},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TNamedCapacity* named = FindNamedCapacity(c.text);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name, c.name);
    EXPECT_EQ(named->Sectors, c.sectors);
  }
  EXPECT_EQ(NamedCapacities().size(), 6u);
  // The match is exact apart from letter case, so names not in the table, names with padding and
  // sizes written as numbers all give nullptr.
  for (std::string_view other : {"", "DVD5", "BD25", "DVD+R", "CD80", " DVD", "700", "4.7GB"}) {
    EXPECT_EQ(FindNamedCapacity(other), nullptr) << other;
  }
}

// "-" and "/" alone are not counted as positional, although they carry no switch letter. GetParam
// counts positional parameters from 1, and index 0 or one past the last gives an empty string.
TEST(Positional, GetParamAndNonSwitchCount) {
  Params params{"p", "a", "/x", "b", "-", "c", "/"};
  EXPECT_EQ(NonSwitchCount(params), 3);
  EXPECT_EQ(GetParam(params, 1), "a");
  EXPECT_EQ(GetParam(params, 2), "b");
  EXPECT_EQ(GetParam(params, 3), "c");
  EXPECT_EQ(GetParam(params, 4), "");
  EXPECT_EQ(GetParam(params, 0), "");
  EXPECT_EQ(NonSwitchCount({"p"}), 0);
  EXPECT_EQ(NonSwitchCount({"p", "-data", "/S5"}), 0);
}

// A switch is usable only if its letter suits the command and its value text has the form that
// letter takes. /S needs a non-zero size or a capacity name, /N takes 2 to 99, /F and /G take
// nothing, and /V belongs to verify with an optional 2 to 99. /Help is accepted while /Fill is
// not.
TEST(KnownSwitches, EachLetterIsUsableOnlyWithTheValuesItTakes) {
  struct Case {
    const char* param;
    bool run;     // a run can use it
    bool verify;  // /V can use it
  } cases[] = {
      {"/S700", true, false},  {"-s700", true, false},  {"/SDVD9", true, false},
      {"/S", false, false},    {"/S0", false, false},   {"/Sabc", false, false},
      {"/srv", false, false},  {"/N2", true, false},    {"/N99", true, false},
      {"/N1", false, false},   {"/N100", false, false}, {"/nonexistent", false, false},
      {"/F", true, false},     {"/Fill", false, false}, {"/G", true, false},
      {"/V", false, true},     {"/V2", false, true},    {"/V99", false, true},
      {"/V0", false, false},   {"/var", false, false},  {"/H", true, true},
      {"/Help", true, true},   {"/?", true, true},      {"/Q", false, false},
      {"/data", false, false}, {"/", false, false},     {"-", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(IsUsableSwitch(c.param, TCommand::kRun), c.run);
    EXPECT_EQ(IsUsableSwitch(c.param, TCommand::kVerify), c.verify);
  }
  // Unknown: no letter a switch has, or none at all; positional parameters are none of them.
  EXPECT_EQ(UnknownSwitches({"p", "/Q", "src", "/S700", "-x5", "/", "/data", "/nonexistent"}),
            (Params{"/Q", "-x5", "/", "/data"}));
  // Unusable covers unknown switches and also known letters with a bad value or the wrong command,
  // such as /nonexistent and /V, in their original order.
  EXPECT_EQ(UnusableSwitches({"p", "/Q", "src", "/S700", "/nonexistent", "/V"}, TCommand::kRun),
            (Params{"/Q", "/nonexistent", "/V"}));
}

// /L and /K take any non-empty text, spaces and slashes included, but a bare /L or /K is unusable.
// /I must be bare and is usable only for a run, and /W is usable only for a look-up.
TEST(KnownSwitches, TheCatalogsSwitchesGoWithTheCommandsThatUseThem) {
  struct Case {
    const char* param;
    bool run, verify, lookUp;
  } cases[] = {
      {"/I", true, false, false},
      {"/Iall", false, false, false},
      {"/LHoliday 2026", true, true, false},
      {"/L", false, false, false},
      {"-K/home/me/cat.txt", true, true, true},
      {"/K", false, false, false},
      {"/Wholiday", false, false, true},
      {"/W", false, false, false},
      {"/S700", true, false, false},
      {"/V2", false, true, false},
      {"/H", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    EXPECT_EQ(IsUsableSwitch(c.param, TCommand::kRun), c.run);
    EXPECT_EQ(IsUsableSwitch(c.param, TCommand::kVerify), c.verify);
    EXPECT_EQ(IsUsableSwitch(c.param, TCommand::kLookUp), c.lookUp);
  }
}

}  // namespace
}  // namespace veltrix
