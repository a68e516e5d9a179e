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

// Text made into a buffer of its own and appended once: a date-time text is a dozen small pieces,
// and the scan and the selection make one for nearly every file.
class TPieces {
 public:
  void Char(char c) {
    if (size_ < sizeof text_) {
      text_[size_++] = c;
    } else {
      overflow_ += c;
    }
  }
  void Text(std::string_view piece) {
    for (char c : piece) Char(c);
  }
  void Repeat(size_t n, char c) {
    for (size_t i = 0; i < n; ++i) Char(c);
  }
  void TwoDigits(int v) {
    Char(static_cast<char>('0' + v / 10 % 10));
    Char(static_cast<char>('0' + v % 10));
  }
  void Number(int v) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    Text(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void AppendTo(std::string& out) const {
    out.append(text_, size_);
    out += overflow_;  // a picture or a name longer than any a locale has
  }

 private:
  char text_[128];
  size_t size_ = 0;
  std::string overflow_;
};

void AppendShortDateText(TPieces& out, const TDateTime& t, const TLocaleSettings& settings) {
  const std::string& picture = settings.ShortDateFormat;
  size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    if (c == '\'' || c == '"') {  // quoted literal text
      size_t close = picture.find(c, i + 1);
      if (close == std::string::npos) close = picture.size();
      out.Text(std::string_view(picture).substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    switch (c) {
      case 'd':
        if (run == 1)
          out.Number(t.Day);
        else if (run == 2)
          out.TwoDigits(t.Day);
        else if (run == 3)
          out.Text(settings.ShortDayNames[DayOfWeek(t.Year, t.Month, t.Day)]);
        else
          out.Text(settings.LongDayNames[DayOfWeek(t.Year, t.Month, t.Day)]);
        break;
      case 'M':
      case 'm':
        if (run == 1)
          out.Number(t.Month);
        else if (run == 2)
          out.TwoDigits(t.Month);
        else if (run == 3)
          out.Text(settings.ShortMonthNames[t.Month - 1]);
        else
          out.Text(settings.LongMonthNames[t.Month - 1]);
        break;
      case 'y':
        if (run == 1)
          out.Number(t.Year % 100);
        else if (run == 2)
          out.TwoDigits(t.Year % 100);
        else
          out.Number(t.Year);
        break;
      case 'g':  // era: none in the Gregorian calendar
        break;
      case '/':
        out.Repeat(run, settings.DateSeparator);
        break;
      default:
        out.Repeat(run, c);
        break;
    }
    i += run;
  }
}

void AppendLongTimeText(TPieces& out, const TDateTime& t, const TLocaleSettings& settings) {
  const std::string& designator = t.Hour < 12 ? settings.TimeAMString : settings.TimePMString;
  bool withDesignator = settings.TwelveHourClock && !designator.empty();
  if (withDesignator && settings.AmPmBeforeTime) {
    out.Text(designator);
    out.Char(' ');
  }
  int hour = t.Hour;
  if (settings.TwelveHourClock) {
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  if (settings.HourLeadingZero)
    out.TwoDigits(hour);
  else
    out.Number(hour);
  out.Char(settings.TimeSeparator);
  out.TwoDigits(t.Minute);
  out.Char(settings.TimeSeparator);
  out.TwoDigits(t.Second);
  if (withDesignator && !settings.AmPmBeforeTime) {
    out.Char(' ');
    out.Text(designator);
  }
}

}  // namespace

namespace {

TDateTime Fields(int32_t packed) {
  uint32_t v = static_cast<uint32_t>(packed);
  TDateTime t;
  t.Year = static_cast<int>(v >> 25) + 1980;
  t.Month = (v >> 21) & 15;
  t.Day = (v >> 16) & 31;
  t.Hour = (v >> 11) & 31;
  t.Minute = (v >> 5) & 63;
  t.Second = (v & 31) * 2;
  return t;
}

bool DateInRange(const TDateTime& t) {
  return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= DaysInMonth(t.Year, t.Month);
}

bool TimeInRange(const TDateTime& t) {
  return t.Hour <= 23 && t.Minute <= 59 && t.Second <= 59;
}

}  // namespace

bool IsDosDateTime(int32_t packed) {
  const TDateTime t = Fields(packed);
  return DateInRange(t) && TimeInRange(t);
}

TDateTime UnpackDosDateTime(int32_t packed) {
  const TDateTime t = Fields(packed);
  if (!DateInRange(t)) throw EConvertError("Invalid argument to date encode");
  if (!TimeInRange(t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

void AppendDateTimeText(std::string& line, int32_t packed, const TLocaleSettings& settings) {
  TDateTime t = UnpackDosDateTime(packed);
  TPieces text;
  AppendShortDateText(text, t, settings);
  if (t.Hour != 0 || t.Minute != 0 || t.Second != 0) {
    text.Char(' ');
    AppendLongTimeText(text, t, settings);
  }
  text.AppendTo(line);
}

std::string DateTimeText(int32_t packed, const TLocaleSettings& settings) {
  std::string text;
  AppendDateTimeText(text, packed, settings);
  return text;
}

void TDateTimeTexts::Append(std::string& line, int32_t packed) {
  if (!haveLast_ || lastPacked_ != packed) {
    haveLast_ = false;  // until the text is complete
    lastText_.clear();
    AppendDateTimeText(lastText_, packed, settings_);
    lastPacked_ = packed;
    haveLast_ = true;
  }
  line += lastText_;
}

std::string TDateTimeTexts::Text(int32_t packed) {
  std::string text;
  Append(text, packed);
  return text;
}

}  // namespace veltrix
