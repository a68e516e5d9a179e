// The catalog's text: the one place that writes it and reads it back.
//
//   VeltrixCatalog 2
//   M <id> <label> <recorded> <plan digest> <source root> <relative root> <destination>
//   F <bytes> <last write, UTC 100 ns> <last write, packed local> <digest> <path> [<source>]
//   ...
//   E <files> <digest of the record's lines from its M line to this one>
//   S <id> <plan digest> <label> <when> <whole | not whole> <root> <volume> <digest of the line
//     before this field>
//
// A medium is known by its id (32 hexadecimal digits, given it by its plan), or, where its record
// has none (a plan made before media had ids), by its plan digest. An S line, between records,
// tells what a check of one copy of that medium found: the copy is where the check was made, the
// root checked (full) and the id of its volume where the system tells one (empty where not). The
// last S line of a copy holds; a medium holds its files while no copy of it is damaged, one found
// not whole and not found whole since by a check of that same copy.
//
// A header line may stand between records too: the lines after it are of its version. That is how
// a catalog of version 1 grows (a version 2 header line, then the new lines), and how two catalogs
// joined end to end read. Version 1 has an M line without the id and S lines of a label alone,
//   S <label> <when> <whole | not whole> <digest of the line before this field>
// each of the one medium of that label among those recorded since its header line, and of no copy
// in particular: any later check that finds the medium whole clears it.
//
// Fields are separated by a tab, lines end with LF, text is UTF-8 whatever the system's code page.
// A catalog a Windows editor saved, with a UTF-8 byte order mark and CR LF line ends, is the same
// catalog: it is read without them, every digest is over the lines as LF ends them, and lines
// added to it end as its own do.
// A text field holds '%', tab, CR and LF as %25, %09, %0D and %0A. A file below both roots has one
// path, what follows the roots (its source is the source root and it, its copy the relative root
// and it, below the destination); any other has its copy's relative path and its source's full
// one. A record is added whole, at the end: one cut short (by a failure or a crash while it was
// written) has no E line, or one whose digest does not match, and is left out when the catalog is
// read; a line that is no line of a record (an S line, a header line, an M line) ends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/medium_record.h"
#include "records/tab_fields.h"
#include "util/digest.h"

namespace veltrix {

// The header a catalog is written with, and the one of catalogs written before media had ids.
inline constexpr std::string_view kCatalogHeader = "VeltrixCatalog 2\n";
inline constexpr std::string_view kCatalogHeaderOfIdlessMedia = "VeltrixCatalog 1\n";

// One F line, its texts as the file holds them (Unescape gives them).
struct TCatalogFile {
  int64_t Bytes = 0;
  int64_t WriteTime = 0;
  int32_t Time = 0;
  uint32_t Medium = 0;  // its record's index among the catalog's media
  TDigest Digest;
  std::string_view Path;    // below the roots; the copy's relative path where Source is given
  std::string_view Source;  // empty: below the roots
};

// Where a copy of a medium was checked: the root checked, a full path in the program's form, and
// what its volume calls itself (a file system's UUID or serial number, 1234-ABCD), empty where the
// system tells nothing. Both empty: a check recorded before the catalog kept where (version 1).
struct TCopyPlace {
  std::string Root;
  std::string Volume;
  bool operator==(const TCopyPlace&) const = default;
};

// A copy the last check of which found a file not equal.
struct TDamagedCopy {
  TCopyPlace Place;
  std::string Checked;  // when, YYYY-MM-DD HH:MM local
};

struct TCatalogMedium {
  std::string Id;  // empty for a medium recorded from a plan made before media had ids
  std::string Label;
  std::string Recorded;
  TDigest Plan;
  std::string SourceRoot;  // with its separator
  std::string RelativeRoot;
  std::string Destination;
  size_t First = 0;  // its files in TCatalogText::Files
  size_t End = 0;
  // Its copies found damaged and not found whole since by a check of the same copy, the earliest
  // first: while there is one, the medium no longer counts as holding its files.
  std::vector<TDamagedCopy> Damaged;
  bool NotWhole = false;  // Damaged holds a copy
  std::string Checked;    // when the last of them was found damaged
};

// Which medium a check is of: its id, or where it has none, its plan digest; the label only
// names it to the user (and to a version 1 S line).
struct TMediumKey {
  std::string Id;
  TDigest Plan;
  std::string Label;
};
TMediumKey KeyOf(const TCatalogMedium& medium);
TMediumKey KeyOf(const TMediumRecord& record);
// Whether medium is the one key names.
bool IsMedium(const TCatalogMedium& medium, const TMediumKey& key);

// A catalog as read: the file's text, which the files' texts point into, and its whole records.
struct TCatalogText {
  std::string Text;
  std::vector<TCatalogMedium> Media;
  std::vector<TCatalogFile> Files;
  // What was left out and why, each with its line number.
  std::vector<std::string> Warnings;
  bool EndsInLineEnd = true;  // false: the last write was cut short within a line
  // The version of the lines at its end (that of its last header line); 0 where it has no header
  // yet. Lines of another are appended after a header line of their own.
  int Version = 0;
  // The file's own line end, its header's: "\r\n" where an editor saved it so.
  std::string_view LineEnd = "\n";
  bool EndsInCarriageReturn = false;  // cut short between the CR and the LF of a line end
  // Where the catalog is none the program wrote, the line and what is wrong with it.
  std::string Damage;
};

enum class TCatalogRead { kRead, kEmpty, kOtherFormat, kDamaged };

// Reads text (the whole file) into catalog; kOtherFormat, with nothing read, for a file whose
// first line is no header this version reads. A file cut short within its header is empty. The text
// catalog keeps has no byte order mark, and LF line ends only. A record
// whose digest does not match its lines is left out, with a warning: a write cut short, or bytes
// changed since. One whose digest matches was written whole, and holds only lines the program
// writes: where one of its lines is none (a number out of range or below zero, a time no calendar
// has, a NUL byte), the catalog is kDamaged, with Damage saying why, and nothing else is read.
TCatalogRead ParseCatalog(std::string text, TCatalogText& catalog);
// Whether a file that begins with head (its first bytes) may be a catalog: false where
// ParseCatalog would find it another format whatever follows.
bool MayBeCatalog(std::string_view head);

// The record's lines, ready to be appended.
std::string RecordText(const TMediumRecord& record);
// The S line of a check of medium at when, of its copy at where.
std::string CheckText(const TMediumKey& medium, const std::string& when, bool whole,
                      const TCopyPlace& where);
// What is written at the end of the file catalog was read from to add lines (RecordText,
// CheckText) to it: the rest of a header or of a line cut short first, then this version's header
// where the lines at its end are of another, every line end as the file's own are.
std::string TextToAppend(const TCatalogText& catalog, std::string_view lines);

// A file's source path, and its copy's path below the destination.
std::string SourceOf(const TCatalogText& catalog, const TCatalogFile& file);
void AppendSourceOf(std::string& out, const TCatalogText& catalog, const TCatalogFile& file);
std::string RelativeOf(const TCatalogText& catalog, const TCatalogFile& file);
void AppendRelativeOf(std::string& out, const TCatalogText& catalog, const TCatalogFile& file);

// Medium m of catalog as a record, each file's texts unescaped; without sources, each file's
// Source left empty (a check by the medium's own script has the sources from it).
TMediumRecord MediumRecordOf(const TCatalogText& catalog, size_t m, bool sources = true);

}  // namespace veltrix
