// The console's warnings, one line a kind, just before the final message or the selection's
// refusal: what the run did not do as asked, said where it cannot be missed. None changes the exit
// code.
#pragma once

#include <cstdint>

#include "select/media_plan.h"

namespace veltrix {

// A medium taken up to less than this share of its capacity was left almost empty.
inline constexpr int64_t kFullPercent = 90;

// The share of the capacity the medium takes, in whole percent rounded down: its files' blocks,
// and the records or clusters of its file system where the plan counts them.
int64_t PercentOfCapacity(const TMediumPlan& medium);

void WriteRunWarnings();

}  // namespace veltrix
