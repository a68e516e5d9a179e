#include "platform/posix/check_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/case_fold.h"
#include "platform/posix/attribute_reader.h"
#include "platform/posix/interrupt_signals.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_file.h"

namespace veltrix::posix {

namespace {

// Directories an opener keeps open on each side at most. A check may have two openers (its own
// thread's and a helper's), each keeping sources' and copies' directories: the four together stay
// within half the descriptors the process may have, and the rest serve the files being compared
// and the run's own.
size_t OpenDirectoriesKept() {
  static const size_t kept = [] {
    constexpr rlim_t kMost = 256;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
    return static_cast<size_t>(std::clamp<rlim_t>(limit.rlim_cur / 8, 1, kMost));
  }();
  return kept;
}

TOpenedForCheck Outcome(TCheckOpen outcome, int error = 0) {
  TOpenedForCheck opened;
  opened.Outcome = outcome;
  if (error != 0) opened.Reason = std::strerror(error);
  return opened;
}

TOpenedForCheck Failed(int error) {
  TOpenedForCheck failed = Outcome(TCheckOpen::kFailed, error);
  failed.OutOfFiles = error == EMFILE || error == ENFILE;
  return failed;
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
  // A regular file reads alike with O_NONBLOCK or without; PosixFile clears it in the rare file
  // system that answers a read with EAGAIN.
  TOpenedForCheck opened = Outcome(TCheckOpen::kOpened);
  opened.File = std::make_unique<PosixFile>(fd, true);
  opened.Identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  opened.Size = static_cast<int64_t>(st.st_size);
  opened.WriteTime = WriteTimeOf(st.st_mtim);
  return opened;
}

// The entries of the open directory dirFd by their names folded as Windows' file systems fold
// them, each with the first in byte order of those that fold alike.
std::unordered_map<std::string, std::string> NamesByFold(int dirFd) {
  std::unordered_map<std::string, std::string> byFold;
  int listFd = dup(dirFd);
  DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (d == nullptr) {
    if (listFd >= 0) close(listFd);
    return byFold;
  }
  rewinddir(d);
  while (dirent* e = readdir(d)) {
    auto [known, added] = byFold.try_emplace(CaseFolded(e->d_name), e->d_name);
    if (!added && e->d_name < known->second) known->second = e->d_name;
  }
  closedir(d);
  return byFold;
}

// Why the entry name of dirFd could not be opened as the kind asked for (error); otherCase finds
// the name in another letter case where it is missing.
template <typename OtherCase>
TOpenedForCheck WhyNotOpened(int dirFd, const std::string& name, int error, OtherCase otherCase) {
  struct stat st;
  if (error == ENOENT) return Missing(otherCase());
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

namespace {

// The file name of dirFd (AT_FDCWD: a path) opened as a source.
TOpenedForCheck OpenSourceAt(int dirFd, const char* name) {
  int fd = OpenAt(dirFd, name, kCheckFlags);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Outcome(TCheckOpen::kMissing, errno);
    // A socket cannot be opened at all.
    return errno == ENXIO ? Outcome(TCheckOpen::kNotRegular) : Failed(errno);
  }
  return Kept(fd);
}

}  // namespace

TOpenedForCheck OpenSourceForCheck(const std::string& posixPath) {
  return OpenSourceAt(AT_FDCWD, posixPath.c_str());
}

SourceOpener::~SourceOpener() {
  LetGo();
}

void SourceOpener::LetGo() {
  for (const auto& [dir, fd] : dirs_) close(fd);
  dirs_.clear();
  lastFd_ = -1;
}

TOpenedForCheck SourceOpener::Open(const std::string& posixPath) {
  const size_t slash = posixPath.rfind('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == posixPath.size()) {
    return OpenSourceForCheck(posixPath);
  }
  const std::string_view dirName(posixPath.data(), slash);
  if (lastFd_ < 0 || dirName != lastDir_) {
    const std::string dir(dirName);
    auto known = dirs_.find(dir);
    if (known == dirs_.end()) {
      // O_PATH: a directory that may be searched and not listed is reached all the same.
      const int fd = OpenAt(AT_FDCWD, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      // What the path itself says where its directory cannot be kept open.
      if (fd < 0) return OpenSourceForCheck(posixPath);
      if (dirs_.size() >= OpenDirectoriesKept()) LetGo();
      known = dirs_.emplace(dir, fd).first;
    }
    lastDir_ = dir;
    lastFd_ = known->second;
  }
  return OpenSourceAt(lastFd_, posixPath.c_str() + slash + 1);
}

CopyOpener::~CopyOpener() {
  CloseAll();
}

void CopyOpener::CloseAll() {
  lastDirFd_ = -1;
  for (const auto& [dir, fd] : dirs_) close(fd);
  dirs_.clear();
  byFold_.clear();
  if (rootFd_ >= 0) close(rootFd_);
  rootFd_ = -1;
}

int CopyOpener::Directory(const std::string& relativeDir, TOpenedForCheck& outcome) {
  if (relativeDir.empty()) return rootFd_;
  if (auto known = dirs_.find(relativeDir); known != dirs_.end()) return known->second;
  size_t split = relativeDir.rfind('\\');
  const std::string parentDir =
      split == std::string::npos ? std::string() : relativeDir.substr(0, split);
  int parent = Directory(parentDir, outcome);
  if (parent < 0) return -1;
  const std::string name = relativeDir.substr(split == std::string::npos ? 0 : split + 1);
  int fd = OpenAt(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    outcome = WhyNotOpened(parent, name, errno, [&] { return OtherCase(parent, parentDir, name); });
    return -1;
  }
  if (dirs_.size() >= OpenDirectoriesKept()) {
    // A copy of more directories than that, visited in turn: they are opened afresh. The parent
    // is needed no more.
    for (const auto& [known, knownFd] : dirs_) close(knownFd);
    dirs_.clear();
    lastDirFd_ = -1;
  }
  dirs_.emplace(relativeDir, fd);
  return fd;
}

std::string CopyOpener::OtherCase(int dirFd, const std::string& key, const std::string& name) {
  constexpr size_t kListingsKept = 64;
  auto known = byFold_.find(key);
  if (known == byFold_.end()) {
    if (byFold_.size() == kListingsKept) byFold_.clear();
    known = byFold_.emplace(key, NamesByFold(dirFd)).first;
  }
  auto found = known->second.find(CaseFolded(name));
  return found != known->second.end() && found->second != name ? found->second : std::string();
}

TOpenedForCheck CopyOpener::Open(const std::string& posixRoot, const std::string& relative) {
  if (rootFd_ < 0 || posixRoot != root_) {
    CloseAll();
    rootFd_ = OpenAt(AT_FDCWD, posixRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd_ < 0) return errno == ENOENT ? Missing() : Failed(errno);
    root_ = posixRoot;
  }
  size_t split = relative.rfind('\\');
  const std::string_view dirName =
      std::string_view(relative).substr(0, split == std::string::npos ? 0 : split);
  const std::string name = relative.substr(split == std::string::npos ? 0 : split + 1);
  int dirFd = lastDirFd_;
  if (dirFd < 0 || dirName != lastDir_) {
    const std::string dir(dirName);
    TOpenedForCheck outcome;
    dirFd = Directory(dir, outcome);
    if (dirFd < 0) return outcome;
    lastDir_ = dir;
    lastDirFd_ = dirFd;
  }
  int fd = OpenAt(dirFd, name.c_str(), kCheckFlags | O_NOFOLLOW);
  if (fd >= 0) {
    TOpenedForCheck opened = Kept(fd);
    if (opened.Outcome == TCheckOpen::kOpened) {
      opened.Shown = overlays_.LayerFileOf(fd, opened.Identity.Volume);
    }
    return opened;
  }
  if (errno == ENXIO) return Outcome(TCheckOpen::kNotRegular);
  return WhyNotOpened(dirFd, name, errno,
                      [&] { return OtherCase(dirFd, std::string(dirName), name); });
}

TOpenedForCheck CheckOpeners::OpenSourceOnce(const std::string& path) {
  TOpenedForCheck opened;
  opened.Outcome = TCheckOpen::kMissing;
  // The name below the directory the last source was found in: where it is there as spelled, the
  // resolver would find it there too, its directory's components being those it found last.
  const size_t cut = path.find_last_of("\\/");
  const std::string_view name =
      cut == std::string::npos ? std::string_view() : std::string_view(path).substr(cut + 1);
  const bool named = !name.empty() && name != "." && name != "..";
  if (named && !lastSourceDir_.empty() && lastSourceDir_.size() == cut + 1 &&
      path.compare(0, cut + 1, lastSourceDir_) == 0) {
    std::string posixPath = lastPosixDir_;
    posixPath += name;
    opened = sources_.Open(posixPath);
    if (opened.Outcome != TCheckOpen::kMissing) return Finished(std::move(opened));
  }
  lastSourceDir_.clear();
  bool probed = false;
  // Opened where the resolver looks first, as a file to read is opened.
  auto openFirst = [&](const std::string& posixPath) {
    opened = sources_.Open(posixPath);
    probed = true;
    return opened.Outcome != TCheckOpen::kMissing;
  };
  std::string posixPath;
  if (!resolver_.Resolve(path, posixPath, openFirst)) return opened;
  if (!probed || opened.Outcome == TCheckOpen::kMissing) opened = sources_.Open(posixPath);
  // Only a full path whose name the resolver kept as a component of its own.
  const size_t slash = posixPath.rfind('/');
  if (named && path.size() > 2 && path[1] == ':' && slash != std::string::npos && slash > 0) {
    lastSourceDir_.assign(path, 0, cut + 1);
    lastPosixDir_.assign(posixPath, 0, slash + 1);
  }
  return Finished(std::move(opened));
}

TOpenedForCheck CheckOpeners::Finished(TOpenedForCheck opened) {
  if (opened.Outcome == TCheckOpen::kOpened) {
    opened.Time = PackedLocalTime(WriteTimeSeconds(opened.WriteTime), utcOffset_);
    opened.Shown = sourceOverlays_.LayerFileOf(static_cast<PosixFile&>(*opened.File).Descriptor(),
                                               opened.Identity.Volume);
  }
  return opened;
}

TOpenedForCheck CheckOpeners::OpenCopyOnce(const std::string& root, const std::string& relative) {
  if (root != root_) {
    if (!resolver_.Resolve(root, posixRoot_)) {
      root_.clear();
      return Missing();
    }
    root_ = root;
  }
  return copies_.Open(posixRoot_, relative);
}

bool CheckOpeners::LetGoWhereOutOfFiles(const TOpenedForCheck& opened) {
  if (!opened.OutOfFiles) return false;
  sources_.LetGo();
  copies_.LetGo();
  return true;
}

TOpenedForCheck CheckOpeners::OpenSource(const std::string& path) {
  TOpenedForCheck opened = OpenSourceOnce(path);
  return LetGoWhereOutOfFiles(opened) ? OpenSourceOnce(path) : std::move(opened);
}

TOpenedForCheck CheckOpeners::OpenCopy(const std::string& root, const std::string& relative) {
  TOpenedForCheck opened = OpenCopyOnce(root, relative);
  return LetGoWhereOutOfFiles(opened) ? OpenCopyOnce(root, relative) : std::move(opened);
}

std::string CheckOpeners::LastErrorText() {
  const int error = errno;
  return error == 0 ? std::string() : std::strerror(error);
}

}  // namespace veltrix::posix
