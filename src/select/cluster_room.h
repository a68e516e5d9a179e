// The room a volume's allocation takes beside its files' bytes: a stick's FAT or exFAT stores each
// file in whole clusters, and each directory in clusters of its own, which its entries fill (a long
// name takes several). A medium planned in clusters holds, counted in 2048-byte blocks, its files'
// clusters, its directories' clusters and a cluster for the entry the destination adds to the
// directory that holds it; a file takes the blocks those grow by beside its own.
//
// Each directory entry is counted at the larger of FAT's (one 8.3 entry and one for each 13
// characters of a long name, and a directory's "." and "..") and exFAT's (two entries and one for
// each 15 characters), where the file system is not known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "select/planner.h"
#include "util/filelist.h"

namespace veltrix {

struct TClusterModel {
  int64_t ClusterBytes = 0;
  // FAT12, 16 or 32: no file of 4 GiB or more fits, whatever the room.
  bool Fat = false;
  // Directories above the destination that the script makes too.
  int32_t DirectoriesAbove = 0;
  // The files and directories the volume has entries (inodes) left for, none at 0; -1 where it
  // tells none.
  int64_t FreeEntries = -1;
};

class TClusterRoom : public TRecordRoom {
 public:
  // rootFile: a file every medium holds in the destination beside the plan's (its record), or
  // empty.
  TClusterRoom(const TList& list, const TClusterModel& model, std::string rootFile = {});

  void BeginMedium() override;
  int64_t BlocksWith(size_t entry) override;
  int64_t BlocksAlone(size_t entry) override;
  // A file FAT cannot hold, for its size.
  TCannotCopy WhyNever(size_t entry) override;
  // A file the volume has no entry (inode) left for, with the directories it makes: another medium
  // may have them, as room.
  TCannotCopy WhyNot(size_t entry) override;
  void Take(size_t entry) override;

 private:
  // A directory below the destination: its parent's index, and the bytes of its own entry there.
  struct TDir {
    uint32_t Parent = 0;
    int64_t EntryBytes = 0;
  };
  uint32_t DirOf(const TListItem& item);
  // The clusters entry adds to the medium as it stands (kAsk), the same applied (kTake), or the
  // clusters it adds to a medium that holds nothing else (kAlone); with the directories it makes.
  enum class TGrow { kAsk, kTake, kAlone };
  int64_t Grow(size_t entry, TGrow how, int64_t* madeDirs = nullptr);
  int64_t FixedClusters() const;
  int64_t RootEntryBytes() const;
  int64_t DirClusters(int64_t entryBytes) const;
  int64_t BlocksOfClusters(int64_t clusters) const;

  const TList& list_;
  TClusterModel model_;
  std::string rootFile_;
  // Every directory of the run by its place below the drive, letter case folded: 0 the destination.
  std::vector<TDir> dirs_;
  std::unordered_map<std::string, uint32_t> byPath_;
  std::vector<uint32_t> byDirNumber_;
  // The medium's: each directory's entries' bytes, and the medium that made it (from 1).
  std::vector<int64_t> entryBytes_;
  std::vector<uint32_t> madeIn_;
  uint32_t medium_ = 0;
  int64_t clusters_ = 0;    // the medium's, taken
  int64_t fileBlocks_ = 0;  // its files' own blocks
  int64_t entries_ = 0;     // its files and the directories it makes
};

}  // namespace veltrix
