#include "util/size_report.h"

#include <cstdint>

#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr size_t kSizeWidth = 16;
constexpr int64_t kBlockBytes = 2048;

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
  bytes = 0;
  for (char c : line.substr(at, end - at)) {
    if (c == ',') continue;
    if (bytes > (INT64_MAX - 9) / 10) return false;
    bytes = bytes * 10 + (c - '0');
  }
  path = line.substr(end + 1);
  return true;
}

}  // namespace veltrix
