// The operating-system services VeltrixDate uses, behind one interface.
//
// Everything outside src/platform reaches the system only through Platform::Current(). A backend
// (posix/, win32/) implements the interface; tests install a wrapper that forwards to the real
// backend and injects faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_settings.h"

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
// The room of a volume, as its file system tells it.
struct TVolumeRoom {
  int64_t FreeBytes = 0;     // what the user may still write
  int64_t ClusterBytes = 0;  // its allocation unit
  // Why ClusterBytes may not be the volume's own (Wine tells a cluster of its own; a file system
  // whose cluster the system does not tell); empty where it is.
  std::string ClusterDoubt;
  // Whether it is a FAT file system (FAT12, FAT16, FAT32), which holds no file of 4 GiB or more.
  enum class TFat : uint8_t { kUnknown, kFat, kNotFat };
  TFat Fat = TFat::kUnknown;
  std::string TypeName;      // as the system names it: vfat, exfat, fuseblk, FAT32, NTFS
  int64_t FreeEntries = -1;  // files and directories it may still hold (inodes); -1 where untold
  bool ReadOnly = false;
  std::string Volume;  // what tells it from other volumes: two directories on it give the same
};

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

// An open file: a text file of the run, or one of the standard streams.
class PlatformFile {
 public:
  virtual ~PlatformFile() = default;
  // Writes all of data; false on failure.
  virtual bool Write(std::string_view data) = 0;
  // Reads up to size bytes into buf; false on failure, got == 0 at the end of the file.
  virtual bool Read(char* buf, size_t size, size_t& got) = 0;
  // Releases the handle; false when the system reports a failure. Called once at most.
  virtual bool Close() = 0;
  // Returns once what was written is on the disk itself; false on failure.
  virtual bool Sync() { return true; }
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
};

// Why Platform::OpenDiscTree opened nothing, where nothing is at the path.
inline constexpr std::string_view kDiscNotThere = "it is not there";

// A disc's tree, read from its image file or its drive without mounting it.
class DiscTree {
 public:
  virtual ~DiscTree() = default;
  // Opens the file at relative (below the disc's root, names separated by '\') as
  // Platform::OpenCopyForCheck opens one below a directory. Its Identity is no file's of a
  // mounted file system.
  virtual TOpenedForCheck OpenForCheck(const std::string& relative) = 0;
  // Every entry below the root that is no directory, names separated by '\', appended.
  virtual void ListFiles(std::vector<std::string>& files) = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The platform in use: the OS backend that main installs, or a test's wrapper around it.
  static Platform& Current();
  // Makes p the platform in use and returns the previous one.
  static Platform* Install(Platform* p);

  // The command-line parameters, split by the program's rules; number 0 is the program's name.
  virtual std::vector<std::string> CommandLineParams() = 0;
  // How param, which the command line reads as a switch (/data, -data), is typed to be read as a
  // path instead.
  virtual std::string PathSpelling(const std::string& param) = 0;
  // The executable's file name, for the report of an unhandled failure.
  virtual std::string ModuleName() = 0;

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
  // True when path names an existing directory.
  virtual bool DirectoryExists(const std::string& path) = 0;
  // The one full path of what path (a full path) names, whatever way it was reached: every link
  // (and junction) in it followed, each name spelled as the file system keeps it, no separator
  // at its end but a drive's root's. Empty when it names nothing that exists, or the system cannot
  // tell.
  virtual std::string CanonicalPath(const std::string& path) {
    (void)path;
    return {};
  }
  // Whether the file system the program reads keeps two names that differ only in letter case
  // apart (POSIX), so that a copy must have each name exactly; Windows finds a name in any case.
  virtual bool NamesKeepLetterCase() = 0;
  // The system's own form of path (the program's, Z:\home\me on POSIX: /home/me), for scripts of
  // the system's own shell; empty where the program writes none (Windows).
  virtual std::string NativePath(const std::string& path) {
    (void)path;
    return {};
  }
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
  // The current directory, a full path in the program's form (C:\DATA, \\SRV\SHARE\DIR); for
  // drive, a letter, the one Windows keeps for that drive. Empty when the system cannot tell.
  virtual std::string CurrentDirectory(char drive = 0) = 0;
  // The existing directories that path, a full path, names when letter case is ignored as Windows'
  // file systems ignore it, at most limit of them. A file system that ignores case itself has one
  // at most; one that keeps Data beside data may have several, which a Windows program reading it
  // (Wine's command interpreter) cannot tell apart.
  virtual std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& path,
                                                                size_t limit) = 0;
  // What the volume holding dir, an existing directory, tells of its room. False, with
  // LastErrorText saying why, when it cannot be asked.
  virtual bool VolumeRoom(const std::string& dir, TVolumeRoom& room) = 0;
  // What the volume holding dir, an existing directory, calls itself, the same wherever and
  // whenever it is mounted: its file system's UUID or serial number (Windows': 1234-ABCD, as vol
  // shows it). Empty where the system tells none.
  virtual std::string VolumeId(const std::string& dir) {
    (void)dir;
    return {};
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
  // The tree of the disc whose image, or drive, path is (an ISO 9660 file, a block device), read
  // as its Rock Ridge names (or Joliet's where it has none); null, with why in words, where path
  // holds none this build reads.
  virtual std::unique_ptr<DiscTree> OpenDiscTree(const std::string& path, std::string& why) {
    (void)path;
    why =
        "this build reads no disc image: mount it (Windows opens an image with a double click) "
        "and give the drive or directory it is mounted on";
    return nullptr;
  }
  virtual TOpenedForCheck OpenCopyForCheck(const std::string& root,
                                           const std::string& relative) = 0;
  virtual PlatformFile& StandardOutput() = 0;
  virtual PlatformFile& StandardError() = 0;
  virtual bool StandardOutputIsConsole() = 0;
  // Why the last failed call failed, in words, for the failure's message.
  virtual std::string LastErrorText() = 0;

  // The moment seconds from now as a file's time is kept: local time with the offset from UTC in
  // force now, packed.
  virtual int32_t PackedLocalTimeFromNow(int64_t seconds) = 0;

  virtual TLocaleSettings LocaleSettings() = 0;
  // The locale's comparison with letter case ignored: negative, zero or positive.
  virtual int CompareTextIgnoreCase(std::string_view a, std::string_view b) = 0;
  // The program keeps its text in UTF-8 where the system's own form differs (Windows); these
  // convert at the edges.
  // Text as the console shows it (the console's code page where that differs from UTF-8).
  virtual std::string ToConsoleText(std::string_view text) = 0;
  // Whether the three below change text at all; where they do not, callers may pass them over.
  virtual bool TextNeedsConversion() { return false; }
  // Appends text in the form the run's text files hold it (Windows: the ANSI code page, with its
  // default character for what it lacks).
  virtual void AppendFileText(std::string& out, std::string_view text) { out += text; }
  // A line of a text file the user wrote, as the program's text.
  virtual std::string FromFileText(std::string_view text) { return std::string(text); }
  // Appends a path to text as the command interpreter must find it in a batch file, which it reads
  // in its own code page; false when the path holds a character that code page cannot write so
  // that it reads back as the same character (text may then hold part of it).
  virtual bool ToBatchText(std::string_view path, std::string& text) = 0;
  // A line of a batch file, in the interpreter's code page, as the program's text; false when it
  // is not text of that code page.
  virtual bool FromBatchText(std::string_view line, std::string& text) {
    text.assign(line);
    return true;
  }
  // Whether the command interpreter sees name, one the scan listed, as it is: on Windows every
  // name does (a lone surrogate included); Wine reads a POSIX name as UTF-8 and takes each byte
  // of any other form for U+FFFD, a name no script can make again.
  virtual bool InterpreterSeesName(std::string_view name) {
    (void)name;
    return true;
  }

  // Takes the hold on the current directory that one run at a time may have there, kept until the
  // process ends: two runs in one directory would write each other's files. False when another
  // process holds it, or it cannot be taken, with LastErrorText saying why.
  virtual bool HoldRunDirectory() = 0;

  // From this call on, the user's request to stop (Ctrl-C, Ctrl-Break or closing the console on
  // Windows; SIGINT, SIGTERM or SIGHUP on POSIX) no longer ends the process but makes Interrupted
  // true, for the run to stop at its next step; a second request ends the process at once with
  // exit code 1. A reader of standard output that has gone ends nothing either: the write fails,
  // as on Windows (ERROR_NO_DATA), and no signal ends the process (SIGPIPE on POSIX).
  virtual void WatchInterrupts() {}
  virtual bool Interrupted() { return false; }

  // Ends the process at once with the exit code: no destructor, no buffered output.
  [[noreturn]] void Exit(int code);

 protected:
  // Must not return; Exit makes sure of it.
  virtual void ExitProcess(int code) = 0;
};

// The backend of the system the program was built for. textSwitchLetters are the letters (upper
// case) of the switches whose value is text, which may be a path in the system's own form.
std::unique_ptr<Platform> CreateOsPlatform(int argc, char** argv,
                                           std::string_view textSwitchLetters = {});

}  // namespace veltrix
