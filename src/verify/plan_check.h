// The plan's record of a medium, its size report, and the check of a medium's script against it:
// /V verifies a script only when it copies exactly the files the plan put on its medium, each to
// its place, so that a script cut short or edited is never taken for the medium's whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/medium_record.h"
#include "verify/script_copies.h"
#include "verify/verify_io.h"
#include "winnames/script_syntax.h"

namespace veltrix {

// How many of the plan's files each path's hash (TPlanRecord::KeyOf) stands for: one table of
// open addressing, since a medium of a million files would make a million nodes of a hash map,
// each allocated, freed and copied on its own.
class TPathCounts {
 public:
  // Room for keys keys before any is added.
  void Reserve(size_t keys);
  // One more file of key.
  void Add(uint64_t key);
  // The count of key, null where no file has it.
  uint32_t* Find(uint64_t key);
  const uint32_t* Find(uint64_t key) const;
  bool Contains(uint64_t key) const { return Find(key) != nullptr; }
  // The counts of every key added, summed.
  uint64_t Total() const;

 private:
  struct TSlot {
    uint64_t Key = 0;
    uint32_t Count = 0;
    bool Used = false;
  };
  size_t SlotOf(uint64_t key) const;
  void Grow();

  std::vector<TSlot> slots_;  // a power of two of them, at most half used
  size_t used_ = 0;
};

// The files the plan put on a medium, as its record (VeltrixMedium.txt) or, for a plan made before
// media had records, its size report names them: by a hash of each path in the form of the run's
// text files, which is all the report keeps of a name on every build.
class TPlanRecord {
 public:
  // Reads the plan's files, and spells their names, through io.
  explicit TPlanRecord(const TVerifyIo& io) : io_(&io) {}
  // Reads the size report name; refuses the verification when it is not there or is not one.
  void Read(const std::string& name);
  // Takes the files of record, the plan's record of medium (read whole by ReadPlannedMedium),
  // whose script copies into destPath; refuses the verification, in one line, where it is another
  // plan's. The files are counted, not kept.
  void TakeRecord(const TMediumRecord& record, int32_t medium, const std::string& destPath,
                  const std::string& scriptName);
  const std::string& Name() const { return name_; }
  size_t Files() const { return files_; }
  int64_t Blocks() const { return blocks_; }
  // Whether the plan put the file path (the program's text) on the medium.
  bool Holds(std::string_view path) const;
  // Each path's hash and how many of the plan's files have it.
  const TPathCounts& Counts() const { return counts_; }
  // The hash Counts keys path by.
  static uint64_t KeyOf(std::string_view path);
  // Calls take(path) for each of the plan's files in its order, path as Counts keys it.
  void ForEachPath(const std::function<void(std::string_view)>& take) const;

 private:
  const TVerifyIo* io_;
  std::string name_;
  int32_t recordOf_ = 0;  // the medium whose record the plan wrote, 0 where it wrote none
  size_t files_ = 0;
  int64_t blocks_ = 0;
  TPathCounts counts_;
};

// Refuses the verification, with a line that says what differs, unless the script's commands
// copy exactly the plan's files, each once, into its place below destPath. A command whose source
// is a wildcard stands for the file of the plan its source's directory has; where the directory
// has none it matches (the source is gone), for one the plan holds. What else it matches is no
// file of the plan: the comparison names it.
void CheckScriptAgainstPlan(const std::vector<TScriptCommand>& commands, const TPlanRecord& plan,
                            TScriptExpander& expander, const std::string& scriptName,
                            int32_t medium, const TVerifyIo& io);

}  // namespace veltrix
