#include "records/size_report.h"

#include <cstdint>

#include "util/checked.h"
#include "util/interrupt.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr size_t kSizeWidth = 16;
constexpr int64_t kBlockBytes = 2048;
// Longer than any line a size report holds: a path of 32,767 UTF-16 units takes at most three
// times as many bytes.
constexpr size_t kLongestLine = 128 * 1024;

}  // namespace

void AppendSizeReportLine(std::string& line, int64_t blocks, std::string_view path) {
  std::string bytes;
  AppendCommaized(bytes, CheckedMul<int64_t>(blocks, kBlockBytes));
  AppendRightAligned(line, bytes, kSizeWidth);
  line += ' ';
  line += path;
}

bool ReadSizeReportLine(std::string_view line, std::string_view& path, int64_t& bytes) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  size_t end = line.find_first_not_of("0123456789,", at);
  if (end == at || end == std::string_view::npos || line[end] != ' ' || end + 1 == line.size()) {
    return false;
  }
  const std::string_view size = line.substr(at, end - at);
  bytes = 0;
  for (char c : size) {
    if (c == ',') continue;
    if (bytes > (INT64_MAX - 9) / 10) return false;
    bytes = bytes * 10 + (c - '0');
  }
  // Exactly as written: a count of whole blocks, its commas in place, its blanks up to the width.
  if (bytes % kBlockBytes != 0) return false;
  std::string written;
  AppendRightAligned(written, Commaize(bytes), kSizeWidth);
  if (line.substr(0, end) != written) return false;
  path = line.substr(end + 1);
  return true;
}

bool ReadSizeReport(TTextFile& report, const std::function<void(std::string_view, int64_t)>& take,
                    size_t& badLine) {
  std::string line;
  int64_t total = 0;
  for (size_t number = 1; !report.Eof(); ++number) {
    CheckInterrupt();
    badLine = number;
    std::string_view path;
    int64_t bytes = 0;
    if (!report.ReadLn(line, kLongestLine) || !ReadSizeReportLine(line, path, bytes) ||
        bytes > INT64_MAX - total) {
      return false;
    }
    total += bytes;
    take(path, bytes);
  }
  return true;
}

}  // namespace veltrix
