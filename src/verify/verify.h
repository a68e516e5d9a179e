// Checks a medium against its source: every file the medium's script copies must be at its
// destination with the source's bytes. Each check reads, writes and asks the system through the
// io it is handed; one it refuses throws EVerifyRefusal (verify/refusal.h), whose line its caller
// writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/medium_record.h"
#include "verify/refusal.h"
#include "verify/root_record.h"
#include "verify/verify_io.h"
#include "winnames/script_syntax.h"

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
  // The plan's own record of the medium (ReadPlannedMedium), where the caller read it; the check
  // reads it where not. The check lets go of its files once it has counted them.
  TMediumRecord* Planned = nullptr;
  // Set by the check: the medium its plan's record names (ExpectedMedium), where the plan wrote
  // one, and what the root checked holds under the record's name.
  std::optional<TMediumRecord> Expected;
  TRootRecord OnRoot;
  // The script's commands, as the check read them: kept here rather than freed when the check
  // returns, so that a caller whose process ends with the check need not free them one by one.
  std::vector<TScriptCommand> Commands;
};

// Verifies medium (1 to 99) from its script in the current directory; root, when not empty,
// stands for the script's destination (the burned disc, the stick under another name). Writes
// verifyfile.txt and the console's summary; returns the exit code: 0 when every file is equal, 1
// otherwise. A script that is missing, or not one the program wrote, or a root that does not
// exist, is refused with one line and exit code 1; so is a root that holds another medium's record
// ("this is medium 2 ..."), and one that holds no record of the medium and not one of its files
// ("none of medium 1's files are here"), which writes no verifyfile.txt. Found's Number, Media and
// Planned are the plan's as the script and the log tell them; its Id and Label are left to the
// caller.
int32_t VerifyMedium(int32_t medium, const std::string& root, TVerifyRecords& records,
                     const TVerifyIo& io);

// Verifies the medium held, as the catalog recorded it, below root (its destination when empty):
// each file against its source where that is still the size and last write recorded, against its
// recorded digest otherwise. Writes verifyfile.txt and the summary; returns the exit code.
int32_t VerifyRecordedMedium(const TMediumRecord& held, const std::string& root,
                             const TVerifyIo& io);

// The record at root, as given on the command line (refused in one line where it is no
// directory): for a check of the medium by its own record.
TRootRecord RecordAtRoot(const std::string& root, const TVerifyIo& io);

// Verifies the medium whose record onRoot read, below its root, with nothing but that record:
// each file against its digest, the record's, or where the record has none the one fromCatalog
// marks as the catalog's (filled in by the caller); a file with neither is not checked, and makes
// the exit code 1. Names the medium on the console, writes verifyfile.txt and the summary; returns
// the exit code.
int32_t VerifyMediumByItsRecord(const TRootRecord& onRoot, const std::vector<bool>& fromCatalog,
                                const TVerifyIo& io);

}  // namespace veltrix
