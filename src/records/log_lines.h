// The lines of logfile.txt that a check of a medium reads back, beside what writes them: the
// scan's first header, which names the source, and the summary's lines of each medium's totals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

// How the log's line for a file the script cannot copy begins, the file's path and the reason
// following: the selection writes it, /V counts it.
inline constexpr std::string_view kCannotCopyLineStart = "Script cannot copy file \"";

// Level: <level>  {<basePath>} {<subDir>}
std::string LevelLine(int32_t level, std::string_view basePath, std::string_view subDir);
// The source of a log whose first line is the scan's first header; false for any other line.
bool ReadSourceOfLog(std::string_view firstLine, std::string& source);

// Total Blocks: <blocks>   Total Kbytes: <K>K  Available Kbytes: <available>K
std::string TotalsText(int64_t blocks, const std::string& availableKbytes);
// The run's line: Alloc:<count>   max: <max>  <totals of the first medium>
std::string RunTotalsLine(int32_t dirRecCount, int32_t dirRecMax, int64_t blocks,
                          const std::string& availableKbytes);
// A further medium's line: Medium <m>: Files: <files>  <totals>
std::string MediumTotalsLine(int32_t medium, int64_t files, int64_t blocks,
                             const std::string& availableKbytes);
enum class TTotalsLine {
  kOther,      // no totals line
  kRead,       // medium, files and blocks read
  kOutOfRange  // a totals line whose number no run writes: a medium below 2 or past INT32_MAX on
               // a further medium's line, a count below zero or past INT64_MAX
};
// The medium, its files (-1 where the line does not say: the first medium's) and its blocks of a
// totals line.
TTotalsLine ReadTotalsLine(std::string_view line, int32_t& medium, int64_t& files, int64_t& blocks);

}  // namespace veltrix
