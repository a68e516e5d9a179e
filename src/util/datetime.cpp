#include "util/datetime.h"

#include <charconv>

#include "util/failure.h"

namespace veltrix {

namespace {

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Day of the week, 0 for Sunday.
int DayOfWeek(int y, int m, int d) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) --y;
  return (y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d) % 7;
}

void AppendTwoDigits(std::string& out, int v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

void AppendNumber(std::string& out, int v) {
  char text[16];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  out.append(text, static_cast<size_t>(end - text));
}

// The settings read when the program started, and the text made last: the selection asks for
// the times of a list sorted by time, where equal times stand together.
struct TLoadedSettings {
  TLocaleSettings Settings;
  bool HaveLast = false;
  int32_t LastPacked = 0;
  std::string LastText;
};

TLoadedSettings& Loaded() {
  static TLoadedSettings loaded;
  return loaded;
}

void AppendShortDateText(std::string& out, const TDateTime& t, const TLocaleSettings& settings) {
  const std::string& picture = settings.ShortDateFormat;
  size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '\'' || c == '"') {  // quoted literal text
      size_t close = picture.find(c, i + 1);
      if (close == std::string::npos) close = picture.size();
      out.append(picture, i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    switch (c) {
      case 'd':
        if (run == 1)
          AppendNumber(out, t.Day);
        else if (run == 2)
          AppendTwoDigits(out, t.Day);
        else if (run == 3)
          out += settings.ShortDayNames[DayOfWeek(t.Year, t.Month, t.Day)];
        else
          out += settings.LongDayNames[DayOfWeek(t.Year, t.Month, t.Day)];
        break;
      case 'M':
      case 'm':
        if (run == 1)
          AppendNumber(out, t.Month);
        else if (run == 2)
          AppendTwoDigits(out, t.Month);
        else if (run == 3)
          out += settings.ShortMonthNames[t.Month - 1];
        else
          out += settings.LongMonthNames[t.Month - 1];
        break;
      case 'y':
        if (run == 1)
          AppendNumber(out, t.Year % 100);
        else if (run == 2)
          AppendTwoDigits(out, t.Year % 100);
        else
          AppendNumber(out, t.Year);
        break;
      case 'g':  // era: none in the Gregorian calendar
        break;
      case '/':
        out.append(run, settings.DateSeparator);
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
}

void AppendLongTimeText(std::string& out, const TDateTime& t, const TLocaleSettings& settings) {
  const std::string& designator = t.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
  bool withDesignator = settings.TwelveHourClock && !designator.empty();
  if (withDesignator && settings.AmPmBeforeTime) {
    out += designator;
    out += ' ';
  }
  int hour = t.Hour;
  if (settings.TwelveHourClock) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  if (settings.HourLeadingZero)
    AppendTwoDigits(out, hour);
  else
    AppendNumber(out, hour);
  out += settings.TimeSeparator;
  AppendTwoDigits(out, t.Minute);
  out += settings.TimeSeparator;
  AppendTwoDigits(out, t.Second);
  if (withDesignator && !settings.AmPmBeforeTime) {
    out += ' ';
    out += designator;
  }
}

}  // namespace

TDateTime UnpackDosDateTime(int32_t packed) {
  uint32_t v = static_cast<uint32_t>(packed);
  TDateTime t;
  t.Year = static_cast<int>(v >> 25) + 1980;
  t.Month = (v >> 21) & 15;
  t.Day = (v >> 16) & 31;
  t.Hour = (v >> 11) & 31;
  t.Minute = (v >> 5) & 63;
  t.Second = (v & 31) * 2;
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month)) {
    throw EConvertError("Invalid argument to date encode");
  }
  if (t.Hour > 23 || t.Minute > 59 || t.Second > 59) {
    throw EConvertError("Invalid argument to time encode");
  }
  return t;
}

void AppendDateTimeText(std::string& line, int32_t packed, const TLocaleSettings& settings) {
  TDateTime t = UnpackDosDateTime(packed);
  AppendShortDateText(line, t, settings);
  if (t.Hour != 0 || t.Minute != 0 || t.Second != 0) {
    line += ' ';
    AppendLongTimeText(line, t, settings);
  }
}

std::string DateTimeText(int32_t packed, const TLocaleSettings& settings) {
  std::string text;
  AppendDateTimeText(text, packed, settings);
  return text;
}

void AppendDateTimeText(std::string& line, int32_t packed) {
  TLoadedSettings& loaded = Loaded();
  if (!loaded.HaveLast || loaded.LastPacked != packed) {
    loaded.HaveLast = false;  // until the text is complete
    loaded.LastText.clear();
    AppendDateTimeText(loaded.LastText, packed, loaded.Settings);
    loaded.LastPacked = packed;
    loaded.HaveLast = true;
  }
  line += loaded.LastText;
}

std::string DateTimeText(int32_t packed) {
  std::string text;
  AppendDateTimeText(text, packed);
  return text;
}

void LoadFormatSettings() {
  TLoadedSettings& loaded = Loaded();
  loaded.Settings = Platform::Current().LocaleSettings();
  loaded.HaveLast = false;
}

}  // namespace veltrix
