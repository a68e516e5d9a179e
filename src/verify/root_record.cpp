#include "verify/root_record.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "util/find.h"
#include "util/text.h"
#include "util/whole_file.h"
#include "verify/refusal.h"

namespace veltrix {

namespace {

// What opened holds, as a record: its first bytes first, so that a large file of another kind
// under the record's name is never read whole. With kCounted, the files are not kept, and the
// text is left in keptText.
TRootRecordState ReadOpened(FileSystem& files, TOpenedForCheck& opened, TMediumRecord& record,
                            std::string& why, TRecordFiles kept = TRecordFiles::kKept,
                            std::string* keptText = nullptr) {
  switch (opened.Outcome) {
    case TCheckOpen::kOpened:
      break;
    case TCheckOpen::kMissing:
      return TRootRecordState::kNone;
    case TCheckOpen::kLink:
    case TCheckOpen::kNotRegular:
      return TRootRecordState::kOtherFormat;
    case TCheckOpen::kFailed:
      why = opened.Reason;
      return TRootRecordState::kUnreadable;
  }
  constexpr size_t kHead = 64;
  std::string text(kHead, '\0');
  size_t head = 0;
  for (size_t got = 1; head < kHead && got > 0; head += got) {
    if (!opened.File->Read(text.data() + head, kHead - head, got)) {
      why = files.LastErrorText();
      return TRootRecordState::kUnreadable;
    }
  }
  text.resize(head);
  if (!MayBeMediumRecord(text)) return TRootRecordState::kOtherFormat;
  const auto size = static_cast<size_t>(opened.Size);
  if (!ReadToEnd(*opened.File, text, size > head ? size - head : 0)) {
    why = files.LastErrorText();
    return TRootRecordState::kUnreadable;
  }
  opened.File->Close();
  switch (ParseMediumRecord(text, record, why, kept)) {
    case TMediumRecordRead::kRead:
      if (keptText != nullptr) *keptText = std::move(text);
      return TRootRecordState::kRead;
    case TMediumRecordRead::kOtherFormat:
      return TRootRecordState::kOtherFormat;
    case TMediumRecordRead::kDamaged:
      break;
  }
  return TRootRecordState::kDamaged;
}

// Whether text is, byte for byte, what writing record would write.
bool IsTextOf(std::string_view text, const TMediumRecord& record) {
  TMediumRecordWriter writer;
  size_t at = 0;
  auto next = [&](std::string_view part) {
    if (!text.substr(at).starts_with(part)) return false;
    at += part.size();
    return true;
  };
  if (!next(writer.Begin(record))) return false;
  std::string line;
  for (const TFileRecord& file : record.Files) {
    line.clear();
    writer.AppendFile(line, file.Relative, file.Source, file.Bytes, file.WriteTime, file.Time,
                      file.Digested ? &file.Digest : nullptr);
    if (!next(line)) return false;
  }
  return next(writer.End()) && at == text.size();
}

// Whether onRoot, this medium's own record, holds every file of record with the same digest:
// then there is nothing to write.
bool HoldsEveryDigest(const TMediumRecord& onRoot, const TMediumRecord& record) {
  if (onRoot.Files.size() != record.Files.size()) return false;
  for (size_t i = 0; i < record.Files.size(); ++i) {
    const TFileRecord& held = onRoot.Files[i];
    const TFileRecord& found = record.Files[i];
    if (!held.Digested || held.Digest != found.Digest || held.Relative != found.Relative ||
        held.Bytes != found.Bytes) {
      return false;
    }
  }
  return onRoot.Label == record.Label && onRoot.Planned == record.Planned;
}

// Writes record as path, whole: under a name of its own first, renamed once it is on the disk.
// False, with why, where the root cannot be written.
bool WriteWhole(FileSystem& files, const std::string& path, const TMediumRecord& record,
                std::string& why) {
  const std::string partial = path + ".partial";
  // Whatever holds the name goes first: a link there would take the write elsewhere, a FIFO would
  // hold it up.
  files.RemoveFile(partial);
  std::unique_ptr<PlatformFile> file = files.CreateForWriting(partial);
  if (file == nullptr) {
    why = files.LastErrorText();
    return false;
  }
  TMediumRecordWriter writer;
  std::string text = writer.Begin(record);
  bool written = true;
  constexpr size_t kChunk = size_t{1} << 20;
  for (const TFileRecord& one : record.Files) {
    text += writer.File(one);
    if (text.size() >= kChunk) {
      written = written && file->Write(text);
      text.clear();
    }
  }
  text += writer.End();
  written = written && file->Write(text) && file->Sync();
  why = written ? std::string() : files.LastErrorText();
  const bool closed = file->Close();
  if (written && !closed) why = files.LastErrorText();
  if (written && closed && files.RenameFile(partial, path)) return true;
  if (why.empty()) why = files.LastErrorText();
  files.RemoveFile(partial);
  return false;
}

}  // namespace

TRootRecord ReadRootRecord(FileSystem& files, const std::string& root,
                           std::shared_ptr<DiscTree> disc, TRecordFiles kept) {
  TRootRecord found;
  found.Root = root;
  found.Path = AddBackslash(root) + kMediumRecordName;
  found.Disc = std::move(disc);
  TOpenedForCheck opened = found.Disc != nullptr ? found.Disc->OpenForCheck(kMediumRecordName)
                                                 : files.OpenCopyForCheck(root, kMediumRecordName);
  found.FilesKept = kept == TRecordFiles::kKept;
  found.State = ReadOpened(files, opened, found.Record, found.Why, kept,
                           found.FilesKept ? nullptr : &found.Text);
  if (found.State != TRootRecordState::kRead) found.Record = TMediumRecord();
  return found;
}

std::optional<TMediumRecord> ReadPlannedMedium(int32_t medium, const TVerifyIo& io) {
  const std::string name = MediumFileName(kMediumRecordName, medium);
  // Only a regular file, never in a way that waits; anything else of the name is refused.
  TOpenedForCheck opened = io.Files.OpenSourceForCheck(io.Full(name));
  if (opened.Outcome == TCheckOpen::kNotRegular) {
    RefuseVerification(name +
                       ", the plan's record of the medium, cannot be read: it is not a regular "
                       "file.");
  }
  TMediumRecord record;
  std::string why;
  switch (ReadOpened(io.Files, opened, record, why)) {
    case TRootRecordState::kRead:
      break;
    case TRootRecordState::kNone:
      return std::nullopt;
    case TRootRecordState::kDamaged:
      RefuseVerification(name + ", the plan's record of the medium, is damaged: " + why +
                         "; plan again.");
    case TRootRecordState::kOtherFormat:
      RefuseVerification(name + " is not a medium's record VeltrixDate wrote; plan again.");
    case TRootRecordState::kUnreadable:
      RefuseVerification(name + " cannot be read: " + why + ".");
  }
  if (record.Number != medium) {
    RefuseVerification(name + " is the record of medium " + std::to_string(record.Number) +
                       ", not of medium " + std::to_string(medium) + "; plan again.");
  }
  return record;
}

std::optional<TMediumRecord> ExpectedMedium(int32_t medium, const TVerifyIo& io) {
  std::optional<TMediumRecord> record = ReadPlannedMedium(medium, io);
  if (record.has_value()) {
    record->Files.clear();
    record->Files.shrink_to_fit();
  }
  return record;
}

std::string MediumName(const TMediumRecord& record) {
  std::string name = "medium " + std::to_string(record.Number) + ", \"" + record.Label + "\"";
  if (!record.Planned.empty()) name += ", of the run of " + record.Planned;
  return name;
}

bool IsSameMedium(const TMediumRecord& found, const std::optional<TMediumRecord>& expected,
                  int32_t medium) {
  if (expected.has_value() && !expected->Id.empty() && !found.Id.empty()) {
    return found.Id == expected->Id;
  }
  return found.Number == medium;
}

void LeaveRecordAtRoot(const TRootRecord& onRoot, const TMediumRecord& record,
                       const TVerifyIo& io) {
  if (onRoot.Disc != nullptr) return;  // an image or a disc in its drive is read, never written
  switch (onRoot.State) {
    case TRootRecordState::kNone:
      break;
    case TRootRecordState::kDamaged:
      // It may be another medium's, cut or changed: it is not known whose, so it stays.
      io.Console.WriteLn("The medium's record was not written to its root: \"" + onRoot.Path +
                         "\" is there, damaged; remove it for the check to write this medium's.");
      return;
    case TRootRecordState::kRead:
      if (onRoot.Record.Id != record.Id) return;
      if (onRoot.FilesKept) {
        if (HoldsEveryDigest(onRoot.Record, record)) return;
      } else if (!IsTextOf(onRoot.Text, record)) {
        // Read whole only where it is not what would be written.
        TMediumRecord held;
        std::string why;
        if (ParseMediumRecord(onRoot.Text, held, why) == TMediumRecordRead::kRead &&
            HoldsEveryDigest(held, record)) {
          return;
        }
      } else if (std::all_of(record.Files.begin(), record.Files.end(),
                             [](const TFileRecord& file) { return file.Digested; })) {
        return;  // the same text, every file with its digest
      }
      break;
    case TRootRecordState::kOtherFormat:
    case TRootRecordState::kUnreadable:
      io.Console.WriteLn("The medium's record was not written to its root: \"" + onRoot.Path +
                         "\" is there, and is not one that could be read.");
      return;
  }
  std::string why;
  if (!WriteWhole(io.Files, onRoot.Path, record, why)) {
    io.Console.WriteLn("The medium's record could not be written to its root (" + why +
                       "); the check's verdict stands.");
    return;
  }
  io.Console.WriteLn("Wrote the medium's record, with the digest of each file, to \"" +
                     onRoot.Path + "\".");
}

}  // namespace veltrix
