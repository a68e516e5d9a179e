// The lines of a medium's size report (sizefile.txt, sizefile<m>.txt): what writes them and what
// reads them back, side by side. The report holds every file of its medium, and so is the plan's
// record of what the medium's script must copy.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "util/textfile.h"

namespace veltrix {

// <the file's whole blocks in bytes, commaized, right-aligned in 16> <path>
void AppendSizeReportLine(std::string& line, int64_t blocks, std::string_view path);
// The path and the size in bytes of a line of a size report; false when the line is none: its
// size not as AppendSizeReportLine writes one (whole blocks, commaized, right-aligned), or past
// what a signed 64-bit count of bytes holds.
bool ReadSizeReportLine(std::string_view line, std::string_view& path, int64_t& bytes);

// Reads a size report from report, open for reading, calling take(path, bytes) for each line in
// turn. False, with the 1-based number of the line, at the first that is none of a report's: one
// longer than any a report holds, one ReadSizeReportLine refuses, one whose size brings the
// report's total past what a signed 64-bit count of bytes holds.
bool ReadSizeReport(TTextFile& report, const std::function<void(std::string_view, int64_t)>& take,
                    size_t& badLine);

}  // namespace veltrix
