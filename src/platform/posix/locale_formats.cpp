#include "platform/posix/locale_formats.h"

#include <langinfo.h>

#include <clocale>

namespace veltrix::posix {

namespace {

// The short date picture of a D_FMT: %d becomes dd, %m MM, %Y yyyy, and so on; the first literal
// character between fields is the date separator and stands as "/"; other text is quoted.
void ApplyDateFormat(const std::string& format, TLocaleSettings& settings) {
  std::string picture;
  std::string literal;
  bool haveSeparator = false;
  auto endLiteral = [&] {
    if (literal.empty()) return;
    if (!haveSeparator && literal.size() == 1 && literal[0] != '\'') {
      settings.DateSeparator = literal[0];
      haveSeparator = true;
    }
    if (haveSeparator && literal.size() == 1 && literal[0] == settings.DateSeparator) {
      picture += '/';
    } else {
      picture += '\'' + literal + '\'';
    }
    literal.clear();
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      literal += format[i];
      continue;
    }
    char conversion = format[++i];
    while ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
            conversion == '0') &&
           i + 1 < format.size()) {
      conversion = format[++i];
    }
    const char* field = nullptr;
    switch (conversion) {
      case 'd':
        field = "dd";
        break;
      case 'e':
        field = "d";
        break;
      case 'm':
        field = "MM";
        break;
      case 'Y':
        field = "yyyy";
        break;
      case 'y':
        field = "yy";
        break;
      case 'b':
      case 'h':
        field = "MMM";
        break;
      case 'B':
        field = "MMMM";
        break;
      case 'a':
        field = "ddd";
        break;
      case 'A':
        field = "dddd";
        break;
      case 'D':
        field = "MM/dd/yy";
        break;
      case 'F':
        field = "yyyy-MM-dd";
        break;
      case '%':
        literal += '%';
        continue;
      default:
        continue;  // fields a short date cannot show
    }
    endLiteral();
    picture += field;
  }
  endLiteral();
  settings.ShortDateFormat = picture;
}

void ApplyTimeFormat(std::string format, const std::string& ampmFormat, TLocaleSettings& settings) {
  if (format.find("%r") != std::string::npos) format = ampmFormat;
  if (format.find("%T") != std::string::npos) format = "%H:%M:%S";
  if (format.find("%R") != std::string::npos) format = "%H:%M";
  size_t hour = format.find_first_of("HIkl", 0);
  while (hour != std::string::npos && (hour == 0 || format[hour - 1] != '%')) {
    hour = format.find_first_of("HIkl", hour + 1);
  }
  if (hour == std::string::npos) return;
  char h = format[hour];
  settings.HourLeadingZero = h == 'H' || h == 'I';
  settings.TwelveHourClock = h == 'I' || h == 'l';
  // A separator of one byte only: the first byte of a longer character (Japanese "時") is no
  // character at all, and the time keeps its ':'.
  if (hour + 1 < format.size() && format[hour + 1] != '%' &&
      static_cast<unsigned char>(format[hour + 1]) < 0x80) {
    settings.TimeSeparator = format[hour + 1];
  }
  size_t ampm = format.find("%p");
  if (ampm == std::string::npos) ampm = format.find("%P");
  settings.AmPmBeforeTime = ampm != std::string::npos && ampm < hour;
}

}  // namespace

void ApplyLocaleFormats(const std::string& dateFormat, const std::string& timeFormat,
                        const std::string& ampmFormat, const std::string& am, const std::string& pm,
                        TLocaleSettings& settings) {
  ApplyDateFormat(dateFormat, settings);
  ApplyTimeFormat(timeFormat, ampmFormat, settings);
  settings.TimeAMString = am;
  settings.TimePMString = pm;
}

bool IsCLocale(const char* name) {
  if (name == nullptr) return true;
  std::string n = name;
  return n == "C" || n == "POSIX" || n == "C.UTF-8" || n == "C.utf8";
}

TLocaleSettings ReadLocaleSettings() {
  TLocaleSettings settings;
  if (IsCLocale(setlocale(LC_TIME, nullptr))) return settings;  // English (United States)
  for (int i = 0; i < 12; ++i) {
    settings.ShortMonthNames[i] = nl_langinfo(static_cast<nl_item>(ABMON_1 + i));
    settings.LongMonthNames[i] = nl_langinfo(static_cast<nl_item>(MON_1 + i));
  }
  for (int i = 0; i < 7; ++i) {
    settings.ShortDayNames[i] = nl_langinfo(static_cast<nl_item>(ABDAY_1 + i));
    settings.LongDayNames[i] = nl_langinfo(static_cast<nl_item>(DAY_1 + i));
  }
  ApplyLocaleFormats(nl_langinfo(D_FMT), nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM),
                     nl_langinfo(AM_STR), nl_langinfo(PM_STR), settings);
  return settings;
}

}  // namespace veltrix::posix
