// What a check of a medium reads of the run's log: the source it scanned, the files it reported as
// ones the script cannot copy, and the totals of each medium it made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veltrix {

struct TRunLogFacts {
  std::string Source;      // empty when the log does not name it
  int64_t CannotCopy = 0;  // "Script cannot copy file" lines
  struct TTotals {
    bool Known = false;
    int64_t Files = -1;  // -1 where the log does not say (the first medium)
    int64_t Blocks = 0;
  };
  std::vector<TTotals> Media;  // by the medium's number; [0] unused
};

// Reads logfile.txt once, from its start; a log that is not there or not the run's tells nothing.
TRunLogFacts ReadRunLog();

}  // namespace veltrix
