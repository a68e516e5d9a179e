#include "platform/posix/check_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/case_fold.h"
#include "platform/posix/interrupt_signals.h"
#include "platform/posix/posix_file.h"

namespace veltrix::posix {

namespace {

TOpenedForCheck Outcome(TCheckOpen outcome, int error = 0) {
  TOpenedForCheck opened;
  opened.Outcome = outcome;
  if (error != 0) opened.Reason = std::strerror(error);
  return opened;
}

TOpenedForCheck Failed(int error) {
  return Outcome(TCheckOpen::kFailed, error);
}

TOpenedForCheck Missing(std::string otherCase = {}) {
  TOpenedForCheck opened = Outcome(TCheckOpen::kMissing, ENOENT);
  opened.OtherCase = std::move(otherCase);
  return opened;
}

// O_NONBLOCK: a FIFO opens at once instead of waiting for a writer, and is then seen for what it
// is. A regular file reads the same either way.
constexpr int kCheckFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int OpenAt(int dirFd, const char* name, int flags) {
  int fd;
  do {
    fd = openat(dirFd, name, flags);
  } while (fd < 0 && errno == EINTR && !InterruptRequested());
  return fd;
}

// The opened descriptor fd as the outcome: a regular file is kept, anything else is closed.
TOpenedForCheck Kept(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return Failed(error);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    // A directory where a file should be cannot be read as one: what its read would say.
    return S_ISDIR(st.st_mode) ? Failed(EISDIR) : Outcome(TCheckOpen::kNotRegular);
  }
  // Reads wait for their data as they do without the flag, on every file system.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  TOpenedForCheck opened = Outcome(TCheckOpen::kOpened);
  opened.File = std::make_unique<PosixFile>(fd, true);
  opened.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return opened;
}

// The entry of the open directory dirFd that is name in another letter case, as Windows' file
// systems fold it; the first in byte order when several are. Empty when there is none.
std::string OtherCaseOf(int dirFd, const std::string& name) {
  int listFd = dup(dirFd);
  DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (d == nullptr) {
    if (listFd >= 0) close(listFd);
    return {};
  }
  rewinddir(d);
  std::string found;
  while (dirent* e = readdir(d)) {
    if (name != e->d_name && SameIgnoringCase(name, e->d_name) &&
        (found.empty() || e->d_name < found)) {
      found = e->d_name;
    }
  }
  closedir(d);
  return found;
}

// Why the entry name of dirFd could not be opened as the kind asked for (error).
TOpenedForCheck WhyNotOpened(int dirFd, const std::string& name, int error) {
  struct stat st;
  if (error == ENOENT) return Missing(OtherCaseOf(dirFd, name));
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Missing() : Failed(error);
  }
  if (S_ISLNK(st.st_mode)) return Outcome(TCheckOpen::kLink);
  // A file where a directory should be: what is asked for is not there.
  if (error == ENOTDIR) return Missing();
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Outcome(TCheckOpen::kNotRegular);
  return Failed(error);
}

}  // namespace

TOpenedForCheck OpenSourceForCheck(const std::string& posixPath) {
  int fd = OpenAt(AT_FDCWD, posixPath.c_str(), kCheckFlags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Outcome(TCheckOpen::kMissing, errno);
    // A socket cannot be opened at all.
    return errno == ENXIO ? Outcome(TCheckOpen::kNotRegular) : Failed(errno);
  }
  return Kept(fd);
}

CopyOpener::~CopyOpener() {
  CloseDirectory();
  if (rootFd_ >= 0) close(rootFd_);
}

void CopyOpener::CloseDirectory() {
  if (dirFd_ >= 0 && dirFd_ != rootFd_) close(dirFd_);
  dirFd_ = -1;
  dir_.clear();
}

bool CopyOpener::EnterDirectory(const std::string& relativeDir, TOpenedForCheck& outcome) {
  if (dirFd_ >= 0 && dir_ == relativeDir) return true;
  CloseDirectory();
  int fd = rootFd_;
  for (size_t start = 0; start < relativeDir.size();) {
    size_t end = relativeDir.find('\\', start);
    if (end == std::string::npos) end = relativeDir.size();
    const std::string name = relativeDir.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    int next = OpenAt(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) outcome = WhyNotOpened(fd, name, errno);
    if (fd != rootFd_) close(fd);
    if (next < 0) return false;
    fd = next;
  }
  dirFd_ = fd;
  dir_ = relativeDir;
  return true;
}

TOpenedForCheck CopyOpener::Open(const std::string& posixRoot, const std::string& relative) {
  if (rootFd_ < 0 || posixRoot != root_) {
    CloseDirectory();
    if (rootFd_ >= 0) close(rootFd_);
    rootFd_ = OpenAt(AT_FDCWD, posixRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) return errno == ENOENT ? Missing() : Failed(errno);
    root_ = posixRoot;
  }
  size_t split = relative.rfind('\\');
  const std::string dir = split == std::string::npos ? std::string() : relative.substr(0, split);
  const std::string name = relative.substr(split == std::string::npos ? 0 : split + 1);
  TOpenedForCheck outcome;
  if (!EnterDirectory(dir, outcome)) return outcome;
  int fd = OpenAt(dirFd_, name.c_str(), kCheckFlags | O_NOFOLLOW);
  if (fd < 0)
    return errno == ENXIO ? Outcome(TCheckOpen::kNotRegular) : WhyNotOpened(dirFd_, name, errno);
  return Kept(fd);
}

}  // namespace veltrix::posix
