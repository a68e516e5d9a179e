// The attributes of a directory's entries, read ahead of the listing on a helper thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace veltrix::posix {

// What the listing shows of one entry; Listed is false for an entry it leaves out.
struct EntryAttributes {
  bool Listed = false;
  uint32_t Attr = 0;
  uint64_t Size = 0;
  int32_t Time = 0;  // packed local date-time
};

// Reading an entry's attributes is a system call that waits on the file system; a listing makes
// one for every entry and does little else besides writing its lines. A helper thread therefore
// reads them in listing order while the caller takes them. Entries are claimed one at a time by
// whichever thread comes first: a caller whose entry is not ready reads the next unclaimed one
// rather than wait, and waits only when the helper is reading the last ones. The helper works on
// one directory at a time; a reader that finds it busy reads alone.
class AttributeReader {
 public:
  // names and the directory dirFd must outlive the reader.
  AttributeReader(int dirFd, const std::vector<std::string>& names, long utcOffset);
  // Waits until the helper has left this directory.
  ~AttributeReader();
  AttributeReader(const AttributeReader&) = delete;
  AttributeReader& operator=(const AttributeReader&) = delete;

  // The attributes of names[i]; i must rise from one call to the next.
  const EntryAttributes& Get(size_t i);

  // The helper's part: reads entries until none is left or the reader is being closed.
  void ReadAhead();

 private:
  struct Slot {
    std::atomic<bool> Ready{false};
    EntryAttributes Value;
  };

  void Read(size_t i);

  int dirFd_;
  const std::vector<std::string>& names_;
  long utcOffset_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> claimed_{0};  // entries 0 to claimed_ - 1 are read or being read
  std::atomic<bool> closing_{false};
  bool helped_ = false;
};

}  // namespace veltrix::posix
