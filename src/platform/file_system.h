// The files and directories the program reads and writes, behind an interface of their own: a
// phase that works on a tree is handed this and nothing more of the platform. Platform provides it
// for the real systems; tests have one in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform_file.h"

namespace veltrix {

// Attribute bits of a directory entry, as the file system reports them.
inline constexpr uint32_t faReadOnly = 1;
inline constexpr uint32_t faHidden = 2;
inline constexpr uint32_t faSysFile = 4;
inline constexpr uint32_t faVolumeID = 8;
inline constexpr uint32_t faDirectory = 16;
inline constexpr uint32_t faArchive = 32;
inline constexpr uint32_t faAnyFile = 63;

// A link that a walk of the tree does not follow, as a listing asked for them shows it.
enum class TLinkNotFollowed : uint8_t {
  kNone,  // no such link: a file, a directory, or a link to a file, which stands for its target
  kToDirectory,  // a symbolic link to a directory, or a junction: entered, a cycle would never end
  kDangling,     // a symbolic link to nothing the system can reach
};

// One directory entry, as an enumeration returns it.
struct TSearchRec {
  std::string Name;  // long name, without a path
  uint32_t Attr = 0;
  int32_t Time = 0;  // last write, local time, packed DOS date-time
  // Last write, UTC, in units of 100 ns since 1970 (as fine as either system keeps it): the same
  // whatever the time zone or daylight saving time, where a packed local time moves with them,
  // and apart for two writes within one second.
  int64_t WriteTime = 0;
  uint32_t SizeHigh = 0;
  uint32_t SizeLow = 0;
  // A link a walk does not follow, only from a listing asked for them
  // (DirEnumeration::ShowLinksNotFollowed); its attributes, time and size are 0 then. Where it
  // points: the full path of the directory it leads to, in the program's form; for a dangling
  // link its own text (empty where the system does not tell it), and why it leads nowhere.
  TLinkNotFollowed Link = TLinkNotFollowed::kNone;
  std::string LinkTarget;
  std::string LinkFailure;
};

// What an entry of a directory is, as the directory itself shows it: a link is not followed, but
// what it names is told, because the command interpreter takes a link to a directory for a
// directory.
enum class TEntryKind : uint8_t {
  kFile,
  kDirectory,
  kLinkToFile,       // a symbolic link to a file
  kLinkToDirectory,  // a symbolic link to a directory, or a junction
  kDanglingLink,     // a symbolic link to nothing
  kOther,            // a FIFO, a socket, a device
};

// One entry of a directory's raw listing: every name the directory holds, whatever its kind.
struct TNameEntry {
  std::string Name;
  TEntryKind Kind = TEntryKind::kFile;
  bool HiddenOrSystem = false;  // hidden or system on Windows; a dot name on POSIX
  // The short (8.3) name the file system keeps beside the long one, empty when it keeps none;
  // none at all where the platform cannot tell, as on POSIX, where Wine or a Windows machine
  // reading the files makes short names of its own.
  std::optional<std::string> ShortName;

  // A directory of its own, which a walk of the tree may enter: no link to one.
  bool IsDirectory() const { return Kind == TEntryKind::kDirectory; }
};

// Which file an open file is, whatever path reached it: the device and inode on POSIX, the volume
// serial number and file index on Windows.
struct TFileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// An open directory enumeration. Closing it is destroying it.
class DirEnumeration {
 public:
  virtual ~DirEnumeration() = default;
  // Fills rec with the next entry; false when there is none left or the listing failed.
  virtual bool Next(TSearchRec& rec) = 0;
  // Once Next has returned false: why the listing ended before its end, in words; empty when it
  // reached its end.
  virtual std::string FailureText() { return {}; }
  // From now on Next returns the links a walk does not follow (TSearchRec::Link) as well, which it
  // passes over otherwise: a walk that leaves out what they lead to can say so.
  virtual void ShowLinksNotFollowed() {}
};

// What opening a file to check a copy found there.
enum class TCheckOpen {
  kOpened,      // a regular file, open for reading
  kMissing,     // nothing of that name
  kLink,        // a symbolic link, a junction or another reparse point
  kNotRegular,  // a FIFO, a socket, a device
  kFailed,      // there, but it cannot be read
};

struct TOpenedForCheck {
  TCheckOpen Outcome = TCheckOpen::kFailed;
  std::unique_ptr<PlatformFile> File;  // kOpened only
  TFileIdentity Identity;              // kOpened only
  int64_t Size = 0;                    // kOpened only: its size in bytes when it was opened
  int64_t WriteTime = 0;               // kOpened only: its last write, as TSearchRec tells it
  int32_t Time = 0;                    // kOpened only: the same, packed local
  // kOpened, where the file lies on a mount that shows the files of other directories (an
  // overlay): the file it reads there, which may be the other side of the check itself.
  std::optional<TFileIdentity> Shown;
  std::string Reason;  // kMissing and kFailed: the system's words
  // kMissing, where the system keeps letter case: the name found in place of the one asked for in
  // another letter case, if any (A.TXT for a.txt).
  std::string OtherCase;
  // kFailed because the process may open no more files (its limit, or the system's, is reached):
  // nothing is known of the file itself.
  bool OutOfFiles = false;
};

// Opens the two sides of copies for a check, as FileSystem's OpenSourceForCheck and
// OpenCopyForCheck do, with what it keeps at hand (open directories) its own: one serves one
// thread at a time, and several serve several threads at once.
class CheckOpener {
 public:
  virtual ~CheckOpener() = default;
  virtual TOpenedForCheck OpenSource(const std::string& path) = 0;
  virtual TOpenedForCheck OpenCopy(const std::string& root, const std::string& relative) = 0;
  // Why the last open, or read of a file it opened, failed on the calling thread, in words.
  virtual std::string LastErrorText() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a listing of the entries matching pattern (a directory, a separator and a name that may
  // hold * and ?); an empty one when nothing matches. nullptr when the directory cannot be
  // listed, with LastErrorText saying why.
  virtual std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) = 0;
  // Every entry of the directory dir (with or without its separator), whatever its kind, by name
  // and kind, in no particular order: what the command interpreter sees there, which the scan's
  // listing does not show in full (links to directories, FIFOs). False when dir cannot be listed
  // to its end, with the entries read before kept.
  virtual bool ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) = 0;
  // Whether the short names of dir's entries, where ListEntries tells none, may be made by
  // Windows' rules: on a file system that keeps short names of its own (FAT), which Wine reads
  // from it. Elsewhere Wine makes its own, by its one rule.
  virtual bool ShortNamesByWindowsRules(const std::string& dir) {
    (void)dir;
    return true;
  }
  // The current directory, a full path in the program's form (C:\DATA, \\SRV\SHARE\DIR); for
  // drive, a letter, the one Windows keeps for that drive. Empty when the system cannot tell.
  virtual std::string CurrentDirectory(char drive = 0) = 0;
  // The one full path of what path (a full path) names, whatever way it was reached: every link
  // (and junction) in it followed, each name spelled as the file system keeps it, no separator
  // at its end but a drive's root's. Empty when it names nothing that exists, or the system cannot
  // tell.
  virtual std::string CanonicalPath(const std::string& path) {
    (void)path;
    return {};
  }
  // What the volume holding dir, an existing directory, calls itself, the same wherever and
  // whenever it is mounted: its file system's UUID or serial number (Windows': 1234-ABCD, as vol
  // shows it). Empty where the system tells none.
  virtual std::string VolumeId(const std::string& dir) {
    (void)dir;
    return {};
  }
  // True when path names an existing directory.
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Whether the file system the program reads keeps two names that differ only in letter case
  // apart (POSIX), so that a copy must have each name exactly; Windows finds a name in any case.
  virtual bool NamesKeepLetterCase() = 0;
  // Lets the file name, in the current directory, be run as a program; true where nothing needs
  // doing for it.
  virtual bool MakeExecutable(const std::string& name) {
    (void)name;
    return true;
  }
  // How many directories (directories true) or files the file system finds for pattern, a
  // directory and a name that may hold '?', as the command interpreter's for /d and copy ask it;
  // -1 where the program's own rules are all there is to go by (POSIX).
  virtual int CountPatternMatches(const std::string& pattern, bool directories) {
    (void)pattern;
    (void)directories;
    return -1;
  }
  virtual bool RemoveFile(const std::string& path) = 0;
  // Gives the file from the name to, replacing a file of that name in one step; false on failure.
  virtual bool RenameFile(const std::string& from, const std::string& to) = 0;

  // Creates name in the current directory, replacing a file of that name; others may only read it
  // while it is open. nullptr on failure.
  virtual std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) = 0;
  // nullptr on failure.
  virtual std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) = 0;
  // Opens path to read from its start and to append to its end (every write lands there),
  // creating it empty when it is missing, and holds it alone until it is closed: two processes
  // that add to one file this way never interleave. Waits up to waitSeconds while another holds
  // it. nullptr on failure, or when it is still held, with LastErrorText saying why.
  virtual std::unique_ptr<PlatformFile> OpenForAppending(const std::string& path,
                                                         int waitSeconds) = 0;
  // Whether path could be opened by OpenForAppending now, as far as the system's rights go: an
  // existing file for writing, a missing one created in its directory. Nothing is held, made or
  // changed; another program's hold is no reason against it. False, with LastErrorText saying why,
  // where it could not.
  virtual bool CanAppendTo(const std::string& path) = 0;
  // Opens the source file path to compare a copy with: a link is followed, as a copy follows it,
  // but only a regular file is opened, and nothing is opened in a way that can block.
  virtual TOpenedForCheck OpenSourceForCheck(const std::string& path) = 0;
  // Opens the copy relative (names separated by '\') below the directory root, which is reached
  // as it is, links included: nothing below root is followed, and only a regular file is opened,
  // never in a way that can block. Where the system keeps letter case, every name must match
  // exactly.
  virtual TOpenedForCheck OpenCopyForCheck(const std::string& root,
                                           const std::string& relative) = 0;
  // Why the last failed call failed, in words, for the failure's message.
  virtual std::string LastErrorText() = 0;
  // A check's opener of its own, for a thread other than the one that calls this file system;
  // nullptr where the file system serves one thread only, and a check then opens every file here.
  virtual std::unique_ptr<CheckOpener> NewCheckOpener() { return nullptr; }
};

}  // namespace veltrix
