// What a check of a medium reads of the run's log: the source it scanned, the files it reported as
// ones the script cannot copy, and the totals of each medium it made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/textfile.h"

namespace veltrix {

struct TRunLogFacts {
  bool Read = false;       // the log was there, and read
  std::string Source;      // empty when the log does not name it
  int64_t CannotCopy = 0;  // "Script cannot copy file" lines
  struct TTotals {
    bool Known = false;
    int64_t Files = -1;  // -1 where the log does not say (the first medium)
    int64_t Blocks = 0;
  };
  std::vector<TTotals> Media;  // by the medium's number, 1 to kMaxMedia; [0] unused
};

// Reads the run's log, name (logfile.txt) on files, once, from its start; a log that is not there
// tells nothing (Read false). One that no run wrote (its first line not the scan's, a line longer
// than any run writes, a medium's totals with a number no run writes) refuses the verification in
// one line.
TRunLogFacts ReadRunLog(FileSystem& files, const std::string& name);

// The same from log, open for reading: false, with why (the line and what is wrong with it), for
// a log no run wrote. facts.Media always has its kMaxMedia + 1 places.
bool ReadRunLogLines(TTextFile& log, TRunLogFacts& facts, std::string& why);

}  // namespace veltrix
