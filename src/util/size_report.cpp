#include "util/size_report.h"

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

bool ReadSizeReportLine(std::string_view line, std::string_view& path) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  size_t end = line.find_first_not_of("0123456789,", at);
  if (end == at || end == std::string_view::npos || line[end] != ' ' || end + 1 == line.size()) {
    return false;
  }
  path = line.substr(end + 1);
  return true;
}

}  // namespace veltrix
