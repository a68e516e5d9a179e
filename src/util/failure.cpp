#include "util/failure.h"

namespace veltrix {

// Not inlined, so that the return address is the place that raised the failure.
[[gnu::noinline]] EFailure::EFailure(const char* className, const std::string& message)
    : std::runtime_error(message),
      className_(className),
      address_(__builtin_extract_return_addr(__builtin_return_address(0))) {}

}  // namespace veltrix
