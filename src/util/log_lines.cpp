#include "util/log_lines.h"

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

// The decimal number at text's start, and the rest after it; false when there is none.
bool ReadNumber(std::string_view& text, int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<size_t>(end - text.data()));
  return true;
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

bool ReadTotalsLine(std::string_view line, int32_t& medium, int64_t& files, int64_t& blocks) {
  int64_t number = 0;
  if (line.starts_with(kAlloc)) {
    medium = 1;
    files = -1;
  } else if (line.starts_with(kMedium)) {
    line.remove_prefix(kMedium.size());
    if (!ReadNumber(line, number) || number < 2 || !line.starts_with(kFiles)) return false;
    medium = static_cast<int32_t>(number);
    line.remove_prefix(kFiles.size());
    if (!ReadNumber(line, files)) return false;
  } else {
    return false;
  }
  size_t at = line.find(kTotalBlocks);
  if (at == std::string_view::npos) return false;
  line.remove_prefix(at + kTotalBlocks.size());
  return ReadNumber(line, blocks) && line.starts_with("   Total Kbytes: ");
}

}  // namespace veltrix
