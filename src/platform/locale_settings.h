// The user's date and time settings, as the platform reads them and the date-time text uses them.
#pragma once

#include <string>
#include <vector>

namespace veltrix {

// The user's date and time settings, read once when the program starts.
struct TLocaleSettings {
  std::string ShortDateFormat = "M/d/yyyy";  // Windows picture letters: d M y, '...' literal
  char DateSeparator = '/';
  char TimeSeparator = ':';
  bool HourLeadingZero = false;
  bool TwelveHourClock = true;
  bool AmPmBeforeTime = false;
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::vector<std::string> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string> LongMonthNames{"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
  std::vector<std::string> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::vector<std::string> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
};

}  // namespace veltrix
