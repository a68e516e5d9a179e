// A file system held in memory, for tests of a phase that need no disk: a tree of directories,
// files, links and other entries with their times, sizes and attributes, under full paths in the
// program's form (C:\SRC\a.txt), names of any bytes; and failures wherever a test asks for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace veltrix::testing {

// A moment as an entry tells it: packed local time (the tests run in UTC) and UTC in 100 ns units;
// 1 January 1980, the first the packed form holds, unless a test says otherwise.
struct TMemoryTime {
  int32_t Packed = 0x210000;
  int64_t Utc = int64_t{315532800} * 10000000;
};
TMemoryTime MemoryTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

class MemoryFileSystem : public FileSystem {
 public:
  // namesKeepLetterCase: two names that differ in letter case only are two entries (POSIX);
  // otherwise a name is found in any case (Windows), ASCII letters folded.
  explicit MemoryFileSystem(bool namesKeepLetterCase = true);
  ~MemoryFileSystem() override;

  // Each adds an entry at a full path, making the directories on the way (dated 0, no
  // attributes); an entry already there is replaced.
  void AddDirectory(const std::string& path, TMemoryTime time = {}, uint32_t attr = 0);
  void AddFile(const std::string& path, const std::string& contents, TMemoryTime time = {},
               uint32_t attr = 0);
  // A file of size bytes that reads as zeros: sizes no test would hold in memory.
  void AddSizedFile(const std::string& path, int64_t size, TMemoryTime time = {},
                    uint32_t attr = 0);
  // A symbolic link holding target, a full path: to a file it stands for that file, to a
  // directory a walk does not enter it, to nothing it dangles.
  void AddLink(const std::string& path, const std::string& target);
  // A FIFO, a socket or a device: listed by ListEntries only.
  void AddOther(const std::string& path);
  // Where a name without a drive or a leading '\' is found.
  void SetCurrentDirectory(const std::string& path) { current_ = path; }

  // Failures on demand, each with the words LastErrorText or FailureText gives. The directory
  // at dir cannot be listed; or its listing ends after this many entries.
  void FailListing(const std::string& dir, const std::string& why);
  void FailListingAfter(const std::string& dir, size_t entries, const std::string& why);
  // Opening the file at path, to read or to write, fails.
  void FailOpening(const std::string& path, const std::string& why);
  // Opening the file at path fails as where the process may open no more files.
  void RunOutOfFilesAt(const std::string& path);
  // Writing to the file at path fails, once it is open.
  void FailWriting(const std::string& path, const std::string& why);
  // Reading the file at path fails once its first bytes have been read: a medium going bad half
  // way through a file.
  void FailReadingAfter(const std::string& path, int64_t bytes, const std::string& why);

  // What the file at path holds; empty where there is none.
  std::string Contents(const std::string& path);
  bool Exists(const std::string& path);

  std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) override;
  bool ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) override;
  // The one set, for its own drive or none; another drive's root for another.
  std::string CurrentDirectory(char drive) override;
  bool DirectoryExists(const std::string& path) override;
  bool NamesKeepLetterCase() override { return keepCase_; }
  bool RemoveFile(const std::string& path) override;
  bool RenameFile(const std::string& from, const std::string& to) override;
  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override;
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override;
  std::unique_ptr<PlatformFile> OpenForAppending(const std::string& path, int waitSeconds) override;
  bool CanAppendTo(const std::string& path) override;
  TOpenedForCheck OpenSourceForCheck(const std::string& path) override;
  TOpenedForCheck OpenCopyForCheck(const std::string& root, const std::string& relative) override;
  std::string LastErrorText() override { return lastError_; }

  struct TNode;
  struct TReadFault {
    int64_t After = 0;  // bytes read before it fails
    std::string Why;
  };

 private:
  struct TListingFault {
    size_t After = 0;  // entries given before it fails; SIZE_MAX: it cannot be opened
    std::string Why;
  };

  // The components of a full path (or of one below the current directory), the drive first.
  std::vector<std::string> Split(const std::string& path) const;
  std::string Key(const std::vector<std::string>& parts) const;
  // The node at path; links on the way followed, and the last one too where follow is true.
  // Null, with lastError_ set, where there is none.
  std::shared_ptr<TNode> Find(const std::string& path, bool follow, int depth = 0);
  std::shared_ptr<TNode> Child(const TNode& dir, const std::string& name) const;
  // The directory that holds path's last component, made where make is true.
  std::shared_ptr<TNode> Parent(const std::string& path, bool make, std::string& name);
  void Put(const std::string& path, std::shared_ptr<TNode> node);
  std::unique_ptr<PlatformFile> Open(const std::string& path, bool create, bool truncate,
                                     bool append);
  TOpenedForCheck Opened(const std::string& path, const std::shared_ptr<TNode>& node);
  const std::string* Fault(const std::map<std::string, std::string>& faults,
                           const std::string& path) const;

  bool keepCase_;
  std::string current_ = "C:\\";
  std::map<std::string, std::shared_ptr<TNode>> drives_;  // by drive, upper-cased
  std::map<std::string, TListingFault> listingFaults_;    // by Key
  std::map<std::string, std::string> openFaults_;
  std::set<std::string> outOfFiles_;  // by Key: of the open faults, those for want of files
  std::map<std::string, std::string> writeFaults_;
  std::map<std::string, TReadFault> readFaults_;
  std::string lastError_;
  uint64_t nextIndex_ = 1;
};

}  // namespace veltrix::testing
