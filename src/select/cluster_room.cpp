#include "select/cluster_room.h"

#include <algorithm>
#include <utility>

#include "platform/case_fold.h"
#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr int64_t kEntryBytes = 32;
constexpr int64_t kFatDotEntries = 2 * kEntryBytes;  // a FAT directory's "." and ".."
constexpr int64_t kFatLargest = (int64_t{4} << 30) - 1;

int64_t CeilDiv(int64_t a, int64_t b) {
  return a / b + (a % b != 0 ? 1 : 0);
}

// The bytes of a name's entries in its directory, at the larger of FAT's and exFAT's.
int64_t EntryBytesOf(std::string_view name) {
  const auto units = static_cast<int64_t>(Utf16Length(name));
  const int64_t fat = 1 + CeilDiv(units, 13);
  const int64_t exfat = 2 + CeilDiv(units, 15);
  return std::max(fat, exfat) * kEntryBytes;
}

}  // namespace

TClusterRoom::TClusterRoom(const TList& list, const TClusterModel& model, std::string rootFile)
    : list_(list),
      model_(model),
      rootFile_(std::move(rootFile)),
      byDirNumber_(list.DirCount(), UINT32_MAX) {
  dirs_.push_back({});  // the destination
  byPath_.emplace("", 0);
}

uint32_t TClusterRoom::DirOf(const TListItem& item) {
  uint32_t& known = byDirNumber_[item.DirNumber];
  if (known != UINT32_MAX) return known;
  std::string_view dir = list_.DirectoryOf(item);
  dir.remove_prefix(std::min(SourcePrefixLength(dir), dir.size()));
  if (!dir.empty() && dir.back() == '\\') dir.remove_suffix(1);
  // Each directory from the top, added where the run has not seen it.
  uint32_t parent = 0;
  std::string place;
  for (size_t begin = 0; begin < dir.size();) {
    const size_t end = std::min(dir.find('\\', begin), dir.size());
    const std::string_view name = dir.substr(begin, end - begin);
    if (!place.empty()) place += '\\';
    AppendCaseFolded(place, name);
    auto [found, added] = byPath_.try_emplace(place, static_cast<uint32_t>(dirs_.size()));
    if (added) dirs_.push_back({parent, EntryBytesOf(name)});
    parent = found->second;
    begin = end + 1;
  }
  known = parent;
  return known;
}

int64_t TClusterRoom::DirClusters(int64_t entryBytes) const {
  return std::max<int64_t>(1, CeilDiv(kFatDotEntries + entryBytes, model_.ClusterBytes));
}

int64_t TClusterRoom::RootEntryBytes() const {
  return rootFile_.empty() ? 0 : EntryBytesOf(rootFile_);
}

int64_t TClusterRoom::FixedClusters() const {
  // The destination's directory with the entry of the file every medium holds there, those above
  // it the script makes, and the cluster the highest of them may add to the directory that holds
  // it. That file's own clusters are its room's (TCarriedRecord).
  return DirClusters(RootEntryBytes()) + model_.DirectoriesAbove + 1;
}

int64_t TClusterRoom::BlocksOfClusters(int64_t clusters) const {
  return CeilDiv(CheckedMul(clusters, model_.ClusterBytes), int64_t{2048});
}

void TClusterRoom::BeginMedium() {
  ++medium_;
  entryBytes_.assign(dirs_.size(), 0);
  madeIn_.assign(dirs_.size(), 0);
  madeIn_[0] = medium_;
  entryBytes_[0] = RootEntryBytes();
  clusters_ = FixedClusters();
  fileBlocks_ = 0;
  entries_ = 1 + model_.DirectoriesAbove + (rootFile_.empty() ? 0 : 1);
}

int64_t TClusterRoom::Grow(size_t entry, TGrow how, int64_t* madeDirs) {
  const TListItem& item = *list_[entry];
  uint32_t dir = DirOf(item);
  if (entryBytes_.size() < dirs_.size()) {
    entryBytes_.resize(dirs_.size(), 0);
    madeIn_.resize(dirs_.size(), 0);
  }
  const bool alone = how == TGrow::kAlone;
  int64_t grown = CeilDiv(item.Blocks() * 2048, model_.ClusterBytes);
  int64_t added = EntryBytesOf(item.Name());
  // Up from the file's directory, through those the medium makes for it, to one it holds.
  for (;;) {
    const bool made = alone ? dir == 0 : madeIn_[dir] == medium_;
    const int64_t held = !made ? 0 : alone ? RootEntryBytes() : entryBytes_[dir];
    const int64_t before = made ? DirClusters(held) : 0;
    const int64_t bytes = held + added;
    grown += DirClusters(bytes) - before;
    if (how == TGrow::kTake) {
      entryBytes_[dir] = bytes;
      madeIn_[dir] = medium_;
    }
    if (made) break;
    if (madeDirs != nullptr) ++*madeDirs;
    added = dirs_[dir].EntryBytes;
    dir = dirs_[dir].Parent;
  }
  return grown;
}

TCannotCopy TClusterRoom::WhyNever(size_t entry) {
  return model_.Fat && list_[entry]->Blocks() * 2048 > kFatLargest ? TCannotCopy::kTooLargeForFat
                                                                   : TCannotCopy::kNone;
}

TCannotCopy TClusterRoom::WhyNot(size_t entry) {
  if (model_.FreeEntries < 0) return TCannotCopy::kNone;
  int64_t made = 0;
  Grow(entry, TGrow::kAsk, &made);
  return entries_ + 1 + made > model_.FreeEntries ? TCannotCopy::kNoEntryLeft : TCannotCopy::kNone;
}

int64_t TClusterRoom::BlocksWith(size_t entry) {
  const int64_t total = BlocksOfClusters(clusters_ + Grow(entry, TGrow::kAsk));
  // With clusters smaller than a block, a file's own blocks count it at its largest.
  return std::max<int64_t>(0, total - fileBlocks_ - list_[entry]->Blocks());
}

int64_t TClusterRoom::BlocksAlone(size_t entry) {
  const int64_t clusters = FixedClusters() + Grow(entry, TGrow::kAlone);
  return std::max<int64_t>(0, BlocksOfClusters(clusters) - list_[entry]->Blocks());
}

void TClusterRoom::Take(size_t entry) {
  int64_t made = 0;
  clusters_ += Grow(entry, TGrow::kTake, &made);
  entries_ += 1 + made;
  fileBlocks_ += list_[entry]->Blocks();
}

}  // namespace veltrix
