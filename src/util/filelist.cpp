#include "util/filelist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "util/text.h"

namespace veltrix {

namespace {

// Each entry is followed by its name (after its wide fields, where it has them), the next entry
// starting at the entry alignment.
constexpr size_t RoundUp(size_t n) {
  return (n + alignof(TListItem) - 1) / alignof(TListItem) * alignof(TListItem);
}

}  // namespace

TList::~TList() = default;

void TList::NewBlock(size_t atLeast) {
  size_t size = std::max(atLeast, kBlockSize);
  TBlock block(new std::byte[size]);
  blocks_.push_back(std::move(block));
  free_ = blocks_.back().get();
  freeSize_ = size;
}

TListItem& TList::Add(std::string_view pathStart, std::string_view pathEnd, int32_t fileTime,
                      int64_t blocks) {
  // The joined path splits into its directory part and the name; either may span both pieces.
  size_t pathSize = pathStart.size() + pathEnd.size();
  if (pathSize > UINT32_MAX) throw std::length_error("path too long for a list entry");
  size_t endDirSize = DirectoryPart(pathEnd).size();
  size_t dirSize = endDirSize > 0 ? pathStart.size() + endDirSize : DirectoryPart(pathStart).size();
  std::string_view dirStart = pathStart.substr(0, dirSize);
  std::string_view dirEnd = pathEnd.substr(0, dirSize - dirStart.size());
  std::string_view nameStart = pathStart.substr(dirStart.size());
  std::string_view nameEnd = pathEnd.substr(dirEnd.size());
  size_t nameSize = nameStart.size() + nameEnd.size();

  const bool wide = nameSize >= TListItem::kWide || blocks < 0 || blocks > UINT32_MAX;
  const size_t wideSize = wide ? sizeof(TListItem::TWide) : 0;
  size_t need = sizeof(TListItem) + wideSize + RoundUp(nameSize);
  if (need > freeSize_) NewBlock(need);
  std::string_view lastDir;
  if (!dirs_.empty()) lastDir = std::string_view(dirTexts_).substr(dirs_.back().Start);
  if (dirs_.empty() || lastDir.size() != dirSize || !lastDir.starts_with(dirStart) ||
      !lastDir.ends_with(dirEnd)) {
    size_t start = dirTexts_.size();
    dirTexts_ += dirStart;
    dirTexts_ += dirEnd;
    dirs_.push_back({start, dirSize});
  }
  auto* item = new (free_) TListItem;
  if (wide) {
    item->nameLength_ = TListItem::kWide;
    new (item + 1) TListItem::TWide{blocks, nameSize};
  } else {
    item->nameLength_ = static_cast<uint8_t>(nameSize);
    item->blocks_ = static_cast<uint32_t>(blocks);
  }
  auto* text = reinterpret_cast<char*>(item + 1) + wideSize;
  if (!nameStart.empty()) std::memcpy(text, nameStart.data(), nameStart.size());
  if (!nameEnd.empty()) std::memcpy(text + nameStart.size(), nameEnd.data(), nameEnd.size());
  item->FileTime = fileTime;
  item->DirNumber = static_cast<uint32_t>(dirs_.size() - 1);
  items_.push_back(item);
  free_ += need;
  freeSize_ -= need;
  return *item;
}

void TList::ReleaseEntries() {
  std::fill(items_.begin(), items_.end(), nullptr);
  blocks_.clear();
  blocks_.shrink_to_fit();
  dirs_.clear();
  dirs_.shrink_to_fit();
  dirTexts_.clear();
  dirTexts_.shrink_to_fit();
  free_ = nullptr;
  freeSize_ = 0;
}

}  // namespace veltrix
