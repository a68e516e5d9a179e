// What the command line asks of the catalog: a check that records the medium (/V), a look-up
// (/W), and the files an incremental run (/I) leaves out.
#pragma once

#include <cstdint>
#include <string>

#include "catalog/catalog.h"
#include "verify/verify_io.h"

namespace veltrix {

// What a check is handed on this system: the platform in use, the console, and the run's log.
TVerifyIo VerifyIoOfPlatform();
// What the catalog is read and written on: the platform in use, and the console.
TCatalogIo CatalogIoOfPlatform();

// The check of medium m below root (its destination when empty), and its record in the catalog
// when every file is equal; returns the exit code. A label names one medium: /L naming one the
// catalog holds checks that medium as recorded, from the catalog alone, where the directory holds
// no plan of medium m; where it holds another medium's, /L is refused. A check of a medium the
// catalog holds tells it what that copy (root, on its volume) was found to be. Where the directory
// holds no script of medium m and a root is given, the medium is checked by the record it carries
// at its root, with nothing else (and the catalog's digests where /K names one); numbered: the
// medium's number was typed (/V2), and a root holding another is refused.
int32_t VerifyAndRecord(int32_t medium, bool numbered, const std::string& root);

// /W<text>: the catalog's files whose path holds text; returns the exit code.
int32_t LookUpFromCommandLine();

// The catalog /K names, as a full path; VeltrixCatalog.txt in the current directory without it.
std::string CatalogPath();

// Refuses, in one line, a label (/L) that is no label: one that is blank or holds a control
// character. A label is what the user writes on a disc: one line of text.
void RefuseUnwritableLabel(const std::string& label);

// /I: the catalog's files, which the scan leaves out (RunState.Catalogued).
void ReadCatalogForIncrementalRun();
// /I, once the scan has ended: how many of the catalog's files below the source it no longer
// found, among the closing notes, and the first of them in the log.
void ReportGoneFiles();

}  // namespace veltrix
