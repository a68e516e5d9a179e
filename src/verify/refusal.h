// How /V refuses what it cannot verify: one line, exit code 1.
#pragma once

#include <string>

namespace veltrix {

// Writes "Error: " and message on the console, and ends the run with exit code 1.
[[noreturn]] void RefuseVerification(const std::string& message);

}  // namespace veltrix
