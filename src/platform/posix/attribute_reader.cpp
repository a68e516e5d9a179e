#include "platform/posix/attribute_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <utility>

#include "platform/dos_datetime.h"
#include "platform/platform.h"
#include "platform/posix/process_helper.h"

namespace veltrix::posix {

namespace {

// Small directories are read by the caller alone: handing them over would cost more than it saves.
constexpr size_t kHelpedFrom = 4;

}  // namespace

int32_t PackedLocalTime(int64_t t, long utcOffset) {
  time_t local = static_cast<time_t>(t + utcOffset);
  struct tm fields;
  if (gmtime_r(&local, &fields) == nullptr) {
    return PackDosDateTime({t < 0 ? 1 : 9999, 1, 1, 0, 0, 0});  // beyond any calendar: clamp
  }
  return PackDosDateTime({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                          fields.tm_min, fields.tm_sec});
}

int64_t WriteTimeOf(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
}

int64_t WriteTimeSeconds(int64_t writeTime) {
  // Rounded down, before 1970 too.
  return writeTime >= 0 ? writeTime / 10000000 : -((-writeTime + 9999999) / 10000000);
}

// Only what a copy can reproduce is listed: regular files (a link to one stands for its target)
// and real directories. A link to a directory is not entered, so no link cycle can be followed;
// it is told apart, as a dangling link is, for the walk to say what it left out.
EntryAttributes ReadAttributes(int dirFd, const std::string& name, long utcOffset) {
  EntryAttributes entry;
  struct stat st;
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return entry;
  if (S_ISLNK(st.st_mode)) {
    if (fstatat(dirFd, name.c_str(), &st, 0) != 0) {
      entry.Link = TLinkNotFollowed::kDangling;
      entry.LinkError = errno;
      return entry;
    }
    if (S_ISDIR(st.st_mode)) entry.Link = TLinkNotFollowed::kToDirectory;
    if (!S_ISREG(st.st_mode)) return entry;
  } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    return entry;
  }
  entry.Listed = true;
  entry.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
  if (name[0] == '.') entry.Attr |= faHidden;
  if ((st.st_mode & S_IWUSR) == 0) entry.Attr |= faReadOnly;
  entry.Size = static_cast<uint64_t>(S_ISDIR(st.st_mode) ? 0 : st.st_size);
  entry.Time = PackedLocalTime(st.st_mtim.tv_sec, utcOffset);
  entry.WriteTime = WriteTimeOf(st.st_mtim);
  return entry;
}

namespace {

// The helper thread and the reader it works for, one at a time. next_ is handed from the
// listing's thread to the helper under mutex_, which orders everything the listing did before
// (the reader's names and open directory) before the helper's use of it.
class Helper {
 public:
  // A reader handed over before and not yet begun gives way to the newer one: its listing reads
  // on alone, as any listing can.
  static void Take(std::shared_ptr<AttributeReader> reader) {
    Helper* helper = ProcessHelper<Helper>();
    if (helper == nullptr) return;
    {
      std::lock_guard lock(helper->mutex_);
      std::swap(helper->next_, reader);
    }
    helper->changed_.notify_one();
  }  // the reader given way drops here, outside the lock: it may close its directory

  void Run() {
    for (;;) {
      std::shared_ptr<AttributeReader> reader;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return next_ != nullptr; });
        reader = std::move(next_);
      }
      reader->ReadAhead();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::shared_ptr<AttributeReader> next_;
};

}  // namespace

AttributeReader::AttributeReader(int dirFd, std::vector<std::string> names, long utcOffset)
    : dirFd_(dirFd),
      names_(std::move(names)),
      utcOffset_(utcOffset),
      slots_(std::make_unique<Slot[]>(names_.size())) {}

AttributeReader::~AttributeReader() {
  close(dirFd_);
}

void AttributeReader::StartHelper() {
  if (names_.size() >= kHelpedFrom) Helper::Take(shared_from_this());
}

void AttributeReader::Read(size_t i) {
  slots_[i].Value = ReadAttributes(dirFd_, names_[i], utcOffset_);
  slots_[i].Ready.store(true, std::memory_order_release);
}

void AttributeReader::ReadAhead() {
  for (size_t i = claimed_.fetch_add(1); i < names_.size() && !closing_.load();
       i = claimed_.fetch_add(1)) {
    Read(i);
  }
}

const EntryAttributes& AttributeReader::Get(size_t i) {
  Slot& slot = slots_[i];
  while (!slot.Ready.load(std::memory_order_acquire)) {
    // Rather than wait for the helper to come to this entry or to finish it, read the next one
    // nobody has claimed.
    size_t next = claimed_.load();
    if (next >= names_.size()) {
      // Every entry is claimed, and the helper is still reading this one: it may have been put
      // aside for a while, so the entry is read here once more.
      own_ = ReadAttributes(dirFd_, names_[i], utcOffset_);
      return own_;
    }
    if (claimed_.compare_exchange_weak(next, next + 1)) Read(next);
  }
  return slot.Value;
}

}  // namespace veltrix::posix
