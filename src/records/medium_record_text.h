// A medium's record as a file: the one place that writes it and reads it back. The plan writes it
// beside the medium's scripts (VeltrixMedium.txt, VeltrixMedium2.txt ...) and the medium carries
// the same text at its root as VeltrixMedium.txt.
//
//   VeltrixMedium 1
//   I <id> <number> <media> <label> <planned> <source root> <destination>
//   F <bytes> <last write, UTC 100 ns> <last write, packed local> <digest | -> <path> <source>
//   ...
//   E <files> <digest of every byte before this line>
//
// Fields as the catalog's: separated by a tab, text fields escaped (tab_fields.h), UTF-8, LF line
// ends (CR LF read alike). <path> is the copy's below the destination, names separated by '\';
// <source> the source's full path as the script names it. A record whose E line is missing or does
// not match is damaged: cut short, or changed since it was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/medium_record.h"
#include "util/digest.h"

namespace veltrix {

inline constexpr std::string_view kMediumRecordHeader = "VeltrixMedium 1\n";
// Its name at a medium's root, and in the run directory for medium 1 (MediumFileName the others').
inline constexpr const char* kMediumRecordName = "VeltrixMedium.txt";

// Writes a record piece by piece, so that a medium of a million files is never held whole: each
// call returns the text to append, in order.
class TMediumRecordWriter {
 public:
  std::string Begin(const TMediumRecord& medium);  // the header and the I line; Files unused
  std::string File(const TFileRecord& file);
  // The same appended to out (a file's own buffer, which need not hold only this record), of a
  // file whose texts are given as views; digest null where it is not known.
  void AppendFile(std::string& out, std::string_view relative, std::string_view source,
                  int64_t bytes, int64_t writeTime, int32_t time, const TDigest* digest);
  std::string End();

 private:
  std::string Added(std::string text);
  TDigestStream digest_;
  int64_t files_ = 0;
};

// The bytes File writes for a file of bytes, writeTime and time without a digest, whose path
// and source take relative and source bytes once escaped (EscapedSize): what a plan counts of the
// record on the medium for each file, before any line is written.
size_t PlannedFileLineBytes(int64_t bytes, int64_t writeTime, int32_t time, size_t relative,
                            size_t source);
// The most bytes End writes, whatever the files.
size_t MostEndLineBytes();

// The whole text of record.
std::string MediumRecordText(const TMediumRecord& record);

enum class TMediumRecordRead { kRead, kOtherFormat, kDamaged };

// What a reading keeps of the files' lines: each file (kKept), or nothing (kCounted), every line
// read and found sound all the same, for a reader that needs to know who the medium is and whether
// its record is whole.
enum class TRecordFiles { kKept, kCounted };

// Reads text into record. kOtherFormat where it does not begin as a record does; kDamaged, with
// why (the line and what is wrong with it), where it is cut short, changed since it was written,
// or holds a line the writer never writes.
TMediumRecordRead ParseMediumRecord(std::string_view text, TMediumRecord& record, std::string& why,
                                    TRecordFiles files = TRecordFiles::kKept);

// Whether a file that begins with head may be a record: false where ParseMediumRecord would find
// it another format whatever follows.
bool MayBeMediumRecord(std::string_view head);

// The label a plan gives medium number where the user gives none: the time of the plan (planned,
// YYYY-MM-DD HH:MM) and the number, "2026-12-13 21:40 #2".
std::string DefaultMediumLabel(std::string_view planned, int32_t number);

// A new medium's id: 32 hexadecimal digits, from the system's random source and the clock.
std::string NewMediumId();

}  // namespace veltrix
