#include "select/medium_identity.h"

#include "records/medium_record_text.h"
#include "util/datetime.h"

namespace veltrix {

namespace {

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::string PlannedNow(Clock& clock) {
  const TDateTime t = UnpackDosDateTime(clock.PackedLocalTimeFromNow(0));
  return std::to_string(t.Year) + "-" + TwoDigits(t.Month) + "-" + TwoDigits(t.Day) + " " +
         TwoDigits(t.Hour) + ":" + TwoDigits(t.Minute);
}

std::string MediumLabel(std::string_view given, bool numbered, std::string_view planned,
                        int32_t number) {
  if (given.empty()) return DefaultMediumLabel(planned, number);
  std::string label(given);
  if (numbered) {
    label += ' ';
    label += std::to_string(number);
  }
  return label;
}

}  // namespace veltrix
