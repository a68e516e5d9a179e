// The catalog's text: the one place that writes it and reads it back.
//
//   VeltrixCatalog 1
//   M <label> <recorded> <plan digest> <source root> <relative root> <destination>
//   F <bytes> <last write, UTC 100 ns> <last write, packed local> <digest> <path> [<source>]
//   ...
//   E <files> <digest of the record's lines from its M line to this one>
//   S <label> <when> <whole | not whole> <digest of the line before this field>
//
// An S line, between records, tells what a later check of the labelled medium found: the last one
// holds. A medium found not whole no longer counts as holding its files.
//
// Fields are separated by a tab, lines end with LF, text is UTF-8 whatever the system's code page.
// A catalog a Windows editor saved, with a UTF-8 byte order mark and CR LF line ends, is the same
// catalog: it is read without them, every digest is over the lines as LF ends them, and lines
// added to it end as its own do.
// A text field holds '%', tab, CR and LF as %25, %09, %0D and %0A. A file below both roots has one
// path, what follows the roots (its source is the source root and it, its copy the relative root
// and it, below the destination); any other has its copy's relative path and its source's full
// one. A record is added whole, at the
// end: one cut short (by a failure or a crash while it was written) has no E line, or one whose
// digest does not match, and is left out when the catalog is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/digest.h"
#include "util/medium_record.h"
#include "util/tab_fields.h"

namespace veltrix {

inline constexpr std::string_view kCatalogHeader = "VeltrixCatalog 1\n";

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

struct TCatalogMedium {
  std::string Label;
  std::string Recorded;
  TDigest Plan;
  std::string SourceRoot;  // with its separator
  std::string RelativeRoot;
  std::string Destination;
  size_t First = 0;  // its files in TCatalogText::Files
  size_t End = 0;
  bool NotWhole = false;  // the last check of it found a file not equal
  std::string Checked;    // when that check was, where one was recorded
};

// A catalog as read: the file's text, which the files' texts point into, and its whole records.
struct TCatalogText {
  std::string Text;
  std::vector<TCatalogMedium> Media;
  std::vector<TCatalogFile> Files;
  // What was left out and why, each with its line number.
  std::vector<std::string> Warnings;
  bool EndsInLineEnd = true;  // false: the last write was cut short within a line
  // The file's own line end, its header's: "\r\n" where an editor saved it so.
  std::string_view LineEnd = "\n";
  bool EndsInCarriageReturn = false;  // cut short between the CR and the LF of a line end
  // Where the catalog is none the program wrote, the line and what is wrong with it.
  std::string Damage;
};

enum class TCatalogRead { kRead, kEmpty, kOtherFormat, kDamaged };

// Reads text (the whole file) into catalog; kOtherFormat, with nothing read, for a file whose
// first line is not this version's header. A file cut short within its header is empty. The text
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
// The S line of a check of the medium label at when.
std::string CheckText(const std::string& label, const std::string& when, bool whole);
// What is written at the end of the file catalog was read from to add lines (RecordText,
// CheckText) to it: the rest of a header or of a line end cut short first, every line end as the
// file's own are.
std::string TextToAppend(const TCatalogText& catalog, std::string_view lines);

// A file's source path, and its copy's path below the destination.
std::string SourceOf(const TCatalogText& catalog, const TCatalogFile& file);
void AppendSourceOf(std::string& out, const TCatalogText& catalog, const TCatalogFile& file);
std::string RelativeOf(const TCatalogText& catalog, const TCatalogFile& file);

// Medium m of catalog as a record, each file's texts unescaped; without sources, each file's
// Source left empty (a check by the medium's own script has the sources from it).
TMediumRecord MediumRecordOf(const TCatalogText& catalog, size_t m, bool sources = true);

}  // namespace veltrix
