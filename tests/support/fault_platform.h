// A platform that forwards to the real one and fails the operations a test names, so that every
// failure path can be reached without depending on permissions (the tests run as root).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veltrix::testing {

enum class FaultPoint {
  kCreate,        // creating a file for writing
  kOpenRead,      // opening a file for reading
  kWrite,         // writing to a file
  kRead,          // reading from a file
  kClose,         // closing a file
  kConsoleWrite,  // writing to standard output
  kSync,          // making a file's writes reach the disk
};

class FaultPlatform : public Platform {
 public:
  FaultPlatform(Platform& target, std::vector<std::string> params);

  // The nth (from 1) operation of that kind on the file named file fails, and every later one.
  void FailFrom(FaultPoint point, const std::string& file, int nth);
  // Entries of that name are reported with these attributes.
  void OverrideAttributes(const std::string& name, uint32_t attr);
  // Directories whose path ends with this text cannot be listed.
  void MakeUnlistable(const std::string& suffix);
  // The listing of directories whose path ends with this text fails after this many entries.
  void FailListingAfter(const std::string& suffix, int entries);
  // Runs action when the directory whose path ends with suffix is about to be listed (before its
  // enumeration opens), or once its entries have been read (after).
  void OnListing(const std::string& suffix, bool afterOpening, std::function<void()> action);
  // Every read of the file named file gives at most most bytes, as a file system may (FUSE with
  // direct_io, CIFS without its cache).
  void ShortReads(const std::string& file, size_t most) { shortReads_[file] = most; }
  size_t ReadLimit(const std::string& file) const {
    auto it = shortReads_.find(file);
    return it == shortReads_.end() ? SIZE_MAX : it->second;
  }
  // Makes standard output count as an interactive console: every console write is one operation.
  void SetInteractiveConsole(bool interactive) { interactiveConsole_ = interactive; }
  // Appends a line for every operation to the file at path:
  //   point file nth logBytes phase
  // where file is "-" for the console, logBytes is what logfile.txt had received before it, and
  // phase 0 is the start-up, 1 the scan and selection, 2 the size report and script, 3 the summary
  // (as the console shows them).
  void RecordTo(const std::string& path) { recordPath_ = path; }

  std::vector<std::string> CommandLineParams() override { return params_; }
  std::string ModuleName() override { return "VeltrixDate"; }
  std::string PathSpelling(const std::string& param) override {
    return target_.PathSpelling(param);
  }
  std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) override;
  bool ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) override;
  bool NamesKeepLetterCase() override { return target_.NamesKeepLetterCase(); }
  bool DirectoryExists(const std::string& path) override { return target_.DirectoryExists(path); }
  std::string CanonicalPath(const std::string& path) override {
    return target_.CanonicalPath(path);
  }
  std::string NativePath(const std::string& path) override { return target_.NativePath(path); }
  bool MakeExecutable(const std::string& name) override { return target_.MakeExecutable(name); }
  std::string CurrentDirectory(char drive) override { return target_.CurrentDirectory(drive); }
  std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& path,
                                                        size_t limit) override {
    return target_.DirectoriesNamedIgnoringCase(path, limit);
  }
  // Removing a file of that name fails, as it does on Windows while another program holds it.
  void FailRemovalOf(const std::string& name) { failRemoval_ = name; }
  bool VolumeRoom(const std::string& dir, TVolumeRoom& room) override {
    return target_.VolumeRoom(dir, room);
  }
  // Every directory lies on a volume that calls itself id: another disc in the same drive.
  void GiveVolumeId(std::string id) { volumeId_ = std::move(id); }
  std::string VolumeId(const std::string& dir) override {
    return volumeId_.empty() ? target_.VolumeId(dir) : volumeId_;
  }
  bool RemoveFile(const std::string& path) override {
    injected_ = path == failRemoval_;
    return !injected_ && target_.RemoveFile(path);
  }
  // Renaming the file of that name fails, as it does on Windows while another program
  // holds it.
  void FailRenameOf(const std::string& name) { failRename_ = name; }
  bool RenameFile(const std::string& from, const std::string& to) override {
    injected_ = from == failRename_;
    return !injected_ && target_.RenameFile(from, to);
  }
  // The user asks the run to stop once the nth (from 1) operation of that kind on the file named
  // file has been made (a failure of FailFrom there happens first).
  void InterruptFrom(FaultPoint point, const std::string& file, int nth) {
    interruptFrom_[{point, file}] = nth;
  }
  bool HoldRunDirectory() override { return target_.HoldRunDirectory(); }
  bool Interrupted() override { return interrupted_ || target_.Interrupted(); }
  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override;
  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override;
  // Fails as creating a file does (kCreate).
  std::unique_ptr<PlatformFile> OpenForAppending(const std::string& path, int waitSeconds) override;
  bool CanAppendTo(const std::string& path) override;
  TOpenedForCheck OpenSourceForCheck(const std::string& path) override;
  TOpenedForCheck OpenCopyForCheck(const std::string& root, const std::string& relative) override;
  std::unique_ptr<DiscTree> OpenDiscTree(const std::string& path, std::string& why) override {
    return target_.OpenDiscTree(path, why);
  }
  PlatformFile& StandardOutput() override;
  PlatformFile& StandardError() override { return target_.StandardError(); }
  bool StandardOutputIsConsole() override {
    return interactiveConsole_ || target_.StandardOutputIsConsole();
  }
  std::string LastErrorText() override;
  int32_t PackedLocalTimeFromNow(int64_t seconds) override {
    return target_.PackedLocalTimeFromNow(seconds);
  }
  TLocaleSettings LocaleSettings() override { return target_.LocaleSettings(); }
  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    return target_.CompareTextIgnoreCase(a, b);
  }
  bool TextNeedsConversion() override { return target_.TextNeedsConversion(); }
  std::string ToConsoleText(std::string_view text) override { return target_.ToConsoleText(text); }
  void AppendFileText(std::string& out, std::string_view text) override {
    target_.AppendFileText(out, text);
  }
  std::string FromFileText(std::string_view text) override { return target_.FromFileText(text); }
  bool FromBatchText(std::string_view line, std::string& text) override {
    return target_.FromBatchText(line, text);
  }
  bool ToBatchText(std::string_view path, std::string& text) override {
    return target_.ToBatchText(path, text);
  }

  // Counts an operation; true when it is to fail.
  bool ShouldFail(FaultPoint point, const std::string& file);
  // What a console write or a write to logfile.txt tells about the run's progress.
  void Observe(const std::string& file, std::string_view data, bool written);

 protected:
  void ExitProcess(int code) override { target_.Exit(code); }

 private:
  // file, opened by the real platform, with the faults of this one.
  std::unique_ptr<PlatformFile> Wrap(const std::string& name, std::unique_ptr<PlatformFile> file);

  Platform& target_;
  std::vector<std::string> params_;
  std::map<std::pair<FaultPoint, std::string>, int> failFrom_;
  std::map<std::pair<FaultPoint, std::string>, int> counts_;
  std::map<std::pair<FaultPoint, std::string>, int> interruptFrom_;
  bool interrupted_ = false;
  std::string failRemoval_;
  std::string volumeId_;
  std::string failRename_;
  std::map<std::string, uint32_t> attributes_;
  std::map<std::string, size_t> shortReads_;
  std::vector<std::string> unlistable_;
  std::map<std::string, int> failListingAfter_;
  struct ListingAction {
    std::string suffix;
    bool afterOpening;
    std::function<void()> action;
  };
  std::vector<ListingAction> listingActions_;
  bool interactiveConsole_ = false;
  std::string recordPath_;
  size_t logBytes_ = 0;
  int phase_ = 0;
  std::unique_ptr<PlatformFile> stdout_;
  bool injected_ = false;
};

// Runs the whole program in this process on platform, in cwd, with standard output going to the
// file consolePath; ends the process with the run's exit code. For death tests.
[[noreturn]] void RunInThisProcess(Platform& platform, const std::string& cwd,
                                   const std::string& consolePath);

}  // namespace veltrix::testing
