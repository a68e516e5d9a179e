/*
 * Writes the log's level headers and totals lines and reads back the two kinds a check needs.
 * ReadSourceOfLog takes apart the header that LevelLine(0, source, "") writes. RunTotalsLine and
 * MediumTotalsLine both end in TotalsText, so ReadTotalsLine finds "Total Blocks: " in either kind
 * of line. ReadNumber reads each number, and keeps "no number here" apart from "a number no run
 * writes". As a result, a line that is laid out right but holds such a number comes back as out of
 * range rather than as another kind of line.
 */
#include "records/log_lines.h"

#include <charconv>

#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr std::string_view kLevelZero = "Level: 0  {";
constexpr std::string_view kAlloc = "Alloc:";
constexpr std::string_view kMedium = "Medium ";
constexpr std::string_view kFiles = ": Files: ";
constexpr std::string_view kTotalBlocks = "Total Blocks: ";

enum class TNumber { kNone, kRead, kOutOfRange };

// The decimal number at text's start, and the rest after it: none where no digit stands there,
// out of range where it has a minus sign or is past INT64_MAX.
TNumber ReadNumber(std::string_view& text, int64_t& value) {
  // A leading minus is taken in with the digits, so that "-5" counts as a number, only an
  // out-of-range one.
  const size_t sign = text.starts_with('-') ? 1 : 0;
  const size_t digits = text.find_first_not_of("0123456789", sign);
  const size_t end = digits == std::string_view::npos ? text.size() : digits;
  // With no digit, as in "x" or a lone "-", text is left as it was.
  if (end == sign) return TNumber::kNone;
  const std::string_view number = text.substr(sign, end - sign);
  // Text moves past the digits even when they are out of range, so the caller can still check the
  // rest of the line's layout.
  text.remove_prefix(end);
  auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return sign == 0 && error == std::errc() ? TNumber::kRead : TNumber::kOutOfRange;
}

}  // namespace

std::string LevelLine(int32_t level, std::string_view basePath, std::string_view subDir) {
  std::string line = "Level: " + std::to_string(level) + "  {";
  line += basePath;
  line += "} {";
  line += subDir;
  line += '}';
  return line;
}

bool ReadSourceOfLog(std::string_view firstLine, std::string& source) {
  // The prefix ends in '{' and the suffix begins with '}', so the two can never overlap and the
  // length below cannot underflow. For example, "Level: 0  {C:\DATA\} {}" gives the source
  // "C:\DATA\".
  if (!firstLine.starts_with(kLevelZero) || !firstLine.ends_with("} {}")) return false;
  source.assign(firstLine.substr(
      kLevelZero.size(), firstLine.size() - kLevelZero.size() - std::string_view("} {}").size()));
  return true;
}

std::string TotalsText(int64_t blocks, const std::string& availableKbytes) {
  return std::string(kTotalBlocks) + std::to_string(blocks) +
         "   Total Kbytes: " + Commaize(CheckedMul<int64_t>(blocks, 2)) +
         "K  Available Kbytes: " + availableKbytes + "K";
}

std::string RunTotalsLine(int32_t dirRecCount, int32_t dirRecMax, int64_t blocks,
                          const std::string& availableKbytes) {
  return std::string(kAlloc) + std::to_string(dirRecCount) +
         "   max: " + std::to_string(dirRecMax) + "  " + TotalsText(blocks, availableKbytes);
}

std::string MediumTotalsLine(int32_t medium, int64_t files, int64_t blocks,
                             const std::string& availableKbytes) {
  return std::string(kMedium) + std::to_string(medium) + std::string(kFiles) +
         std::to_string(files) + "  " + TotalsText(blocks, availableKbytes);
}

TTotalsLine ReadTotalsLine(std::string_view line, int32_t& medium, int64_t& files,
                           int64_t& blocks) {
  bool inRange = true;
  // Whether a number stands at line's start, read into value.
  auto read = [&](int64_t& value) {
    const TNumber got = ReadNumber(line, value);
    inRange = inRange && got != TNumber::kOutOfRange;
    return got != TNumber::kNone;
  };
  // The Alloc line is the first medium's own line, and it does not name its count of files.
  if (line.starts_with(kAlloc)) {
    medium = 1;
    files = -1;
  } else if (line.starts_with(kMedium)) {
    line.remove_prefix(kMedium.size());
    int64_t number = 0;
    if (!read(number) || !line.starts_with(kFiles)) return TTotalsLine::kOther;
    // Medium 1 never has a "Medium" line, so "Medium 1: Files: ..." is out of range, and medium is
    // set to 0.
    inRange = inRange && number >= 2 && number <= INT32_MAX;
    medium = inRange ? static_cast<int32_t>(number) : 0;
    line.remove_prefix(kFiles.size());
    if (!read(files)) return TTotalsLine::kOther;
  } else {
    return TTotalsLine::kOther;
  }
  // A search rather than a prefix test, so the Alloc line's count and max are skipped without
  // being read.
  size_t at = line.find(kTotalBlocks);
  if (at == std::string_view::npos) return TTotalsLine::kOther;
  line.remove_prefix(at + kTotalBlocks.size());
  // The text after the count must follow; a line cut off just after the blocks counts as another
  // kind of line.
  if (!read(blocks) || !line.starts_with("   Total Kbytes: ")) return TTotalsLine::kOther;
  return inRange ? TTotalsLine::kRead : TTotalsLine::kOutOfRange;
}

}  // namespace veltrix
