// Checks a medium against its source: every file the medium's script copies must be at its
// destination with the source's bytes.
#pragma once

#include <cstdint>
#include <string>

#include "util/medium_record.h"

namespace veltrix {

// What the catalog gives a check, and takes from it.
struct TVerifyRecords {
  // The medium as the catalog holds it, if it does: a file whose source is gone, or is no longer
  // the size and last write recorded, is compared with its recorded digest instead. Its files'
  // sources are not needed: the script names them.
  const TMediumRecord* Held = nullptr;
  // Where given, every file of the medium with its digest, when all of them are equal; its files
  // are left empty otherwise.
  TMediumRecord* Found = nullptr;
};

// Verifies medium (1 to 99) from its script in the current directory; root, when not empty,
// stands for the script's destination (the burned disc, the stick under another name). Writes
// verifyfile.txt and the console's summary; returns the exit code: 0 when every file is equal, 1
// otherwise. A script that is missing, or not one the program wrote, or a root that does not
// exist, is refused with one line and exit code 1.
int32_t VerifyMedium(int32_t medium, const std::string& root, TVerifyRecords& records);

// Verifies the medium held, as the catalog recorded it, below root (its destination when empty):
// each file against its source where that is still the size and last write recorded, against its
// recorded digest otherwise. Writes verifyfile.txt and the summary; returns the exit code.
int32_t VerifyRecordedMedium(const TMediumRecord& held, const std::string& root);

}  // namespace veltrix
