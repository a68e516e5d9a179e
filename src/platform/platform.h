// The operating-system services VeltrixDate uses.
//
// A phase is handed the narrow interfaces it works on (FileSystem, ConsoleStreams, Clock,
// LocaleTexts); Platform provides them all for the real systems, with what src/main alone asks
// (the command line, the system's paths and volumes, the run's hold and interrupts). src/main
// reaches it through Platform::Current(). A backend (posix/, win32/) implements it; tests install
// a wrapper that forwards to the real backend and injects faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console_streams.h"
#include "platform/file_system.h"
#include "platform/locale_texts.h"

namespace veltrix {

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

// Why Platform::OpenDiscTree opened nothing, where nothing is at the path.
inline constexpr std::string_view kDiscNotThere = "it is not there";

// A disc's tree, read from its image file or its drive without mounting it.
class DiscTree {
 public:
  virtual ~DiscTree() = default;
  // Opens the file at relative (below the disc's root, names separated by '\') as
  // FileSystem::OpenCopyForCheck opens one below a directory. Its Identity is no file's of a
  // mounted file system.
  virtual TOpenedForCheck OpenForCheck(const std::string& relative) = 0;
  // Every entry below the root that is no directory, names separated by '\', appended.
  virtual void ListFiles(std::vector<std::string>& files) = 0;
};

class Platform : public FileSystem, public ConsoleStreams, public Clock, public LocaleTexts {
 public:
  ~Platform() override = default;

  // The platform in use: the OS backend that main installs, or a test's wrapper around it.
  static Platform& Current();
  // Makes p the platform in use and returns the previous one.
  static Platform* Install(Platform* p);

  // Why the last failed call failed, in words: one answer for the files and the console alike.
  std::string LastErrorText() override = 0;

  // The command-line parameters, split by the program's rules; number 0 is the program's name.
  virtual std::vector<std::string> CommandLineParams() = 0;
  // How param, which the command line reads as a switch (/data, -data), is typed to be read as a
  // path instead.
  virtual std::string PathSpelling(const std::string& param) = 0;
  // The executable's file name, for the report of an unhandled failure.
  virtual std::string ModuleName() = 0;

  // The system's own form of path (the program's, Z:\home\me on POSIX: /home/me), for scripts of
  // the system's own shell; empty where the program writes none (Windows).
  virtual std::string NativePath(const std::string& path) {
    (void)path;
    return {};
  }
  // The existing directories that path, a full path, names when letter case is ignored as Windows'
  // file systems ignore it, at most limit of them. A file system that ignores case itself has one
  // at most; one that keeps Data beside data may have several, which a Windows program reading it
  // (Wine's command interpreter) cannot tell apart.
  virtual std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& path,
                                                                size_t limit) = 0;
  // What the volume holding dir, an existing directory, tells of its room. False, with
  // LastErrorText saying why, when it cannot be asked.
  virtual bool VolumeRoom(const std::string& dir, TVolumeRoom& room) = 0;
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
