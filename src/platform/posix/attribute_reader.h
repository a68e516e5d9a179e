// The attributes of a directory's entries, read ahead of the listing on a helper thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veltrix::posix {

// What the listing shows of one entry; Listed is false for an entry it leaves out, and Link tells
// which of those is a link a walk does not follow, with LinkError why a dangling one leads nowhere.
struct EntryAttributes {
  bool Listed = false;
  TLinkNotFollowed Link = TLinkNotFollowed::kNone;
  int LinkError = 0;
  uint32_t Attr = 0;
  uint64_t Size = 0;
  int32_t Time = 0;       // packed local date-time
  int64_t WriteTime = 0;  // 100 ns units since 1970, UTC
};

// The packed local date-time of t, seconds since 1970 UTC, made local by utcOffset seconds; a
// moment the packed form cannot hold is the nearest it can.
int32_t PackedLocalTime(int64_t t, long utcOffset);

// A file's last write (st_mtim) in units of 100 ns since 1970; and one such time in seconds.
int64_t WriteTimeOf(const struct timespec& t);
int64_t WriteTimeSeconds(int64_t writeTime);

// The attributes of the entry name of the open directory dirFd, with its time made local by
// utcOffset seconds.
EntryAttributes ReadAttributes(int dirFd, const std::string& name, long utcOffset);

// Reading an entry's attributes is a system call that waits on the file system; a listing makes
// one for every entry and does little else besides writing its lines. A helper thread therefore
// reads them in listing order while the listing takes them. Entries are claimed one at a time by
// whichever thread comes first: a listing whose entry is not ready reads the next unclaimed one
// rather than wait, and reads an entry itself even when the helper holds it.
//
// The listing never waits for the helper: a helper held up on a busy machine would hold up the
// listing too. The helper therefore shares the reader, with the directory and the names, and
// the last of the two to leave closes the directory.
//
// Memory ordering: claimed_ hands each entry to one thread (its read-modify-writes need only be
// atomic). A slot's Value is written by the thread that claimed it and then published by a
// release store of Ready; the listing reads Value only after an acquire load has seen Ready, so
// the write happens before the read. An entry the listing reads a second time, while the helper
// still holds it, goes to own_, which only the listing touches. closing_ only tells the helper
// to stop early; nothing is ordered by it. The reader itself reaches the helper under the
// helper's lock.
class AttributeReader : public std::enable_shared_from_this<AttributeReader> {
 public:
  // Takes over the open directory dirFd, which the reader closes.
  AttributeReader(int dirFd, std::vector<std::string> names, long utcOffset);
  ~AttributeReader();
  AttributeReader(const AttributeReader&) = delete;
  AttributeReader& operator=(const AttributeReader&) = delete;

  // Offers the entries to the helper thread, when there are enough to be worth it.
  void StartHelper();

  // Tells the helper to stop reading; what it is reading, it finishes.
  void Close() { closing_.store(true); }

  size_t size() const { return names_.size(); }
  const std::string& Name(size_t i) const { return names_[i]; }

  // The attributes of entry i; i must rise from one call to the next.
  const EntryAttributes& Get(size_t i);

  // The helper's part: reads entries until none is left or the reader is closed.
  void ReadAhead();

 private:
  struct Slot {
    std::atomic<bool> Ready{false};
    EntryAttributes Value;
  };

  void Read(size_t i);

  int dirFd_;
  std::vector<std::string> names_;
  long utcOffset_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> claimed_{0};  // entries 0 to claimed_ - 1 are read or being read
  std::atomic<bool> closing_{false};
  EntryAttributes own_;  // an entry the listing read itself while the helper held it
};

}  // namespace veltrix::posix
