/*
 * Checks the packed 32-bit date and time and its text. PackDosDateTime folds a TDateTime into
 * fields for year since 1980, month, day, hour, minute and seconds. UnpackDosDateTime and
 * DateTimeText read those fields back. DateTimeText writes them under a TLocaleSettings whose
 * short-date picture, separators, clock and designator placement the helpers below vary, and it
 * throws EConvertError for fields that name no real date or time. The last test builds such
 * settings from strftime formats through posix::ApplyLocaleFormats and renders with them.
 */
#include <gtest/gtest.h>

#include "platform/posix/locale_formats.h"
#include "util/datetime.h"
#include "util/failure.h"

namespace veltrix {
namespace {

// Default settings, which the expectations show as month/day/year with '/', a twelve-hour clock
// with no leading zero on the hour, and the designator after the time.
TLocaleSettings EnglishUS() {
  return TLocaleSettings{};
}

TLocaleSettings DayMonthYear24() {
  TLocaleSettings s;
  // The '/' in a picture stands for DateSeparator, so this picture prints 2 March 2007 as
  // 02.03.2007.
  s.ShortDateFormat = "dd/MM/yyyy";
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.HourLeadingZero = true;
  s.TwelveHourClock = false;
  return s;
}

TLocaleSettings DesignatorBefore() {
  TLocaleSettings s;
  s.ShortDateFormat = "yyyy/M/d";
  s.DateSeparator = '-';
  // The designator goes before the time, as in 2007-3-2 PM 5:04:06.
  s.AmPmBeforeTime = true;
  s.TimeAMString = "AM";
  s.TimePMString = "PM";
  return s;
}

TEST(DosDateTime, PackAndUnpackRoundTrip) {
  TDateTime t{2007, 3, 2, 17, 4, 6};
  int32_t packed = PackDosDateTime(t);
  // From the top down the fields are: year minus 1980 from bit 25, month from bit 21, day from bit
  // 16, hour from bit 11, minute from bit 5, and seconds halved in the lowest bits, so 6 s is
  // stored as 3.
  EXPECT_EQ(packed, (27 << 25) | (3 << 21) | (2 << 16) | (17 << 11) | (4 << 5) | 3);
  TDateTime back = UnpackDosDateTime(packed);
  EXPECT_EQ(back.Year, 2007);
  EXPECT_EQ(back.Month, 3);
  EXPECT_EQ(back.Day, 2);
  EXPECT_EQ(back.Hour, 17);
  EXPECT_EQ(back.Minute, 4);
  EXPECT_EQ(back.Second, 6);
  // The worked example's a.jpg: 2 March 2007 10:30:00.
  EXPECT_EQ(PackDosDateTime({2007, 3, 2, 10, 30, 0}), 912413632);
}

TEST(DosDateTime, OddSecondsAreHalvedDown) {
  // 59 s is stored as 29, which reads back as 58.
  EXPECT_EQ(UnpackDosDateTime(PackDosDateTime({2000, 1, 1, 0, 0, 59})).Second, 58);
}

TEST(DosDateTime, MomentsOutsideThePackedRangeAreClamped) {
  int32_t first = PackDosDateTime({1980, 1, 1, 0, 0, 0});
  int32_t last = PackDosDateTime({2107, 12, 31, 23, 59, 58});
  EXPECT_EQ(PackDosDateTime({1970, 1, 1, 0, 0, 0}), first);
  EXPECT_EQ(PackDosDateTime({1979, 12, 31, 23, 59, 59}), first);
  EXPECT_EQ(PackDosDateTime({2108, 1, 1, 0, 0, 0}), last);
  // A time of exactly midnight is left out of the text, while the 12:00:02 AM case below shows
  // that a single nonzero second keeps it.
  EXPECT_EQ(DateTimeText(first, EnglishUS()), "1/1/1980");
  EXPECT_EQ(DateTimeText(last, EnglishUS()), "12/31/2107 11:59:58 PM");
  EXPECT_LT(last, 0);  // 2044 and later are negative as signed values
}

TEST(DosDateTime, FieldsOutOfRangeFailTheConversion) {
  struct Case {
    int32_t packed;
    const char* message;
  } cases[] = {
      {0, "Invalid argument to date encode"},                                    // month 0, day 0
      {(27 << 25) | (13 << 21) | (1 << 16), "Invalid argument to date encode"},  // month 13
      {(27 << 25) | (2 << 21) | (29 << 16), "Invalid argument to date encode"},  // 29 Feb 2007
      {(27 << 25) | (4 << 21) | (31 << 16), "Invalid argument to date encode"},  // 31 April
      {(27 << 25) | (1 << 21) | (1 << 16) | (24 << 11), "Invalid argument to time encode"},
      {(27 << 25) | (1 << 21) | (1 << 16) | (60 << 5), "Invalid argument to time encode"},
      {(27 << 25) | (1 << 21) | (1 << 16) | 30, "Invalid argument to time encode"},  // 60 s
  };
  // Each packed value must throw EConvertError with the message for the part that is out of range;
  // reaching ADD_FAILURE means the value was accepted.
  for (const auto& c : cases) {
    try {
      DateTimeText(c.packed, EnglishUS());
      ADD_FAILURE() << "no failure for " << c.packed;
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_STREQ(e.ClassName(), "EConvertError");
    }
  }
  // 29 February of a leap year is a date.
  EXPECT_EQ(DateTimeText((28 << 25) | (2 << 21) | (29 << 16), EnglishUS()), "2/29/2008");
}

TEST(DateTimeText, UnderSeveralLocales) {
  struct Case {
    TLocaleSettings settings;
    TDateTime t;
    std::string text;
  } cases[] = {
      {EnglishUS(), {2007, 3, 2, 17, 4, 6}, "3/2/2007 5:04:06 PM"},
      {EnglishUS(), {2007, 3, 2, 0, 0, 0}, "3/2/2007"},
      {EnglishUS(), {2007, 3, 2, 0, 0, 2}, "3/2/2007 12:00:02 AM"},
      {EnglishUS(), {2007, 3, 2, 12, 30, 0}, "3/2/2007 12:30:00 PM"},
      {EnglishUS(), {2006, 12, 24, 18, 45, 10}, "12/24/2006 6:45:10 PM"},
      {DayMonthYear24(), {2007, 3, 2, 10, 30, 0}, "02.03.2007 10:30:00"},
      {DayMonthYear24(), {2007, 1, 15, 9, 0, 0}, "15.01.2007 09:00:00"},
      {DayMonthYear24(), {2007, 1, 15, 0, 0, 0}, "15.01.2007"},
      {DesignatorBefore(), {2007, 3, 2, 17, 4, 6}, "2007-3-2 PM 5:04:06"},
      {DesignatorBefore(), {2007, 3, 2, 9, 4, 6}, "2007-3-2 AM 9:04:06"},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTimeText(PackDosDateTime(c.t), c.settings), c.text);
}

TEST(DateTimeText, ShortDatePictureLettersAndLiterals) {
  TLocaleSettings s;
  int32_t packed = PackDosDateTime({2007, 3, 2, 0, 0, 0});
  std::pair<std::string, std::string> cases[] = {
      {"d/M/yy", "2/3/07"},
      {"dd/MM/y", "02/03/7"},
      {"ddd d MMM yyyy", "Fri 2 Mar 2007"},
      {"dddd, MMMM d", "Friday, March 2"},
      {"yyyy'年'M'月'd'日'", "2007年3月2日"},
      {"gg yyyy-MM-dd", " 2007-03-02"},
  };
  // Only the picture changes. ddd and dddd give the day's short and long names, MMM and MMMM give
  // the month's, y gives a one-digit year, quoted text is copied as it stands, and gg yields
  // nothing, which leaves its space.
  for (const auto& [picture, text] : cases) {
    s.ShortDateFormat = picture;
    EXPECT_EQ(DateTimeText(packed, s), text) << picture;
  }
}

TEST(PosixLocaleFormats, StrftimeFormatsBecomeSettings) {
  struct Case {
    const char* dateFormat;
    const char* timeFormat;
    std::string picture;
    char dateSeparator;
    bool leadingZero, twelveHour, designatorBefore;
    char timeSeparator;
  } cases[] = {
      {"%m/%d/%Y", "%r", "MM/dd/yyyy", '/', true, true, false, ':'},   // en_US
      {"%d.%m.%Y", "%T", "dd/MM/yyyy", '.', true, false, false, ':'},  // de_DE
      {"%d/%m/%y", "%H:%M:%S", "dd/MM/yy", '/', true, false, false, ':'},
      {"%Y-%m-%d", "%p %l.%M.%S", "yyyy/MM/dd", '-', false, true, true, '.'},
      {"%Y\xe5\xb9\xb4%m\xe6\x9c\x88%d\xe6\x97\xa5", "%H:%M:%S",
       "yyyy'\xe5\xb9\xb4'MM'\xe6\x9c\x88'dd'\xe6\x97\xa5'", '/', true, false, false, ':'},
      // ja_JP's time: a separator of several bytes is none the time can use.
      {"%Y/%m/%d", "%H\xe6\x99\x82%M\xe5\x88\x86%S\xe7\xa7\x92", "yyyy/MM/dd", '/', true, false,
       false, ':'},
  };
  for (const Case& c : cases) {
    TLocaleSettings s;
    posix::ApplyLocaleFormats(c.dateFormat, c.timeFormat, "%I:%M:%S %p", "am", "pm", s);
    EXPECT_EQ(s.ShortDateFormat, c.picture) << c.dateFormat;
    EXPECT_EQ(s.DateSeparator, c.dateSeparator) << c.dateFormat;
    EXPECT_EQ(s.HourLeadingZero, c.leadingZero) << c.timeFormat;
    EXPECT_EQ(s.TwelveHourClock, c.twelveHour) << c.timeFormat;
    EXPECT_EQ(s.AmPmBeforeTime, c.designatorBefore) << c.timeFormat;
    EXPECT_EQ(s.TimeSeparator, c.timeSeparator) << c.timeFormat;
    EXPECT_EQ(s.TimeAMString, "am");
  }
  TLocaleSettings german;
  // Empty designators do no harm here because %T names a 24-hour clock; the output shows the '.'
  // separator and a zero-padded day and month.
  posix::ApplyLocaleFormats("%d.%m.%Y", "%T", "", "", "", german);
  EXPECT_EQ(DateTimeText(PackDosDateTime({2007, 3, 2, 17, 4, 6}), german), "02.03.2007 17:04:06");
}

}  // namespace
}  // namespace veltrix
