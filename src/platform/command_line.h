// How a raw command line splits into parameters, the rule the Windows backend reads its own
// command line by and the tests and fuzzers check.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// Splits line at blanks and control characters outside double quotes; a double quote only
// switches quoting and is no part of a parameter, and a backslash before one stays a backslash.
// An empty pair of quotes where a parameter would begin makes none. The program's own name comes
// first.
std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace veltrix
