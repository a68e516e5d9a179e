// Packed DOS date-times and their text in the user's settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_datetime.h"
#include "platform/locale_settings.h"

namespace veltrix {

// Whether every field of a packed value is in range: a date of the calendar, a time of the day.
bool IsDosDateTime(int32_t packed);
// The calendar date-time of a packed value; EConvertError when a field is out of range.
TDateTime UnpackDosDateTime(int32_t packed);

// The short date, and the long time unless it is 00:00:00, as the settings write them.
std::string DateTimeText(int32_t packed, const TLocaleSettings& settings);

// The same with the settings read when the program started (LoadFormatSettings).
std::string DateTimeText(int32_t packed);

// The same texts appended to a line being built.
void AppendDateTimeText(std::string& line, int32_t packed, const TLocaleSettings& settings);
void AppendDateTimeText(std::string& line, int32_t packed);
// Keeps settings (the locale's, LocaleTexts::LocaleSettings) for the texts above without settings
// of their own: src/main loads them once, when the program starts.
void LoadFormatSettings(const TLocaleSettings& settings);

}  // namespace veltrix
