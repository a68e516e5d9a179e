#include "select/carried_record.h"

#include <algorithm>
#include <string_view>

#include "records/medium_record_text.h"
#include "records/tab_fields.h"
#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr int64_t kBlock = 2048;

int64_t CeilDiv(int64_t a, int64_t b) {
  return a / b + (a % b != 0 ? 1 : 0);
}

// The most bytes text may take escaped once a file system that ignores letter case spells it
// another way: a character of two or three bytes may stand as one of three (K as the Kelvin
// sign), so each counts as three, one of four bytes as four.
size_t LongestSpelling(std::string_view text) {
  size_t bytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      bytes += EscapedSize(text.substr(i, 1));
    } else if (c >= 0xC0) {
      bytes += c >= 0xF0 ? 4 : 3;
    } else if (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80) {
      bytes += 3;  // a byte that follows no lead: counted as a character of its own
    }
  }
  return bytes;
}

}  // namespace

TCarriedRecord::TCarriedRecord(const TList& list, size_t headBytes, int64_t clusterBytes)
    : list_(list),
      headBytes_(static_cast<int64_t>(headBytes)),
      clusterBytes_(clusterBytes),
      belowBytes_(list.DirCount(), kUnknown),
      sourceBytes_(list.DirCount(), kUnknown) {}

int64_t TCarriedRecord::BlocksOf(int64_t bytes) const {
  if (clusterBytes_ > 0) bytes = CheckedMul(CeilDiv(bytes, clusterBytes_), clusterBytes_);
  return CeilDiv(bytes, kBlock);
}

int64_t TCarriedRecord::LineBytes(size_t entry) {
  const TListItem& item = *list_[entry];
  uint32_t& below = belowBytes_[item.DirNumber];
  uint32_t& source = sourceBytes_[item.DirNumber];
  if (below == kUnknown) {
    const std::string_view dir = list_.DirectoryOf(item);
    std::string_view place = dir.substr(std::min(SourcePrefixLength(dir), dir.size()));
    while (!place.empty() && place.back() == '\\') place.remove_suffix(1);
    below = static_cast<uint32_t>(place.empty() ? 0 : LongestSpelling(place) + 1);
    source = static_cast<uint32_t>(EscapedSize(dir));
  }
  const size_t name = EscapedSize(item.Name());
  return static_cast<int64_t>(PlannedFileLineBytes(item.Bytes(), item.WriteTime, item.FileTime,
                                                   below + name, source + name));
}

void TCarriedRecord::BeginMedium() {
  bytes_ = headBytes_;
}

int64_t TCarriedRecord::BlocksWith(size_t entry) {
  return BlocksOf(CheckedAdd(bytes_, LineBytes(entry)));
}

int64_t TCarriedRecord::BlocksAlone(size_t entry) {
  return BlocksOf(CheckedAdd(headBytes_, LineBytes(entry)));
}

void TCarriedRecord::Take(size_t entry) {
  bytes_ = CheckedAdd(bytes_, LineBytes(entry));
}

}  // namespace veltrix
