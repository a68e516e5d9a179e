// Which medium a root holds: the record the medium carries at its root (VeltrixMedium.txt), the
// plan's own record of the medium in the run's directory, and the record a whole check leaves on
// a root that can be written (a staging folder about to be burned, a stick), which is how a copy
// the .cmd made comes to carry it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

#include "records/medium_record.h"
#include "records/medium_record_text.h"
#include "verify/verify_io.h"

namespace veltrix {

enum class TRootRecordState {
  kNone,         // no file of the record's name at the root
  kRead,         // a whole record, in Record
  kDamaged,      // a record cut short or changed since it was written: Why says where
  kOtherFormat,  // a file of the name that is no record (the user's own)
  kUnreadable,   // there, and not read: Why says why
};

struct TRootRecord {
  TRootRecordState State = TRootRecordState::kNone;
  TMediumRecord Record;  // its files where they were kept
  // Where its files were only counted: the record's text as read, which is compared with what a
  // record written in its place would hold before it is read any further.
  std::string Text;
  bool FilesKept = true;
  std::string Why;
  std::string Root;  // the root it was read from
  // The record's own place, for lines: root, a separator, its name.
  std::string Path;
  // Where the root is a disc's image or drive, read unmounted: its tree, which the medium's files
  // are read from too, and which no record is written to.
  std::shared_ptr<DiscTree> Disc;
};

// What root (a full path, an existing directory) holds under kMediumRecordName, read as a copy is
// read, on files: nothing below root is followed, and only a regular file is opened.
// Where disc is given, root is its image or drive and the record is read from its tree. With
// kCounted, the record's files are not kept: its Text is.
TRootRecord ReadRootRecord(FileSystem& files, const std::string& root,
                           std::shared_ptr<DiscTree> disc = nullptr,
                           TRecordFiles kept = TRecordFiles::kKept);

// Medium m as its plan's record in the current directory names it (VeltrixMedium.txt,
// VeltrixMedium2.txt ...): its id, number, count of media, label and when it was planned, its
// files left out. Nothing where the directory holds no such record (a plan made before media had
// ids). A record there that is damaged, of another format, or of another number refuses the check
// in one line: a plan whose record cannot be trusted names no medium.
std::optional<TMediumRecord> ExpectedMedium(int32_t medium, const TVerifyIo& io);

// The same record, read once, with its files: what a check of medium checks the script against.
std::optional<TMediumRecord> ReadPlannedMedium(int32_t medium, const TVerifyIo& io);

// How a line names a medium by its record: medium 2, "Photos", of the run of 2026-12-13 14:43.
std::string MediumName(const TMediumRecord& record);

// Whether found, the record at a root, is the medium expected: the same id where both have one; the
// same number otherwise (a plan made before media had ids).
bool IsSameMedium(const TMediumRecord& found, const std::optional<TMediumRecord>& expected,
                  int32_t medium);

// Leaves record (every file with its digest, all found equal below the root) at the root onRoot
// was read from, where onRoot allows it: where no record is, or one damaged, or this medium's own
// without every digest; never over a file that is not a record, nor over another medium's. Written
// whole under another name first and then renamed to its own, so that no reader ever meets half a
// record. A root that cannot be written (a disc) gets one line saying so, and the check's verdict
// stands.
void LeaveRecordAtRoot(const TRootRecord& onRoot, const TMediumRecord& record, const TVerifyIo& io);

}  // namespace veltrix
