#include "select/disc_records.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "select/image_names.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr int64_t kSector = 2048;
// The most bytes of one ISO 9660 extent: a larger file has one directory record per extent.
constexpr int64_t kExtentBytes = 0xFFFFF800;
// Both layouts: 16 sectors of system area and the volume descriptors before the trees, and 150
// sectors of padding after the data.
constexpr int64_t kLeadSectors = 20;
constexpr int64_t kPadSectors = 150;
// The graft image's data never starts below sector 33.
constexpr int64_t kLeastGraftRecords = 33 - kLeadSectors;
// The graft image records an MD5 of each file and of the whole session (--md5): each file's Rock
// Ridge entries hold the index of its checksum (an AL entry), the root's continuation area the
// checksums' place, and the tree is followed by its checksum tag and the superblock's; after the
// data come the checksums, 16 bytes each (one more for the session), and the session's tag.
constexpr int64_t kChecksumIndexBytes = 16;
constexpr int64_t kChecksumRootBytes = 43;
constexpr int64_t kChecksumTreeTags = 2;
constexpr int64_t kChecksumBytes = 16;
constexpr int64_t kSessionTags = 1;
// The UDF bridge's own descriptors, whatever the tree.
constexpr int64_t kUdfFixedSectors = 242;
// libisofs 1.5.4 writes a directory's Rock Ridge continuation area wrongly once it passes about
// 3,960 bytes as counted here (36 names of 198 bytes, 72 of 144): a directory takes no long name
// beyond this, below both.
constexpr int64_t kMaxContinuationBytes = 3800;

constexpr uint32_t kNone = UINT32_MAX;

int64_t Even(int64_t x) {
  return x + (x & 1);
}
int64_t CeilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}

// Records of one kind in one directory, which never cross a sector boundary.
struct TRecords {
  int64_t Count = 0;
  int64_t Bytes = 0;
  int64_t Largest = 0;

  void Add(int64_t size, int64_t times = 1) {
    Count += times;
    Bytes += size * times;
    Largest = std::max(Largest, size);
  }
  // At most: a sector holds at least 2048 / Largest of them, and a sector left for the next record
  // holds more than 2048 - Largest bytes (one or two more where every size is even).
  int64_t Sectors(int64_t evenSlack) const {
    if (Count == 0) return 0;
    const int64_t byCount = CeilDiv(Count, kSector / Largest);
    const int64_t byBytes = CeilDiv(Bytes, kSector + evenSlack - Largest);
    return std::max<int64_t>(1, std::min(byCount, byBytes));
  }
};

// A directory of the disc: its records in each tree, those of its entries and its own two.
struct TDir {
  TRecords Iso;        // ISO 9660, with Rock Ridge on the graft image
  TRecords Continued;  // the graft image: Rock Ridge names too long for their records
  TRecords Joliet;
  int64_t UdfIdentifiers = 0;  // the bridge: bytes of its UDF file identifiers
  bool Root = false;
};

// The bytes an entry's name takes: UTF-8 and UTF-16.
struct TNameSize {
  int64_t Bytes;
  int64_t Units;
  bool Latin1;  // every character at most U+00FF
};

TNameSize SizeOf(std::string_view name) {
  bool latin1 = true;
  // Beyond U+00FF, a character's first byte in UTF-8 is 0xC4 or more.
  for (unsigned char c : name) latin1 = latin1 && c < 0xC4;
  return {static_cast<int64_t>(name.size()), static_cast<int64_t>(Utf16Length(name)), latin1};
}

// The counts of a medium the records depend on beside each directory's own.
struct TTotals {
  int64_t DirSectors = 0;
  int64_t IsoPathTable = 10;  // the root's entry
  int64_t JolietPathTable = 10;
  int64_t UdfFiles = 0;
  int64_t GraftFiles = 0;  // the graft image's files, each with its checksum
};

// A directory's '.' and '..'.
void AddOwnRecords(TDiscLayout layout, TDir& dir) {
  if (layout == TDiscLayout::kGraftImage) {
    dir.Iso.Add(dir.Root ? 132 : 96);  // with Rock Ridge's entries, the root's the most
    dir.Iso.Add(96);
    if (dir.Root) dir.Continued.Add(237 + kChecksumRootBytes);  // the root's extension reference
  } else {
    dir.Iso.Add(34, 2);
    dir.UdfIdentifiers += 40;
  }
  dir.Joliet.Add(34, 2);
}

// The records of an entry named name in dir: a file of extents extents, or a directory.
void AddEntry(TDiscLayout layout, TDir& dir, TTotals& totals, std::string_view name, bool directory,
              int64_t extents) {
  const TNameSize size = SizeOf(name);
  if (layout == TDiscLayout::kGraftImage) {
    // The ISO 9660 name at its longest (33 characters for a file, 31 for a directory), then
    // Rock Ridge's entries and the name itself.
    const int64_t iso = Even(33 + (directory ? 31 : 33));
    const int64_t index = directory ? 0 : kChecksumIndexBytes;
    const int64_t record = iso + Even(67 + size.Bytes) + index;
    if (record <= 254) {
      dir.Iso.Add(record, extents);
    } else {
      dir.Iso.Add(254, extents);
      dir.Continued.Add(size.Bytes + iso - 154 + index, extents);
    }
    if (!directory) ++totals.GraftFiles;
    dir.Joliet.Add(34 + 2 * size.Units, extents);
    if (directory) {
      totals.IsoPathTable += 8 + 31 + 1;
      totals.JolietPathTable += 8 + 2 * size.Units;
    }
    return;
  }
  // Level 1 names, Joliet names of 64 units, and a UDF file identifier and file entry.
  const int64_t joliet = std::min<int64_t>(64, size.Units);
  dir.Iso.Add(directory ? 42 : 48, extents);
  dir.Joliet.Add(34 + 2 * joliet, extents);
  dir.UdfIdentifiers += (38 + 1 + joliet * (size.Latin1 ? 1 : 2) + 3) & ~int64_t{3};
  if (directory) {
    totals.IsoPathTable += 8 + 8;
    totals.JolietPathTable += 8 + 2 * joliet;
  } else {
    ++totals.UdfFiles;
  }
}

int64_t SectorsOf(TDiscLayout layout, const TDir& dir) {
  const int64_t sectors = dir.Iso.Sectors(2) + dir.Joliet.Sectors(2);
  if (layout == TDiscLayout::kGraftImage) return sectors + dir.Continued.Sectors(1);
  // The bridge: a directory's UDF identifiers, and its file entry; the root's is fixed.
  return sectors + CeilDiv(dir.UdfIdentifiers, kSector) + (dir.Root ? -1 : 1);
}

// The sectors of every record beyond the fixed ones. Each path table is written twice, in either
// byte order.
int64_t BlocksOf(TDiscLayout layout, const TTotals& totals) {
  if (layout == TDiscLayout::kGraftImage) {
    const int64_t trees = totals.DirSectors + 2 * CeilDiv(totals.IsoPathTable, kSector) +
                          2 * CeilDiv(totals.JolietPathTable, kSector) + kChecksumTreeTags;
    return std::max(kLeastGraftRecords, trees) +
           CeilDiv(kChecksumBytes * (totals.GraftFiles + 1), kSector) + kSessionTags;
  }
  return totals.DirSectors + 2 * (CeilDiv(totals.IsoPathTable, kSector) + 1) +
         2 * (CeilDiv(totals.JolietPathTable, kSector) + 1) + totals.UdfFiles;
}

}  // namespace

int64_t FixedDiscSectors(TDiscLayout layout) {
  return kLeadSectors + kPadSectors + (layout == TDiscLayout::kUdfBridge ? kUdfFixedSectors : 0);
}

// The records of one medium's disc.
struct TDiscRecords::TMedium {
  TMedium(TDiscLayout layout, size_t dirNumbers, std::string_view rootFile)
      : Layout(layout), ByDirNumber(dirNumbers, kNone) {
    TDir& root = Dirs.emplace_back();
    root.Root = true;
    AddOwnRecords(layout, root);
    if (!rootFile.empty()) AddEntry(layout, root, Totals, rootFile, false, 1);
    ByPath.emplace("", 0);
    Totals.DirSectors = SectorsOf(layout, root);
  }

  TDiscLayout Layout;
  std::vector<TDir> Dirs;
  std::unordered_map<std::string, uint32_t> ByPath;  // by its path below the drive, '' between
  std::vector<uint32_t> ByDirNumber;                 // by the list's directory number
  TTotals Totals;
};

// What taking an entry makes of a medium's records: the directory it adds its records to that the
// medium holds, and those it makes below it, as they would be.
struct TDiscRecords::TChange {
  size_t Entry = kNone;
  uint32_t Existing = kNone;
  std::vector<TDir> Dirs;              // the existing one first, then those made
  std::vector<std::string> MadePaths;  // of the directories made, in order
  TTotals Totals;
  int64_t Blocks = 0;
  bool Overflows = false;  // a directory's continuation area would pass what is written right
};

TDiscRecords::TDiscRecords(const TList& list, TDiscLayout layout, std::string rootFile)
    : list_(list),
      layout_(layout),
      rootFile_(std::move(rootFile)),
      last_(std::make_unique<TChange>()) {}

TDiscRecords::~TDiscRecords() = default;

void TDiscRecords::BeginMedium() {
  medium_ = std::make_unique<TMedium>(layout_, list_.DirCount(), rootFile_);
  last_->Entry = kNone;
}

void TDiscRecords::Change(TMedium& medium, size_t entry, TChange& change) const {
  const TListItem& item = *list_[entry];
  change.Entry = entry;
  change.Dirs.clear();
  change.MadePaths.clear();
  // The entry's directory, and those above it the medium does not hold yet, from the highest.
  uint32_t known = medium.ByDirNumber[item.DirNumber];
  if (known == kNone) {
    const std::string_view dir = list_.DirectoryOf(item);
    std::string_view path = dir.size() > 3 ? dir.substr(3, dir.size() - 4) : std::string_view();
    for (;;) {
      auto found = medium.ByPath.find(std::string(path));
      if (found != medium.ByPath.end()) {
        known = found->second;
        break;
      }
      change.MadePaths.emplace_back(path);
      const size_t cut = path.rfind('\\');
      path = path.substr(0, cut == std::string_view::npos ? 0 : cut);
    }
    std::reverse(change.MadePaths.begin(), change.MadePaths.end());
  }
  change.Existing = known;
  change.Totals = medium.Totals;
  change.Dirs.push_back(medium.Dirs[known]);
  for (const std::string& path : change.MadePaths) {
    const size_t cut = path.rfind('\\');
    const std::string_view name =
        cut == std::string::npos ? std::string_view(path) : std::string_view(path).substr(cut + 1);
    AddEntry(layout_, change.Dirs.back(), change.Totals, name, true, 1);
    AddOwnRecords(layout_, change.Dirs.emplace_back());
  }
  const int64_t extents = std::max<int64_t>(1, CeilDiv(item.Blocks() * kSector, kExtentBytes));
  AddEntry(layout_, change.Dirs.back(), change.Totals, item.Name(), false, extents);

  change.Totals.DirSectors -= SectorsOf(layout_, medium.Dirs[known]);
  change.Overflows = false;
  for (const TDir& dir : change.Dirs) {
    change.Totals.DirSectors += SectorsOf(layout_, dir);
    change.Overflows = change.Overflows || dir.Continued.Bytes > kMaxContinuationBytes;
  }
  change.Blocks = BlocksOf(layout_, change.Totals);
}

const TDiscRecords::TChange& TDiscRecords::ChangeOf(size_t entry) {
  if (last_->Entry != entry) Change(*medium_, entry, *last_);
  return *last_;
}

int64_t TDiscRecords::BlocksWith(size_t entry) {
  return ChangeOf(entry).Blocks;
}

int64_t TDiscRecords::BlocksAlone(size_t entry) {
  TMedium empty(layout_, list_.DirCount(), rootFile_);
  TChange change;
  Change(empty, entry, change);
  return change.Blocks;
}

TCannotCopy TDiscRecords::WhyNever(size_t entry) {
  if (layout_ != TDiscLayout::kGraftImage) return TCannotCopy::kNone;
  const TListItem& item = *list_[entry];
  return WhyNotOnGraftImage(list_.DirectoryOf(item), item.Name());
}

TCannotCopy TDiscRecords::WhyNot(size_t entry) {
  if (layout_ != TDiscLayout::kGraftImage) return TCannotCopy::kNone;
  return ChangeOf(entry).Overflows ? TCannotCopy::kImageDirectoryFull : TCannotCopy::kNone;
}

void TDiscRecords::Take(size_t entry) {
  const TChange& change = ChangeOf(entry);
  TMedium& medium = *medium_;
  medium.Dirs[change.Existing] = change.Dirs.front();
  uint32_t last = change.Existing;
  for (size_t k = 0; k < change.MadePaths.size(); ++k) {
    last = static_cast<uint32_t>(medium.Dirs.size());
    medium.Dirs.push_back(change.Dirs[k + 1]);
    medium.ByPath.emplace(change.MadePaths[k], last);
  }
  medium.ByDirNumber[list_[entry]->DirNumber] = last;
  medium.Totals = change.Totals;
  last_->Entry = kNone;
}

}  // namespace veltrix
