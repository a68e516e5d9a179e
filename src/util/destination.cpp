#include "util/destination.h"

#include "util/text.h"

namespace veltrix {

std::string DestinationDirectory(std::string_view destPath, std::string_view dir) {
  std::string result(destPath);
  if (result.empty() || result.back() != '\\') result += '\\';
  size_t prefix = SourcePrefixLength(dir);
  if (dir.size() > prefix) result.append(dir, prefix);
  if (!result.empty() && result.back() == '\\') result.pop_back();
  return result;
}

}  // namespace veltrix
