// The packed DOS date-time that every file time of the program is kept in: the high 16 bits the
// date (year since 1980, month, day), the low 16 the time (hour, minute, seconds divided by two).
#pragma once

#include <cstdint>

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
// one after 2107 gives 31 December 2107 23:59:58: the nearest moments the packed form holds. A
// leap second (:60, which a time zone that counts them gives) reads as the second before it.
inline int32_t PackDosDateTime(const TDateTime& t) {
  if (t.Year < 1980) return PackDosDateTime({1980, 1, 1, 0, 0, 0});
  if (t.Year > 2107) return PackDosDateTime({2107, 12, 31, 23, 59, 58});
  int second = t.Second > 59 ? 59 : t.Second;
  uint32_t date = (static_cast<uint32_t>(t.Year - 1980) << 9) | (t.Month << 5) | t.Day;
  uint32_t time = (t.Hour << 11) | (t.Minute << 5) | (second / 2);
  return static_cast<int32_t>((date << 16) | time);
}

}  // namespace veltrix
