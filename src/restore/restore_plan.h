// Which medium each file comes back from, and the order the media are inserted in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "restore/restore_input.h"

namespace veltrix {

struct TRestoreOptions {
  // Only files whose source path holds Text (all where empty), letter case ignored where
  // FoldCase, as /W looks.
  std::string Text;
  bool FoldCase = true;
  // Only versions whose last write is on or before this day, packed as a DOS date (the high
  // half of a packed date-time); 0: any version.
  uint32_t OnOrBefore = 0;
};

// The packed DOS date of text, a day typed yyyy-mm-dd from 1980 on; false for any other text.
bool ParseRestoreDay(std::string_view text, uint32_t& day);

struct TRestoreMediumPlan {
  uint32_t Medium = 0;        // index into TRestoreInput::Media
  std::vector<size_t> Files;  // indexes into TRestoreInput::Files, by their relative path
  int64_t Blocks = 0;         // the files' size in 2048-byte blocks
  size_t NotWholeFiles = 0;   // files taken from it as it is found not whole
  // The files its .cmd cannot copy (its .sh can), each with why: filled once the .cmd is written.
  std::vector<std::pair<size_t, std::string_view>> CmdCannot;
};

struct TRestorePlan {
  std::vector<TRestoreMediumPlan> Media;  // in the order to insert them
  size_t Files = 0;
  size_t NotWholeFiles = 0;
  // Files of two sources that go to one place below the target (C:\DATA\a and D:\DATA\a, or
  // names apart only in letter case where it is ignored): each with the file planned before it
  // there, whose copy the later script replaces.
  std::vector<std::pair<size_t, size_t>> SamePlace;
};

// Which versions options take: those whose source path holds the text (a medium's root, kept
// upper-cased, holding it where letter case counts takes all its files), last written on or
// before the day. Asked while the catalog is read, so that a restore of a few files does not copy
// the paths of all. It keeps media and options, which outlive it.
class TRestoreFilter {
 public:
  TRestoreFilter(const std::vector<TRestoreMedium>& media, const TRestoreOptions& options);
  // Whether a version of medium, packed local time, at source, is taken.
  bool Takes(uint32_t medium, int32_t time, std::string_view source);

 private:
  const std::vector<TRestoreMedium>& media_;
  const TRestoreOptions& options_;
  std::string wanted_;
  std::vector<bool> inRoot_;  // by medium: its root holds the text
  std::string folded_;
};

// The newest version (by last write) of every file options take, each from one medium: one found
// whole where any holds that version, the last recorded of those; otherwise the last recorded
// medium found not whole that holds it, counted as such. Media are inserted those that restore
// the most files first (ties: in the order recorded), so that the bulk of the tree is back after
// the first; each file comes from one medium only, so the order never changes what is restored.
TRestorePlan PlanRestore(const TRestoreInput& input, const TRestoreOptions& options);
// The same, of an input that holds only versions options take (TRestoreFilter): foldCase as
// options'.
TRestorePlan PlanRestoreOfTaken(const TRestoreInput& input, bool foldCase);

}  // namespace veltrix
