// What the command line asks of the catalog: a check that records the medium (/V), a look-up
// (/W), and the files an incremental run (/I) leaves out.
#pragma once

#include <cstdint>
#include <string>

namespace veltrix {

// The check of medium m below root (its destination when empty), and its record in the catalog
// when every file is equal; returns the exit code. A label names one medium: /L naming one the
// catalog holds checks that medium as recorded, from the catalog alone, unless the directory's
// plan is that medium's. Where the directory holds no script of medium m and a root is given, the
// medium is checked by the record it carries at its root, with nothing else (and the catalog's
// digests where /K names one); numbered: the medium's number was typed (/V2), and a root holding
// another is refused.
int32_t VerifyAndRecord(int32_t medium, bool numbered, const std::string& root);

// /W<text>: the catalog's files whose path holds text; returns the exit code.
int32_t LookUpFromCommandLine();

// The catalog /K names, as a full path; VeltrixCatalog.txt in the current directory without it.
std::string CatalogPath();

// /I: the catalog's files, which the scan leaves out (RunState.Catalogued).
void ReadCatalogForIncrementalRun();

}  // namespace veltrix
