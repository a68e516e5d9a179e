#include "verify/compare.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "util/interrupt.h"
#include "verify/refusal.h"

namespace veltrix {

namespace {

constexpr size_t kReadSize = size_t{1} << 20;

// Reads want bytes into buffer, or as many as there are before the file's end: a read may give
// less than it was asked for anywhere in a file (FUSE with direct_io, CIFS without its cache), and
// only a read that gives nothing is the end.
bool ReadFull(PlatformFile& file, char* buffer, size_t want, size_t& got) {
  got = 0;
  while (got < want) {
    size_t n = 0;
    if (!file.Read(buffer + got, want - got, n)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

// The offset of the first byte where a and b differ, or -1; memcmp finds whether they do.
int64_t FirstDifference(const char* a, const char* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return -1;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  }
}

// A file that could not be opened for want of descriptors tells nothing of the copy: the check
// stops rather than give a verdict on it.
void RefuseWhereOutOfFiles(const TOpenedForCheck& opened, const std::string& path) {
  if (!opened.OutOfFiles) return;
  RefuseVerification("The check ran out of files it may open (" + opened.Reason + ") at \"" + path +
                     "\": it stopped, and marked nothing. Let it open more (ulimit -n) and check "
                     "again.");
}

std::string SizesDiffer(int64_t copyBytes, int64_t sourceBytes) {
  return "Size differs (" + std::to_string(copyBytes) + " bytes, the source " +
         std::to_string(sourceBytes) + "): ";
}

// The copy's path as a line names it: root, a separator, relative.
std::string CopyPath(const std::string& root, const std::string& relative) {
  std::string path = root;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += relative;
  return path;
}

// What a copy that is there but opened as no regular file is, and how its line begins: a link, a
// FIFO or device, one that cannot be read. False for one that opened, or is missing.
bool IsNoFileToRead(const TOpenedForCheck& copy, TVerdict& verdict, std::string& line) {
  switch (copy.Outcome) {
    case TCheckOpen::kOpened:
    case TCheckOpen::kMissing:
      return false;
    case TCheckOpen::kLink:
      verdict = TVerdict::kDifferent;
      line = "Not a copy (a link): ";
      return true;
    case TCheckOpen::kNotRegular:
      verdict = TVerdict::kDifferent;
      line = "Not a regular file: ";
      return true;
    case TCheckOpen::kFailed:
      verdict = TVerdict::kUnreadable;
      line = "Destination unreadable (" + copy.Reason + "): ";
      return true;
  }
  return false;
}

// The copy of relative, below root or on disc.
TOpenedForCheck OpenCopy(CheckOpener& opener, const std::string& root, const std::string& relative,
                         DiscTree* disc) {
  return disc != nullptr ? disc->OpenForCheck(relative) : opener.OpenCopy(root, relative);
}

// The copy of pair below root (or on disc) against recorded, its digest and size, into result,
// its lines naming what kept the record as words do.
void CompareWithRecord(CheckOpener& opener, const TCopyPair& pair, const std::string& root,
                       const TFileRecord& recorded, TCompareBuffers& buffers, TComparison& result,
                       DiscTree* disc, const TRecordWords& words = kCatalogWords) {
  result.AgainstRecord = true;
  result.SourceBytes = recorded.Bytes;
  TOpenedForCheck copy = OpenCopy(opener, root, pair.Relative, disc);
  RefuseWhereOutOfFiles(copy, CopyPath(root, pair.Relative));
  auto found = [&](TVerdict verdict, const std::string& line) {
    result.Verdict = verdict;
    result.Line = line;
    result.Line += '"';
    result.Line += CopyPath(root, pair.Relative);
    result.Line += "\" recorded from \"";
    result.Line += pair.Source;
    result.Line += '"';
  };
  if (copy.Outcome == TCheckOpen::kMissing) {
    return found(TVerdict::kMissing, std::string(words.Missing));
  }
  TVerdict verdict;
  std::string line;
  if (IsNoFileToRead(copy, verdict, line)) return found(verdict, line);
  if (copy.Size != recorded.Bytes) {
    return found(TVerdict::kDifferent, "Size differs from " + std::string(words.Record) + " (" +
                                           std::to_string(copy.Size) + " bytes, recorded " +
                                           std::to_string(recorded.Bytes) + "): ");
  }
  buffers.Digest.Reset();
  for (int64_t offset = 0; offset < copy.Size;) {
    CheckInterrupt();
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(buffers.Copy.size()), copy.Size - offset));
    size_t got = 0;
    if (!ReadFull(*copy.File, buffers.Copy.data(), want, got)) {
      return found(TVerdict::kUnreadable,
                   "Destination unreadable (" + opener.LastErrorText() + "): ");
    }
    if (got != want) {
      return found(TVerdict::kDifferent, "Size differs from " + std::string(words.Record) + " (" +
                                             std::to_string(offset + static_cast<int64_t>(got)) +
                                             " bytes, recorded " + std::to_string(recorded.Bytes) +
                                             "): ");
    }
    buffers.Digest.Add(buffers.Copy.data(), got);
    offset += static_cast<int64_t>(want);
  }
  if (buffers.Digest.Value() != recorded.Digest) {
    return found(TVerdict::kDifferent, std::string(words.Differs));
  }
  result.WriteTime = recorded.WriteTime;
  result.Time = recorded.Time;
  result.Digest = recorded.Digest;
}

}  // namespace

TComparison CompareWithDigest(CheckOpener& opener, const TCopyPair& pair, const std::string& root,
                              const TFileRecord& recorded, TCompareBuffers& buffers,
                              const TRecordWords& words, DiscTree* disc) {
  TComparison result;
  CompareWithRecord(opener, pair, root, recorded, buffers, result, disc, words);
  return result;
}

TCompareBuffers::TCompareBuffers() : Source(kReadSize, '\0'), Copy(kReadSize, '\0') {}

TComparison CompareCopy(CheckOpener& opener, const TCopyPair& pair, const std::string& root,
                        TCompareBuffers& buffers, const TFileRecord* recorded, DiscTree* disc) {
  TComparison result;
  if (recorded != nullptr && !pair.SourceFound) {
    CompareWithRecord(opener, pair, root, *recorded, buffers, result, disc);
    return result;
  }
  // Made only for a line: most pairs are equal.
  // Appended, not joined with +: MinGW's GCC 12 warns falsely of an overlap in the joined form.
  auto names = [&] {
    std::string text = "\"";
    text += CopyPath(root, pair.Relative);
    text += "\" from \"";
    text += pair.Source;
    text += '"';
    return text;
  };
  auto found = [&](TVerdict verdict, std::string line) {
    result.Verdict = verdict;
    result.Line = std::move(line) + names();
    return result;
  };
  if (!pair.SourceFound)
    return found(TVerdict::kUnreadable, "Source missing or unreadable (no file matches): ");
  TOpenedForCheck source = opener.OpenSource(pair.Source);
  RefuseWhereOutOfFiles(source, pair.Source);
  if (recorded != nullptr &&
      (source.Outcome != TCheckOpen::kOpened || source.Size != recorded->Bytes ||
       source.WriteTime != recorded->WriteTime)) {
    CompareWithRecord(opener, pair, root, *recorded, buffers, result, disc);
    return result;
  }
  if (source.Outcome != TCheckOpen::kOpened) {
    std::string why =
        source.Outcome == TCheckOpen::kNotRegular ? "not a regular file" : source.Reason;
    return found(TVerdict::kUnreadable, "Source missing or unreadable (" + why + "): ");
  }
  // The summary's size is that of every file named, whether its copy is there or not.
  result.SourceBytes = source.Size;
  TOpenedForCheck copy = OpenCopy(opener, root, pair.Relative, disc);
  RefuseWhereOutOfFiles(copy, CopyPath(root, pair.Relative));
  if (copy.Outcome == TCheckOpen::kMissing) {
    if (copy.OtherCase.empty()) return found(TVerdict::kMissing, "Missing: ");
    return found(TVerdict::kMissing, "Missing, found only as \"" + copy.OtherCase + "\": ");
  }
  TVerdict verdict;
  std::string line;
  if (IsNoFileToRead(copy, verdict, line)) return found(verdict, std::move(line));
  // A bind mount of the source shows its files as they are; an overlay shows them under a
  // device number of its own, reading the file of the layer that holds the name: the copy may be
  // an overlay of the source, the source one of the copy, or both overlays of one file.
  if (copy.Identity == source.Identity) {
    result.CopyIsSource = true;
    return found(TVerdict::kDifferent, "Not a copy (the source itself): ");
  }
  if (copy.Shown == source.Identity || source.Shown == copy.Identity ||
      (copy.Shown.has_value() && copy.Shown == source.Shown)) {
    result.CopyIsSource = true;
    return found(TVerdict::kDifferent,
                 "Not a copy (the source itself, shown by an overlay mount): ");
  }
  if (copy.Size != source.Size) {
    return found(TVerdict::kDifferent, SizesDiffer(copy.Size, source.Size));
  }
  // Both are compared as they were when opened: each is read up to the size it had then, which
  // spares the read that would only find its end.
  buffers.Digest.Reset();
  for (int64_t offset = 0; offset < source.Size;) {
    CheckInterrupt();
    const size_t want = static_cast<size_t>(
        std::min<int64_t>(static_cast<int64_t>(buffers.Source.size()), source.Size - offset));
    size_t s = 0;
    size_t c = 0;
    if (!ReadFull(*source.File, buffers.Source.data(), want, s)) {
      const std::string why = opener.LastErrorText();
      return found(TVerdict::kUnreadable, "Source missing or unreadable (" + why + "): ");
    }
    if (!ReadFull(*copy.File, buffers.Copy.data(), want, c)) {
      const std::string why = opener.LastErrorText();
      return found(TVerdict::kUnreadable, "Destination unreadable (" + why + "): ");
    }
    if (s != want || c != want) {  // one of them was cut short since
      return found(TVerdict::kDifferent,
                   SizesDiffer(offset + static_cast<int64_t>(c), offset + static_cast<int64_t>(s)));
    }
    if (int64_t at = FirstDifference(buffers.Source.data(), buffers.Copy.data(), want); at >= 0) {
      return found(TVerdict::kDifferent, "Different at byte " + std::to_string(offset + at) + ": ");
    }
    buffers.Digest.Add(buffers.Source.data(), want);
    offset += static_cast<int64_t>(want);
  }
  result.WriteTime = source.WriteTime;
  result.Time = source.Time;
  result.Digest = buffers.Digest.Value();
  return result;
}

}  // namespace veltrix
