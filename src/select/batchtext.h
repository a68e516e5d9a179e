// Paths as the command interpreter must read them from a batch file.
#pragma once

#include <string>
#include <string_view>

namespace veltrix {

// The command interpreter expands %...% in a batch line even between double quotes; a doubled
// percent sign reads back as one. The other characters it treats specially (& | < > ^ ( ) ,) are
// plain text between double quotes, and ! is plain while delayed expansion is off, its default.
std::string BatchQuotedText(std::string_view path);

}  // namespace veltrix
