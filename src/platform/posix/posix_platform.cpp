// The platform on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/ascii.h"
#include "platform/platform.h"
#include "platform/posix/attribute_reader.h"
#include "platform/posix/check_open.h"
#include "platform/posix/command_params.h"
#include "platform/posix/interrupt_signals.h"
#include "platform/posix/iso_disc_tree.h"
#include "platform/posix/locale_formats.h"
#include "platform/posix/oem_text.h"
#include "platform/posix/path_resolver.h"
#include "platform/posix/posix_enumeration.h"
#include "platform/posix/posix_file.h"
#include "platform/utf8.h"

namespace veltrix {

namespace {

using posix::PathResolver;
using posix::PosixFile;

class PosixPlatform : public Platform {
 public:
  PosixPlatform(int argc, char** argv, std::string_view textSwitchLetters)
      : textSwitchLetters_(textSwitchLetters), stdout_(1, false), stderr_(2, false) {
    // A standard stream the program was started without is /dev/null to it: a file it opens must
    // never take descriptor 0, 1 or 2, where console text would land in it.
    for (int fd = 0; fd <= 2; ++fd) {
      if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) open("/dev/null", O_RDWR);
    }
    params_ = posix::CommandParams(argc, argv, textSwitchLetters_);
    setlocale(LC_TIME, "");
    setlocale(LC_COLLATE, "");
    oemText_ = BatchTextOfLocale();
    cCollation_ = posix::IsCLocale(setlocale(LC_COLLATE, nullptr));
    time_t now = time(nullptr);
    struct tm fields;
    utcOffset_ = localtime_r(&now, &fields) != nullptr ? fields.tm_gmtoff : 0;
  }

  std::vector<std::string> CommandLineParams() override { return params_; }

  std::string PathSpelling(const std::string& param) override {
    return posix::PathSpelling(param, textSwitchLetters_);
  }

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
    return posix::OpenDirectory(posixDir, namePattern, utcOffset_);
  }

  std::string CanonicalPath(const std::string& path) override {
    std::string posixPath;
    if (!resolver_.Resolve(path, posixPath)) return {};
    char* real = realpath(posixPath.c_str(), nullptr);
    if (real == nullptr) return {};
    const std::string found(real);
    free(real);
    // A backslash in a Linux name would split it in the program's form.
    if (found.find('\\') != std::string::npos) return {};
    std::string canonical = "Z:";
    for (char c : found) canonical += c == '/' ? '\\' : c;
    return canonical;
  }

  bool ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) override {
    std::string posixDir;
    if (!resolver_.Resolve(dir, posixDir)) {
      entries.clear();
      return Failed(ENOENT);
    }
    return posix::ListEveryEntry(posixDir, entries);
  }

  bool VolumeRoom(const std::string& dir, TVolumeRoom& room) override {
    std::string posixDir;
    if (!resolver_.Resolve(dir, posixDir)) return Failed(ENOENT);
    struct statvfs vfs;
    struct statfs fs;
    if (statvfs(posixDir.c_str(), &vfs) != 0 || statfs(posixDir.c_str(), &fs) != 0) {
      return Failed(errno);
    }
    room.FreeBytes = static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
    // FAT and exFAT tell their cluster as the block of the file system.
    room.ClusterBytes = static_cast<int64_t>(vfs.f_bsize);
    // The kernel's magic numbers: vfat and msdos, its exFAT driver, and a FUSE file system, which
    // may be any (exfat-fuse mounts as fuseblk).
    constexpr int64_t kFat = 0x4d44;
    constexpr int64_t kExfat = 0x2011bab0;
    constexpr int64_t kFuse = 0x65735546;
    const auto type = static_cast<int64_t>(fs.f_type);
    room.Fat = type == kFat    ? TVolumeRoom::TFat::kFat
               : type == kFuse ? TVolumeRoom::TFat::kUnknown
                               : TVolumeRoom::TFat::kNotFat;
    room.TypeName = type == kFat     ? "vfat"
                    : type == kExfat ? "exfat"
                    : type == kFuse  ? "fuseblk"
                                     : "";
    // A FUSE file system's inode count may be anything (exfat-fuse gives its free clusters); one
    // that counts no inodes at all (f_files 0) has no such limit. One that counts them and has none
    // left holds no further file.
    room.FreeEntries = vfs.f_files > 0 && type != kFuse ? static_cast<int64_t>(vfs.f_favail) : -1;
    room.ReadOnly = (vfs.f_flag & ST_RDONLY) != 0;
    struct stat st;
    if (stat(posixDir.c_str(), &st) != 0) return Failed(errno);
    room.Volume = std::to_string(static_cast<uint64_t>(st.st_dev));
    return true;
  }

  std::string VolumeId(const std::string& dir) override {
    std::string posixDir;
    struct stat st;
    if (!resolver_.Resolve(dir, posixDir) || stat(posixDir.c_str(), &st) != 0) return {};
    // A disc read as an image or in its drive (/V medium1.iso, /V /dev/sr0): its own volume's id,
    // not that of the directory that holds the image or the device node.
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return posix::IsoVolumeId(posixDir);
    // The UUID udev names the device by (blkid's: a FAT volume's serial, an ISO 9660 disc's
    // creation time), which the volume carries whatever drive or mount point holds it.
    constexpr const char* kByUuid = "/dev/disk/by-uuid/";
    if (DIR* uuids = opendir(kByUuid)) {
      std::string found;
      while (const dirent* entry = readdir(uuids)) {
        struct stat device;
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && stat((kByUuid + name).c_str(), &device) == 0 &&
            S_ISBLK(device.st_mode) && device.st_rdev == st.st_dev) {
          found = name;
          break;
        }
      }
      closedir(uuids);
      if (!found.empty()) return found;
    }
    // Else the file system's own id, where it tells one (ext4, XFS and Btrfs make it of their
    // UUID).
    struct statfs fs;
    if (statfs(posixDir.c_str(), &fs) != 0) return {};
    unsigned words[2];
    static_assert(sizeof(fs.f_fsid) == sizeof(words));
    std::memcpy(words, &fs.f_fsid, sizeof(words));
    if (words[0] == 0 && words[1] == 0) return {};
    char text[20];
    std::snprintf(text, sizeof(text), "%08x%08x", words[0], words[1]);
    return text;
  }

  bool ShortNamesByWindowsRules(const std::string& dir) override {
    constexpr decltype(statfs::f_type) kFatMagic = 0x4d44;  // MSDOS_SUPER_MAGIC: vfat, msdos
    std::string posixDir;
    struct statfs fs;
    // A file system that cannot be asked is taken for one that may keep them.
    return !resolver_.Resolve(dir, posixDir) || statfs(posixDir.c_str(), &fs) != 0 ||
           fs.f_type == kFatMagic;
  }

  bool NamesKeepLetterCase() override { return true; }

  bool DirectoryExists(const std::string& path) override {
    std::string posixPath;
    struct stat st;
    return resolver_.Resolve(path, posixPath) && stat(posixPath.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode);
  }

  std::string CurrentDirectory(char drive) override {
    // Every other drive of the program's is empty: its root.
    if (drive != 0 && UpperAz(drive) != 'Z') return std::string(1, drive) + ":\\";
    std::string cwd(4096, '\0');
    while (getcwd(cwd.data(), cwd.size()) == nullptr) {
      if (errno != ERANGE) return {};
      cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::strlen(cwd.c_str()));
    std::replace(cwd.begin(), cwd.end(), '/', '\\');
    return "Z:" + cwd;
  }

  std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& path,
                                                        size_t limit) override {
    std::vector<std::string> found = posix::DirectoriesNamedIgnoringCase(path, limit);
    for (std::string& dir : found) {
      std::replace(dir.begin(), dir.end(), '/', '\\');
      dir.insert(0, "Z:");
    }
    return found;
  }

  std::string NativePath(const std::string& path) override {
    std::string posixPath;
    return resolver_.Resolve(path, posixPath) ? posixPath : std::string();
  }

  bool MakeExecutable(const std::string& name) override {
    std::string posixPath;
    if (!resolver_.Resolve(name, posixPath)) return Failed(ENOENT);
    return chmod(posixPath.c_str(), 0755) == 0 || Failed(errno);
  }

  bool RemoveFile(const std::string& path) override {
    std::string posixPath;
    if (!resolver_.Resolve(path, posixPath)) return Failed(ENOENT);
    return unlink(posixPath.c_str()) == 0 || Failed(errno);
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    std::string posixFrom;
    std::string posixTo;
    if (!resolver_.Resolve(from, posixFrom) || !resolver_.Resolve(to, posixTo)) {
      return Failed(ENOENT);
    }
    return rename(posixFrom.c_str(), posixTo.c_str()) == 0 || Failed(errno);
  }

  // An advisory lock on the directory itself, which every run takes before it touches a file:
  // what the Windows build's share modes do for its files, for the whole run and before it writes.
  bool HoldRunDirectory() override {
    if (runDirectoryFd_ >= 0) return true;
    int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = errno;
      close(fd);
      errno = error == EWOULDBLOCK ? EBUSY : error;
      return false;
    }
    runDirectoryFd_ = fd;
    return true;
  }

  void WatchInterrupts() override { posix::WatchInterruptSignals(); }
  bool Interrupted() override { return posix::InterruptRequested(); }

  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override {
    return OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC);
  }

  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override {
    return OpenFile(name, O_RDONLY);
  }

  std::unique_ptr<PlatformFile> OpenForAppending(const std::string& path,
                                                 int waitSeconds) override {
    std::unique_ptr<PosixFile> file = OpenFile(path, O_RDWR | O_CREAT | O_APPEND);
    if (file == nullptr) return nullptr;
    // Asked without waiting, every tenth of a second: a lock that waits would not end at a stop.
    for (int tries = waitSeconds * 10;; --tries) {
      if (flock(file->Descriptor(), LOCK_EX | LOCK_NB) == 0) return file;
      if (errno != EWOULDBLOCK || tries <= 0 || posix::InterruptRequested()) return nullptr;
      usleep(100000);
    }
  }

  bool CanAppendTo(const std::string& path) override {
    std::string posixPath;
    if (!resolver_.Resolve(path, posixPath)) return Failed(ENOENT);
    // Opened for writing and closed at once, which changes nothing of it; O_NONBLOCK: a FIFO
    // there fails at once (ENXIO) instead of waiting for a reader.
    int fd = open(posixPath.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    if (errno != ENOENT) return false;
    // Missing: its directory must let a file be made there. access() says EROFS for a volume
    // mounted read-only, and ENOENT for a directory that is not there.
    const size_t slash = posixPath.rfind('/');
    const std::string dir = slash == 0 ? "/" : posixPath.substr(0, slash);
    return access(slash == std::string::npos ? "." : dir.c_str(), W_OK | X_OK) == 0;
  }

  TOpenedForCheck OpenSourceForCheck(const std::string& path) override {
    return Checks().OpenSource(path);
  }

  std::unique_ptr<DiscTree> OpenDiscTree(const std::string& path, std::string& why) override {
    std::string posixPath;
    if (!resolver_.Resolve(path, posixPath)) {
      why = kDiscNotThere;
      return nullptr;
    }
    return posix::OpenIsoDiscTree(posixPath, why);
  }

  TOpenedForCheck OpenCopyForCheck(const std::string& root, const std::string& relative) override {
    return Checks().OpenCopy(root, relative);
  }

  std::unique_ptr<CheckOpener> NewCheckOpener() override {
    return std::make_unique<posix::CheckOpeners>(utcOffset_);
  }

  PlatformFile& StandardOutput() override { return stdout_; }
  PlatformFile& StandardError() override { return stderr_; }
  bool StandardOutputIsConsole() override { return isatty(1) == 1; }

  std::string LastErrorText() override {
    int error = errno;
    return error == 0 ? std::string() : std::strerror(error);
  }

  int32_t PackedLocalTimeFromNow(int64_t seconds) override {
    return posix::PackedLocalTime(int64_t{time(nullptr)} + seconds, utcOffset_);
  }

  TLocaleSettings LocaleSettings() override { return posix::ReadLocaleSettings(); }

  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    if (cCollation_) return CompareFolded<LowerAz>(a, b);
    std::string fa(a);
    std::string fb(b);
    for (char& c : fa) c = LowerAz(c);
    for (char& c : fb) c = LowerAz(c);
    return strcoll(fa.c_str(), fb.c_str());
  }

  std::string ToConsoleText(std::string_view text) override { return std::string(text); }

  // The script is for Wine's command interpreter, which reads it in the OEM code page of the
  // locale: a name is written there where it can be, and cannot be copied where it cannot.
  bool ToBatchText(std::string_view path, std::string& text) override {
    if (IsAscii(path)) {
      text += path;
      return true;
    }
    return oemText_->Append(path, text);
  }

  bool InterpreterSeesName(std::string_view name) override { return IsWellFormedUtf8(name); }

  bool FromBatchText(std::string_view line, std::string& text) override {
    text.clear();
    if (IsAscii(line)) {
      text.assign(line);
      return true;
    }
    return oemText_->AppendReadBack(line, text);
  }

  void ExitProcess(int code) override { _exit(code); }

 private:
  // Wine reads file names in the locale's character set; in one that is only ASCII (C, POSIX)
  // they are taken as UTF-8, as the file system holds them today.
  static std::unique_ptr<posix::OemText> BatchTextOfLocale() {
    const char* name = setlocale(LC_CTYPE, "");
    std::string localeName = name != nullptr ? name : "C";
    std::string charset = nl_langinfo(CODESET);
    if (charset == "ANSI_X3.4-1968" || charset == "ASCII") charset = "UTF-8";
    setlocale(LC_CTYPE, "C");
    return std::make_unique<posix::OemText>(posix::OemCodePageOf(localeName), charset);
  }

  std::unique_ptr<PosixFile> OpenFile(const std::string& name, int flags) {
    std::string posixPath;
    int fd = -1;
    // A file to read is opened where the resolver looks first, which shows it to exist; a file to
    // create is not, where the name may yet be found in another letter case.
    auto openFirst = [&](const std::string& path) {
      fd = posix::OpenRunFile(path, flags);
      return fd >= 0;
    };
    bool resolved = (flags & O_CREAT) == 0 ? resolver_.Resolve(name, posixPath, openFirst)
                                           : resolver_.Resolve(name, posixPath);
    if (!resolved) return Fail<PosixFile>(ENOENT);
    if (fd < 0) fd = posix::OpenRunFile(posixPath, flags);
    if (fd < 0) return nullptr;
    // A directory opens for reading here, though not on Windows; its first read fails with
    // EISDIR, and that is what the reader is told. Opened for writing, it fails at once.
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

  std::string textSwitchLetters_;
  std::vector<std::string> params_;
  PosixFile stdout_;
  PosixFile stderr_;
  PathResolver resolver_;
  // What a check opens its sources and copies with, made at its first file.
  posix::CheckOpeners& Checks() {
    if (checks_ == nullptr) checks_ = std::make_unique<posix::CheckOpeners>(utcOffset_);
    return *checks_;
  }
  std::unique_ptr<posix::CheckOpeners> checks_;
  std::unique_ptr<posix::OemText> oemText_;
  bool cCollation_ = true;
  long utcOffset_ = 0;
  int runDirectoryFd_ = -1;  // open, and locked, from HoldRunDirectory to the end
};

}  // namespace

std::unique_ptr<Platform> CreateOsPlatform(int argc, char** argv,
                                           std::string_view textSwitchLetters) {
  return std::make_unique<PosixPlatform>(argc, argv, textSwitchLetters);
}

}  // namespace veltrix
