// Packed DOS date-times and their text in the user's settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace veltrix {

struct TDateTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

// Packs a valid calendar date-time. A moment before 1 January 1980 gives 1 January 1980 00:00:00,
// one after 2107 gives 31 December 2107 23:59:58: the nearest moments the packed form holds.
int32_t PackDosDateTime(const TDateTime& t);

// The calendar date-time of a packed value; EConvertError when a field is out of range.
TDateTime UnpackDosDateTime(int32_t packed);

// The short date, and the long time unless it is 00:00:00, as the settings write them.
std::string DateTimeText(int32_t packed, const TLocaleSettings& settings);

// The same with the settings read when the program started (LoadFormatSettings).
std::string DateTimeText(int32_t packed);

// The same texts appended to a line being built.
void AppendDateTimeText(std::string& line, int32_t packed, const TLocaleSettings& settings);
void AppendDateTimeText(std::string& line, int32_t packed);
void LoadFormatSettings();

}  // namespace veltrix
