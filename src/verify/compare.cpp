#include "verify/compare.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "util/interrupt.h"

namespace veltrix {

namespace {

constexpr size_t kReadSize = size_t{1} << 20;

// Reads into buffer until it is full or the file has ended: a read may give less than it was
// asked for anywhere in a file (FUSE with direct_io, CIFS without its cache), and only a read
// that gives nothing is the end.
bool ReadFull(PlatformFile& file, std::string& buffer, size_t& got) {
  got = 0;
  while (got < buffer.size()) {
    size_t n = 0;
    if (!file.Read(buffer.data() + got, buffer.size() - got, n)) return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

// The bytes of file from where it stands to its end; -1 when a read fails.
int64_t BytesToEnd(PlatformFile& file, std::string& buffer) {
  int64_t size = 0;
  for (size_t got = buffer.size(); got == buffer.size();) {
    CheckInterrupt();
    if (!ReadFull(file, buffer, got)) return -1;
    size += static_cast<int64_t>(got);
  }
  return size;
}

// The offset of the first byte where a and b differ, or -1; memcmp finds whether they do.
int64_t FirstDifference(const char* a, const char* b, size_t n) {
  if (std::memcmp(a, b, n) == 0) return -1;
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i);
  }
}

}  // namespace

TCompareBuffers::TCompareBuffers() : Source(kReadSize, '\0'), Copy(kReadSize, '\0') {}

TComparison CompareCopy(const TCopyPair& pair, const std::string& root, TCompareBuffers& buffers) {
  Platform& platform = Platform::Current();
  TComparison result;
  // Made only for a line: most pairs are equal.
  auto names = [&] {
    std::string dest = root;
    if (dest.empty() || dest.back() != '\\') dest += '\\';
    return "\"" + dest + pair.Relative + "\" from \"" + pair.Source + "\"";
  };
  auto found = [&](TVerdict verdict, std::string line) {
    result.Verdict = verdict;
    result.Line = std::move(line);
    return result;
  };
  if (!pair.SourceFound) {
    return found(TVerdict::kUnreadable,
                 "Source missing or unreadable (no file matches): " + names());
  }
  TOpenedForCheck source = platform.OpenSourceForCheck(pair.Source);
  if (source.Outcome != TCheckOpen::kOpened) {
    std::string why =
        source.Outcome == TCheckOpen::kNotRegular ? "not a regular file" : source.Reason;
    return found(TVerdict::kUnreadable, "Source missing or unreadable (" + why + "): " + names());
  }
  TOpenedForCheck copy = platform.OpenCopyForCheck(root, pair.Relative);
  auto sourceRead = [&] {
    // The source is still read, once, so that the summary's size is that of every file named.
    result.SourceBytes = std::max<int64_t>(BytesToEnd(*source.File, buffers.Source), 0);
  };
  switch (copy.Outcome) {
    case TCheckOpen::kOpened:
      break;
    case TCheckOpen::kMissing:
      sourceRead();
      if (!copy.OtherCase.empty()) {
        return found(TVerdict::kMissing,
                     "Missing, found only as \"" + copy.OtherCase + "\": " + names());
      }
      return found(TVerdict::kMissing, "Missing: " + names());
    case TCheckOpen::kLink:
      sourceRead();
      return found(TVerdict::kDifferent, "Not a copy (a link): " + names());
    case TCheckOpen::kNotRegular:
      sourceRead();
      return found(TVerdict::kDifferent, "Not a regular file: " + names());
    case TCheckOpen::kFailed:
      sourceRead();
      return found(TVerdict::kUnreadable,
                   "Destination unreadable (" + copy.Reason + "): " + names());
  }
  if (copy.Identity == source.Identity) {
    result.CopyIsSource = true;
    sourceRead();
    return found(TVerdict::kDifferent, "Not a copy (the source itself): " + names());
  }

  int64_t offset = 0;
  int64_t firstDifference = -1;
  int64_t copyBytes = 0;
  bool sourceEnded = false;
  bool copyEnded = false;
  while (!sourceEnded || !copyEnded) {
    CheckInterrupt();
    size_t s = 0;
    size_t c = 0;
    if (!sourceEnded && !ReadFull(*source.File, buffers.Source, s)) {
      const std::string why = platform.LastErrorText();
      return found(TVerdict::kUnreadable, "Source missing or unreadable (" + why + "): " + names());
    }
    if (!copyEnded && !ReadFull(*copy.File, buffers.Copy, c)) {
      const std::string why = platform.LastErrorText();
      return found(TVerdict::kUnreadable, "Destination unreadable (" + why + "): " + names());
    }
    if (firstDifference < 0) {
      int64_t at = FirstDifference(buffers.Source.data(), buffers.Copy.data(), std::min(s, c));
      if (at >= 0) firstDifference = offset + at;
    }
    result.SourceBytes += static_cast<int64_t>(s);
    copyBytes += static_cast<int64_t>(c);
    offset += static_cast<int64_t>(std::min(s, c));
    sourceEnded = sourceEnded || s < buffers.Source.size();
    copyEnded = copyEnded || c < buffers.Copy.size();
  }
  if (result.SourceBytes != copyBytes) {
    return found(TVerdict::kDifferent, "Size differs (" + std::to_string(copyBytes) +
                                           " bytes, the source " +
                                           std::to_string(result.SourceBytes) + "): " + names());
  }
  if (firstDifference >= 0) {
    return found(TVerdict::kDifferent,
                 "Different at byte " + std::to_string(firstDifference) + ": " + names());
  }
  return result;
}

}  // namespace veltrix
