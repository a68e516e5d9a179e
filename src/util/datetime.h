// Packed DOS date-times and their text in the user's settings.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dos_datetime.h"
#include "platform/locale_settings.h"

namespace veltrix {

// Whether every field of a packed value is in range: a date of the calendar, a time of the day.
bool IsDosDateTime(int32_t packed);
// The calendar date-time of a packed value; EConvertError when a field is out of range.
TDateTime UnpackDosDateTime(int32_t packed);

// The short date, and the long time unless it is 00:00:00, as the settings write them.
std::string DateTimeText(int32_t packed, const TLocaleSettings& settings);

// The same text appended to a line being built.
void AppendDateTimeText(std::string& line, int32_t packed, const TLocaleSettings& settings);

// The same texts by settings held (the locale's, LocaleTexts::LocaleSettings), the last one kept:
// a list sorted by time, and a directory's files, give one time many times over.
class TDateTimeTexts {
 public:
  explicit TDateTimeTexts(TLocaleSettings settings) : settings_(std::move(settings)) {}
  std::string Text(int32_t packed);
  void Append(std::string& line, int32_t packed);

 private:
  TLocaleSettings settings_;
  bool haveLast_ = false;
  int32_t lastPacked_ = 0;
  std::string lastText_;
};

}  // namespace veltrix
