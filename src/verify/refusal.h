// How /V refuses what it cannot verify: one line, exit code 1.
#pragma once

#include <stdexcept>
#include <string>

namespace veltrix {

// A check refused, with the line that says why (without "Error: "). Its caller writes the line and
// ends the run with exit code 1; nothing of the check runs on, and it leaves no report of its own.
class EVerifyRefusal : public std::runtime_error {
 public:
  explicit EVerifyRefusal(const std::string& message) : std::runtime_error(message) {}
};

// Refuses the check: throws EVerifyRefusal with message.
[[noreturn]] void RefuseVerification(const std::string& message);

}  // namespace veltrix
