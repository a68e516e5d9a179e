// The catalog of verified media (VeltrixCatalog.txt, or the file /K names): read whole, found in by
// label or by plan, and added to one medium at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog_text.h"
#include "util/catalogued.h"
#include "util/medium_record.h"

namespace veltrix {

// How long a recording waits for another program that is adding to the same catalog.
inline constexpr int kCatalogWaitSeconds = 60;

// Reads the catalog at path into catalog; false, with nothing read, when there is none. One it
// cannot read, or of a format this version does not know, refuses what was asked with an error
// line (exit code 1) and is left as it is. Each record left out gets a warning on the console.
bool ReadCatalog(const std::string& path, TCatalogText& catalog);

// Refuses with an error line (exit code 1) a catalog at path that could not be added to (a file
// or a directory without the right to write, a directory that is not there): asked before a check,
// so that a check is not made in vain. Creates nothing.
void RefuseUnwritableCatalog(const std::string& path);

// The medium labelled label, or of the plan with this digest; -1 where none is.
int FindMediumByLabel(const TCatalogText& catalog, std::string_view label);
int FindMediumByPlan(const TCatalogText& catalog, const TDigest& plan);

// The label a medium gets where the user gives none: today's date and its number in the catalog
// (2026-12-13 #2).
std::string DefaultLabel(size_t number);
// Now, as a record keeps it: YYYY-MM-DD HH:MM, local.
std::string RecordedNow();

enum class TRecording {
  kRecorded,
  kAlreadyHeld,  // the catalog holds this medium (its plan) already, under the label returned
  kLabelTaken,   // another medium of the catalog has the label given
};

// Adds record (its files all equal) to the catalog at path, as one whole record, while no other
// program adds to it; a record without a label gets DefaultLabel. Returns what was done, with
// record.Label the medium's label in the catalog. A catalog of another format, or one that cannot
// be written, refuses with an error line (exit code 1); a write cut short leaves the records before
// it whole.
TRecording RecordMedium(const std::string& path, TMediumRecord& record);

// Adds to the catalog at path that a check of the medium label found it whole, or not: a medium
// found not whole no longer counts as holding its files, until a check finds it whole again.
void RecordCheck(const std::string& path, const std::string& label, bool whole);

// The catalog's files, by source path, size and last write, but those of media found not whole.
// A file below its medium's source root is taken as below matchRoot(root) instead (each root
// asked once; the root and the answer with their separator), so that one source reached by
// other paths is one.
std::unique_ptr<TCataloguedFiles> CataloguedFilesOf(
    const TCatalogText& catalog,
    const std::function<std::string(const std::string& root)>& matchRoot);

}  // namespace veltrix
