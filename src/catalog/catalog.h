// The catalog of verified media (VeltrixCatalog.txt, or the file /K names): read whole, found in by
// label or by plan, and added to one medium at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "catalog/catalog_text.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "records/catalogued.h"
#include "records/medium_record.h"
#include "util/textfile.h"

namespace veltrix {

// How long a recording waits for another program that is adding to the same catalog.
inline constexpr int kCatalogWaitSeconds = 60;

// What the catalog is read and written on, and told of.
struct TCatalogIo {
  FileSystem& Files;
  Clock& Now;          // the dates of what a record adds
  TTextFile& Console;  // its warnings, its refusals, and what became of a medium
};

// Reads the catalog at path into catalog; false, with nothing read, when there is none. One it
// cannot read, or of a format this version does not know, refuses what was asked with an error
// line (exit code 1) and is left as it is. Each record left out gets a warning on the console.
bool ReadCatalog(const TCatalogIo& io, const std::string& path, TCatalogText& catalog);

// Refuses with an error line (exit code 1) a catalog at path that could not be added to (a file
// or a directory without the right to write, a directory that is not there): asked before a check,
// so that a check is not made in vain. Creates nothing.
void RefuseUnwritableCatalog(const TCatalogIo& io, const std::string& path);

// The medium labelled label, of the plan with this digest, or of this id; -1 where none is.
int FindMediumByLabel(const TCatalogText& catalog, std::string_view label);
int FindMediumByPlan(const TCatalogText& catalog, const TDigest& plan);
int FindMediumById(const TCatalogText& catalog, std::string_view id);
// The medium key names (KeyOf): by its id, or where it has none, by its plan; -1 where none is.
int FindMedium(const TCatalogText& catalog, const TMediumKey& key);

// The label a medium gets where the user gives none: today's date and its number in the catalog
// (2026-12-13 #2).
std::string DefaultLabel(Clock& now, size_t number);
// Now, as a record keeps it: YYYY-MM-DD HH:MM, local.
std::string RecordedNow(Clock& now);

enum class TRecording {
  kRecorded,
  kAlreadyHeld,  // the catalog holds this medium (its id, or plan) already, under the label
                 // returned
  kLabelTaken,   // another medium of the catalog has the label given
};

// Adds record (its files all equal) to the catalog at path, as one whole record, while no other
// program adds to it; a record without a label gets DefaultLabel. Returns what was done, with
// record.Label the medium's label in the catalog. A catalog of another format, or one that cannot
// be written, refuses with an error line (exit code 1); a write cut short leaves the records before
// it whole.
TRecording RecordMedium(const TCatalogIo& io, const std::string& path, TMediumRecord& record);

// Where the copy below root (a full path, in the program's form) lies: root's one path (links
// followed, names as the file system spells them, no separator at its end), and what its volume
// calls itself where the system tells it.
TCopyPlace CopyPlaceOf(FileSystem& files, const std::string& root);

// Adds to the catalog at path, while no other program adds to it, what a check of the copy of
// medium at where found (whole: every file equal), where that changes what the catalog knows, and
// says on the console what became of the medium: a copy found damaged makes it not whole (it no
// longer holds its files for /I), and only a check of that same copy that finds it whole clears
// that. A medium the catalog does not hold is left alone. A catalog that cannot be written refuses
// with an error line (exit code 1). With read, the catalog as read before the check: where that
// already knows what the check found, the catalog is not opened again (a large one is read once).
void RecordCheck(const TCatalogIo& io, const std::string& path, const TMediumKey& medium,
                 const TCopyPlace& where, bool whole, const TCatalogText* read = nullptr);

// The damaged copies of medium, for the console: "the copy at F:\ (volume 1234-ABCD) was found
// damaged on 2026-12-13 22:10", several separated by "; ".
std::string DamageText(const TCatalogMedium& medium);

// The catalog's files, by source path, size and last write, but those of media not whole (a copy
// of which was found damaged, and not whole since).
// A file below its medium's source root is taken as below matchRoot(root) instead (each root
// asked once; the root and the answer with their separator), so that one source reached by
// other paths is one.
std::unique_ptr<TCataloguedFiles> CataloguedFilesOf(
    const TCatalogText& catalog,
    const std::function<std::string(const std::string& root)>& matchRoot);

}  // namespace veltrix
