#include "util/datetime.h"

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

std::string TwoDigits(int v) {
  return {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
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

std::string ShortDateText(const TDateTime& t, const TLocaleSettings& settings) {
  const std::string& picture = settings.ShortDateFormat;
  std::string out;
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
          out += std::to_string(t.Day);
        else if (run == 2)
          out += TwoDigits(t.Day);
        else if (run == 3)
          out += settings.ShortDayNames[DayOfWeek(t.Year, t.Month, t.Day)];
        else
          out += settings.LongDayNames[DayOfWeek(t.Year, t.Month, t.Day)];
        break;
      case 'M':
      case 'm':
        if (run == 1)
          out += std::to_string(t.Month);
        else if (run == 2)
          out += TwoDigits(t.Month);
        else if (run == 3)
          out += settings.ShortMonthNames[t.Month - 1];
        else
          out += settings.LongMonthNames[t.Month - 1];
        break;
      case 'y':
        if (run == 1)
          out += std::to_string(t.Year % 100);
        else if (run == 2)
          out += TwoDigits(t.Year % 100);
        else
          out += std::to_string(t.Year);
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
  return out;
}

std::string LongTimeText(const TDateTime& t, const TLocaleSettings& settings) {
  int hour = t.Hour;
  if (settings.TwelveHourClock) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  std::string text = settings.HourLeadingZero ? TwoDigits(hour) : std::to_string(hour);
  text += settings.TimeSeparator;
  text += TwoDigits(t.Minute);
  text += settings.TimeSeparator;
  text += TwoDigits(t.Second);
  if (!settings.TwelveHourClock) return text;
  const std::string& designator = t.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
  if (designator.empty()) return text;
  return settings.AmPmBeforeTime ? designator + ' ' + text : text + ' ' + designator;
}

}  // namespace

int32_t PackDosDateTime(const TDateTime& t) {
  if (t.Year < 1980) return PackDosDateTime({1980, 1, 1, 0, 0, 0});
  if (t.Year > 2107) return PackDosDateTime({2107, 12, 31, 23, 59, 58});
  uint32_t date = (static_cast<uint32_t>(t.Year - 1980) << 9) | (t.Month << 5) | t.Day;
  uint32_t time = (t.Hour << 11) | (t.Minute << 5) | (t.Second / 2);
  return static_cast<int32_t>((date << 16) | time);
}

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

std::string DateTimeText(int32_t packed, const TLocaleSettings& settings) {
  TDateTime t = UnpackDosDateTime(packed);
  std::string text = ShortDateText(t, settings);
  if (t.Hour != 0 || t.Minute != 0 || t.Second != 0) {
    text += ' ';
    text += LongTimeText(t, settings);
  }
  return text;
}

std::string DateTimeText(int32_t packed) {
  TLoadedSettings& loaded = Loaded();
  if (!loaded.HaveLast || loaded.LastPacked != packed) {
    loaded.LastText = DateTimeText(packed, loaded.Settings);
    loaded.LastPacked = packed;
    loaded.HaveLast = true;
  }
  return loaded.LastText;
}

void LoadFormatSettings() {
  TLoadedSettings& loaded = Loaded();
  loaded.Settings = Platform::Current().LocaleSettings();
  loaded.HaveLast = false;
}

}  // namespace veltrix
