/*
 * Holds the one process-wide run state and restarts it in place.
 */
#include "main/run_state.h"

#include <memory>

namespace veltrix {

TRunState RunState;

void ResetRunState() {
  // Destroying, then constructing in place, gives every field its initializer again.
  std::destroy_at(&RunState);
  std::construct_at(&RunState);
}

}  // namespace veltrix
