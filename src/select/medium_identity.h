// Who each medium of a plan is, given when the plan is made: its label and the time of its plan,
// which its record, its image, its .sh and the console name it by.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace veltrix {

// Now, by clock, local, as a record keeps the time of its plan: YYYY-MM-DD HH:MM.
std::string PlannedNow(Clock& clock);

// The label of medium number: given where the user gave one (/L), with the number after a blank
// where the run may make more than one medium ("Photos 2"); otherwise the time of the plan and the
// number ("2026-12-13 21:40 #2"), which two runs of one minute alone may share.
std::string MediumLabel(std::string_view given, bool numbered, std::string_view planned,
                        int32_t number);

}  // namespace veltrix
