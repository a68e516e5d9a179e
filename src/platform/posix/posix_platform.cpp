// The platform on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/posix/locale_formats.h"
#include "platform/posix/path_resolver.h"
#include "util/datetime.h"

namespace veltrix {

namespace {

using posix::PathResolver;

class PosixFile : public PlatformFile {
 public:
  PosixFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~PosixFile() override {
    if (owned_ && fd_ >= 0) close(fd_);
  }

  bool Write(std::string_view data) override {
    while (!data.empty()) {
      ssize_t n = write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  bool Read(char* buf, size_t size, size_t& got) override {
    ssize_t n;
    do {
      n = read(fd_, buf, size);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    got = static_cast<size_t>(n);
    return true;
  }

  bool Close() override {
    if (!owned_) return true;
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
  bool owned_;
};

char FoldAz(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The order NTFS lists a directory in: names compared with a to z upper-cased, byte by byte.
bool ListingOrder(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(FoldAz(a[i]));
    auto cb = static_cast<unsigned char>(FoldAz(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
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
    if (*pattern != '?' && FoldAz(*pattern) != FoldAz(*name)) return false;
  }
}

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?") != std::string::npos;
}

class PosixEnumeration : public DirEnumeration {
 public:
  PosixEnumeration(int dirFd, std::vector<std::string> names, long utcOffset)
      : dirFd_(dirFd), names_(std::move(names)), utcOffset_(utcOffset) {}
  ~PosixEnumeration() override { close(dirFd_); }

  bool Next(TSearchRec& rec) override {
    while (next_ < names_.size()) {
      const std::string& name = names_[next_++];
      if (Fill(name, rec)) return true;
    }
    return false;
  }

 private:
  // Only what a copy can reproduce is listed: regular files (a link to one stands for its target)
  // and real directories. A link to a directory is not entered, so no link cycle can be followed.
  bool Fill(const std::string& name, TSearchRec& rec) {
    struct stat st;
    if (fstatat(dirFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      if (fstatat(dirFd_, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
    } else if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
      return false;
    }
    rec.Name = name;
    // A backslash separates components in every path the program builds: a name holding one
    // would name another file. It reads as '?', a character no Windows name has, as under Wine.
    std::replace(rec.Name.begin(), rec.Name.end(), '\\', '?');
    rec.Attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (name[0] == '.') rec.Attr |= faHidden;
    if ((st.st_mode & S_IWUSR) == 0) rec.Attr |= faReadOnly;
    auto size = static_cast<uint64_t>(S_ISDIR(st.st_mode) ? 0 : st.st_size);
    rec.SizeHigh = static_cast<uint32_t>(size >> 32);
    rec.SizeLow = static_cast<uint32_t>(size);
    rec.Time = PackedLocalTime(st.st_mtim.tv_sec);
    return true;
  }

  int32_t PackedLocalTime(time_t t) const {
    time_t local = t + utcOffset_;
    struct tm fields;
    if (gmtime_r(&local, &fields) == nullptr) {
      return PackDosDateTime({t < 0 ? 1 : 9999, 1, 1, 0, 0, 0});  // beyond any calendar: clamp
    }
    return PackDosDateTime({fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
                            fields.tm_hour, fields.tm_min, fields.tm_sec});
  }

  int dirFd_;
  std::vector<std::string> names_;
  size_t next_ = 0;
  long utcOffset_;
};

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv) : stdout_(1, false), stderr_(2, false) {
    for (int i = 0; i < argc; ++i) {
      if (i == 0 || argv[i][0] != '\0') params_.emplace_back(argv[i]);
    }
    if (params_.empty()) params_.emplace_back("VeltrixDate");
    setlocale(LC_TIME, "");
    setlocale(LC_COLLATE, "");
    cCollation_ = IsCLocale(setlocale(LC_COLLATE, nullptr));
    time_t now = time(nullptr);
    struct tm fields;
    utcOffset_ = localtime_r(&now, &fields) != nullptr ? fields.tm_gmtoff : 0;
  }

  std::vector<std::string> CommandLineParams() override { return params_; }

  std::string ModuleName() override {
    const std::string& path = params_[0];
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }

  std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) override {
    size_t split = pattern.find_last_of("\\/");
    std::string dir;
    std::string namePattern;
    if (split != std::string::npos) {
      dir = pattern.substr(0, split + 1);
      namePattern = pattern.substr(split + 1);
    } else if (pattern.size() >= 2 && pattern[1] == ':') {
      dir = pattern.substr(0, 2);
      namePattern = pattern.substr(2);
    } else {
      namePattern = pattern;
    }
    std::string posixDir = ".";
    if (!dir.empty() && !resolver_.Resolve(dir, posixDir)) return Fail(ENOENT);
    int fd = open(posixDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Fail(errno);
    int listFd = dup(fd);
    DIR* d = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (d == nullptr) {
      int error = errno;
      if (listFd >= 0) close(listFd);
      close(fd);
      return Fail(error);
    }
    std::vector<std::string> names;
    std::string exactMatch;
    bool wildcard = HasWildcard(namePattern);
    while (dirent* e = readdir(d)) {
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (wildcard ? MatchesPattern(namePattern.c_str(), name)
                   : posix::SameNameIgnoringCase(name, namePattern)) {
        names.emplace_back(name);
      }
    }
    closedir(d);
    if (!wildcard && names.size() > 1) {
      // A plain name finds its exact spelling first, then the first spelling ignoring case.
      auto exact = std::find(names.begin(), names.end(), namePattern);
      names = {exact != names.end() ? *exact : *std::min_element(names.begin(), names.end())};
    }
    std::sort(names.begin(), names.end(), ListingOrder);
    return std::make_unique<PosixEnumeration>(fd, std::move(names), utcOffset_);
  }

  bool DirectoryExists(const std::string& path) override {
    std::string posixPath;
    struct stat st;
    return resolver_.Resolve(path, posixPath) && stat(posixPath.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
  }

  bool RemoveFile(const std::string& path) override {
    std::string posixPath;
    if (!resolver_.Resolve(path, posixPath)) return Failed(ENOENT);
    return unlink(posixPath.c_str()) == 0 || Failed(errno);
  }

  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override {
    return OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC);
  }

  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override {
    return OpenFile(name, O_RDONLY);
  }

  PlatformFile& StandardOutput() override { return stdout_; }
  PlatformFile& StandardError() override { return stderr_; }
  bool StandardOutputIsConsole() override { return isatty(1) == 1; }

  std::string LastErrorText() override {
    int error = errno;
    return error == 0 ? std::string() : std::strerror(error);
  }

  TLocaleSettings LocaleSettings() override {
    TLocaleSettings settings;
    if (IsCLocale(setlocale(LC_TIME, nullptr))) return settings;  // English (United States)
    for (int i = 0; i < 12; ++i) {
      settings.ShortMonthNames[i] = nl_langinfo(static_cast<nl_item>(ABMON_1 + i));
      settings.LongMonthNames[i] = nl_langinfo(static_cast<nl_item>(MON_1 + i));
    }
    for (int i = 0; i < 7; ++i) {
      settings.ShortDayNames[i] = nl_langinfo(static_cast<nl_item>(ABDAY_1 + i));
      settings.LongDayNames[i] = nl_langinfo(static_cast<nl_item>(DAY_1 + i));
    }
    posix::ApplyLocaleFormats(nl_langinfo(D_FMT), nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM),
                              nl_langinfo(AM_STR), nl_langinfo(PM_STR), settings);
    return settings;
  }

  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    if (cCollation_) {
      size_t n = std::min(a.size(), b.size());
      for (size_t i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(FoldLower(a[i]));
        int cb = static_cast<unsigned char>(FoldLower(b[i]));
        if (ca != cb) return ca - cb;
      }
      return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    }
    std::string fa(a);
    std::string fb(b);
    for (char& c : fa) c = FoldLower(c);
    for (char& c : fb) c = FoldLower(c);
    return strcoll(fa.c_str(), fb.c_str());
  }

  std::string ToConsoleText(std::string_view text) override { return std::string(text); }

  // A name Windows could not hold could not be copied by the script either.
  bool ToBatchText(std::string_view path, std::string& text) override {
    for (size_t i = 0; i < path.size(); ++i) {
      switch (path[i]) {
        case '"':
        case '*':
        case '?':
        case '<':
        case '>':
        case '|':
          return false;
        case ':':
          if (i != 1) return false;
          break;
        default:
          if (static_cast<unsigned char>(path[i]) < 32) return false;
      }
    }
    text.assign(path);
    return true;
  }

  void ExitProcess(int code) override { _exit(code); }

 private:
  static bool IsCLocale(const char* name) {
    if (name == nullptr) return true;
    std::string n = name;
    return n == "C" || n == "POSIX" || n == "C.UTF-8" || n == "C.utf8";
  }

  static char FoldLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }

  std::unique_ptr<PlatformFile> OpenFile(const std::string& name, int flags) {
    std::string posixPath;
    if (!resolver_.Resolve(name, posixPath)) return Fail<PlatformFile>(ENOENT);
    int fd;
    do {
      fd = open(posixPath.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      close(fd);
      errno = EISDIR;
      return nullptr;
    }
    return std::make_unique<PosixFile>(fd, true);
  }

  template <typename T = DirEnumeration>
  static std::unique_ptr<T> Fail(int error) {
    errno = error;
    return nullptr;
  }

  static bool Failed(int error) {
    errno = error;
    return false;
  }

  std::vector<std::string> params_;
  PosixFile stdout_;
  PosixFile stderr_;
  PathResolver resolver_;
  bool cCollation_ = true;
  long utcOffset_ = 0;
};

}  // namespace

std::unique_ptr<Platform> CreateOsPlatform(int argc, char** argv) {
  return std::make_unique<PosixPlatform>(argc, argv);
}

}  // namespace veltrix
