// Command-line splitting and the integer conversion of switch values, on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cmdline/cmdline.h"
#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  std::string line = text.substr(0, text.find('\0'));  // a command line ends at its NUL
  std::vector<std::string> params = veltrix::SplitCommandLine(line);
  for (const std::string& p : params) {
    // A parameter is never empty, never holds a quote and never a separator outside quotes.
    if (p.empty() || p.find('"') != std::string::npos) abort();
  }
  if (params.size() > line.size()) abort();
  for (char letter : {'S', 'H', '?', 's', '\xe9'}) {
    int32_t n = veltrix::FindSwitch(params, letter);
    if (n < 0 || static_cast<size_t>(n) >= std::max<size_t>(params.size(), 1)) abort();
    if ((n != 0) != veltrix::IsSwitchSet(params, letter)) abort();
    veltrix::GetSwitchValue(params, letter);
  }
  int32_t positional = veltrix::NonSwitchCount(params);
  if (positional < 0 || static_cast<size_t>(positional) >= std::max<size_t>(params.size(), 1)) {
    abort();
  }
  for (int32_t n = 1; n <= positional; ++n) {
    std::string p = veltrix::GetParam(params, n);
    if (p.empty() || p[0] == '-' || p[0] == '/') abort();
  }
  if (!veltrix::GetParam(params, positional + 1).empty()) abort();

  // A decimal text without prefix converts exactly as the C library reads it.
  int32_t value = 0;
  bool ok = veltrix::StrToInt32(text, value);
  bool plainDecimal = !text.empty() && text.size() < 30 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (plainDecimal) {
    long long expected = std::strtoll(text.c_str(), nullptr, 10);
    if (ok != (expected <= INT32_MAX) || (ok && value != expected)) abort();
  }
  return 0;
}
