// The lines of a medium's size report (sizefile.txt, sizefile<m>.txt): what writes them and what
// reads them back, side by side. The report holds every file of its medium, and so is the plan's
// record of what the medium's script must copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

// <the file's whole blocks in bytes, commaized, right-aligned in 16> <path>
void AppendSizeReportLine(std::string& line, int64_t blocks, std::string_view path);
// The path and the size in bytes of a line of a size report; false when the line is none.
bool ReadSizeReportLine(std::string_view line, std::string_view& path, int64_t& bytes);

}  // namespace veltrix
