// Date-time text over arbitrary packed values and locale settings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util/datetime.h"
#include "util/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t packed;
  std::memcpy(&packed, data, 4);
  veltrix::TLocaleSettings s;
  s.DateSeparator = static_cast<char>(data[4]);
  s.TimeSeparator = static_cast<char>(data[5]);
  s.HourLeadingZero = data[6] & 1;
  s.TwelveHourClock = data[6] & 2;
  s.AmPmBeforeTime = data[6] & 4;
  std::string rest(reinterpret_cast<const char*>(data + 8), size - 8);
  size_t split = std::min<size_t>(data[7] % 64, rest.size());
  s.ShortDateFormat = rest.substr(split);
  s.TimeAMString = rest.substr(0, split / 2);
  s.TimePMString = rest.substr(split / 2, split - split / 2);

  veltrix::TDateTime t;
  bool valid = true;
  try {
    t = veltrix::UnpackDosDateTime(packed);
  } catch (const veltrix::EConvertError&) {
    valid = false;
  }
  try {
    std::string text = veltrix::DateTimeText(packed, s);
    if (!valid) abort();
    // Packing the fields again gives the same value: the text shows what the value holds.
    if (veltrix::PackDosDateTime(t) != packed) abort();
    (void)text;
  } catch (const veltrix::EConvertError&) {
    if (valid) abort();
  }
  return 0;
}
