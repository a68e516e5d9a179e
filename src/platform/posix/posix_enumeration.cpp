#include "platform/posix/posix_enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/attribute_reader.h"
#include "platform/posix/path_resolver.h"

namespace veltrix::posix {

namespace {

// The order NTFS lists a directory in: names compared with a to z upper-cased, byte by byte.
bool ListingOrder(const std::string& a, const std::string& b) {
  int folded = CompareFolded<UpperAz>(a, b);
  if (folded != 0) return folded < 0;
  return a < b;  // names that differ in case only: a fixed order all the same
}

// Windows wildcard match, a to z case ignored; a trailing ".*" also matches a name without a dot.
bool MatchesPattern(const char* pattern, const char* name) {
  for (;; ++pattern, ++name) {
    if (*pattern == '\0') return *name == '\0';
    if (*pattern == '*') {
      if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
      for (const char* rest = name;; ++rest) {
        if (MatchesPattern(pattern + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*pattern == '.' && std::strcmp(pattern, ".*") == 0 && *name == '\0') return true;
    if (*name == '\0') return false;
    if (*pattern != '?' && UpperAz(*pattern) != UpperAz(*name)) return false;
  }
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

// Hands each entry of d but . and .. to take, then closes d; returns what ended the reading early
// (readdir's errno), 0 when it reached the end.
template <typename Take>
int ReadEntries(DIR* d, Take take) {
  // readdir leaves errno alone at the end of the directory and sets it on a failure.
  errno = 0;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) take(*e);
    errno = 0;
  }
  int readError = errno;
  closedir(d);
  return readError;
}

// A POSIX path in the program's form: on Z:, with backslashes.
std::string ProgramPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

class PosixEnumeration : public DirEnumeration {
 public:
  PosixEnumeration(std::shared_ptr<AttributeReader> entries, int readError, std::string posixDir)
      : entries_(std::move(entries)), readError_(readError), posixDir_(std::move(posixDir)) {
    if (posixDir_.empty() || posixDir_.back() != '/') posixDir_ += '/';
  }
  // The helper may hold the entries and the directory a moment longer.
  ~PosixEnumeration() override { entries_->Close(); }

  bool Next(TSearchRec& rec) override {
    while (next_ < entries_->size()) {
      size_t i = next_++;
      const EntryAttributes& entry = entries_->Get(i);
      if (!entry.Listed && (!showLinks_ || entry.Link == TLinkNotFollowed::kNone)) continue;
      rec.Name = entries_->Name(i);
      // A backslash separates components in every path the program builds: a name holding one
      // would name another file. It reads as '?', a character no Windows name has, as under Wine.
      std::replace(rec.Name.begin(), rec.Name.end(), '\\', '?');
      rec.Attr = entry.Attr;
      rec.SizeHigh = static_cast<uint32_t>(entry.Size >> 32);
      rec.SizeLow = static_cast<uint32_t>(entry.Size);
      rec.Time = entry.Time;
      rec.WriteTime = entry.WriteTime;
      rec.Link = entry.Link;
      rec.LinkTarget.clear();
      rec.LinkFailure.clear();
      if (!entry.Listed) ReadLink(entries_->Name(i), entry, rec);
      return true;
    }
    return false;
  }

  void ShowLinksNotFollowed() override { showLinks_ = true; }

  std::string FailureText() override {
    return next_ < entries_->size() || readError_ == 0 ? std::string() : std::strerror(readError_);
  }

 private:
  // Where the link name, one a walk does not follow, points: the directory it leads to, every
  // link on the way followed; or, leading nowhere, its own text and why.
  void ReadLink(const std::string& name, const EntryAttributes& entry, TSearchRec& rec) {
    const std::string path = posixDir_ + name;
    if (entry.Link == TLinkNotFollowed::kToDirectory) {
      if (char* resolved = realpath(path.c_str(), nullptr)) {
        rec.LinkTarget = ProgramPath(resolved);
        free(resolved);
        return;
      }
    }
    std::string text(PATH_MAX, '\0');
    const ssize_t length = readlink(path.c_str(), text.data(), text.size());
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    rec.LinkTarget = text;
    if (entry.Link == TLinkNotFollowed::kDangling) rec.LinkFailure = std::strerror(entry.LinkError);
  }

  std::shared_ptr<AttributeReader> entries_;
  size_t next_ = 0;
  int readError_;           // what ended reading the directory's names early; 0 when none did
  std::string posixDir_;    // the listed directory, with its separator
  bool showLinks_ = false;  // ShowLinksNotFollowed
};

}  // namespace

std::unique_ptr<DirEnumeration> OpenDirectory(const std::string& posixDir,
                                              const std::string& namePattern, long utcOffset) {
  int fd = open(posixDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  int listFd = dup(fd);
  DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
  if (d == nullptr) {
    int error = errno;
    if (listFd >= 0) close(listFd);
    close(fd);
    errno = error;
    return nullptr;
  }
  std::vector<std::string> names;
  bool wildcard = HasWildcard(namePattern);
  int readError = ReadEntries(d, [&](const dirent& e) {
    if (wildcard ? MatchesPattern(namePattern.c_str(), e.d_name)
                 : SameNameIgnoringCase(e.d_name, namePattern)) {
      names.emplace_back(e.d_name);
    }
  });
  if (!wildcard && names.size() > 1) {
    // A plain name finds its exact spelling first, then the first spelling ignoring case.
    auto exact = std::find(names.begin(), names.end(), namePattern);
    names = {exact != names.end() ? *exact : *std::min_element(names.begin(), names.end())};
  }
  std::sort(names.begin(), names.end(), ListingOrder);
  auto entries = std::make_shared<AttributeReader>(fd, std::move(names), utcOffset);
  entries->StartHelper();
  return std::make_unique<PosixEnumeration>(std::move(entries), readError, posixDir);
}

TEntryKind KindOf(int dirFd, const char* name) {
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return TEntryKind::kDanglingLink;
  if (S_ISREG(st.st_mode)) return TEntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return TEntryKind::kDirectory;
  if (!S_ISLNK(st.st_mode)) return TEntryKind::kOther;
  if (fstatat(dirFd, name, &st, 0) != 0) return TEntryKind::kDanglingLink;
  return S_ISDIR(st.st_mode) ? TEntryKind::kLinkToDirectory : TEntryKind::kLinkToFile;
}

bool ListEveryEntry(const std::string& posixDir, std::vector<TNameEntry>& entries) {
  entries.clear();
  DIR* d = opendir(posixDir.c_str());
  if (d == nullptr) return false;
  const int dirFd = dirfd(d);
  int readError = ReadEntries(d, [&](const dirent& e) {
    TEntryKind kind;
    switch (e.d_type) {
      case DT_REG:
        kind = TEntryKind::kFile;
        break;
      case DT_DIR:
        kind = TEntryKind::kDirectory;
        break;
      case DT_FIFO:
      case DT_SOCK:
      case DT_CHR:
      case DT_BLK:
        kind = TEntryKind::kOther;
        break;
      default:  // a link, or a file system that keeps no kinds
        kind = KindOf(dirFd, e.d_name);
    }
    TNameEntry& entry =
        entries.emplace_back(TNameEntry{e.d_name, kind, e.d_name[0] == '.', std::nullopt});
    // As the scan's listing shows it: a backslash would split the name in the program's paths.
    std::replace(entry.Name.begin(), entry.Name.end(), '\\', '?');
  });
  errno = readError;
  return readError == 0;
}

}  // namespace veltrix::posix
