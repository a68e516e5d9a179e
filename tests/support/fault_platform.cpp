/*
 * Wraps a real Platform so tests can make file creation, opening, reading, writing, syncing,
 * closing, directory listing and console output fail on demand. Each fault check goes through
 * ShouldFail, which counts calls per point and file name, fails from a configured count on, and
 * can append every check to a record file together with the bytes written to logfile.txt so far
 * and the run phase seen on the console. Files handed out are wrapped in FaultFile, which routes
 * writes through Observe and ShouldFail. Listings are wrapped in FaultEnumeration, which can stop
 * after a set number of entries and replace attributes by name. LastErrorText reports the injected
 * failure whenever the most recent check injected one.
 */
#include "support/fault_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "main/run.h"

namespace veltrix::testing {

namespace {

// Forwards to file_. The wrapper owns that file through owned_, except for the console, whose file
// stays with the target platform.
class FaultFile : public PlatformFile {
 public:
  FaultFile(FaultPlatform& platform, std::string name, PlatformFile& file,
            std::unique_ptr<PlatformFile> owned, bool console)
      : platform_(platform),
        name_(std::move(name)),
        file_(file),
        owned_(std::move(owned)),
        console_(console) {}

  // Observe runs before the fault check, so a console phase is noted even when this write is then
  // failed. It runs again with written true only after a real write succeeds, and only that second
  // call adds to logBytes_.
  bool Write(std::string_view data) override {
    platform_.Observe(name_, data, false);
    if (platform_.ShouldFail(console_ ? FaultPoint::kConsoleWrite : FaultPoint::kWrite, name_)) {
      return false;
    }
    bool written = file_.Write(data);
    if (written) platform_.Observe(name_, data, true);
    return written;
  }
  bool Read(char* buf, size_t size, size_t& got) override {
    if (platform_.ShouldFail(FaultPoint::kRead, name_)) return false;
    // No read asks for more than ReadLimit allows for this file, so tests can force short reads.
    return file_.Read(buf, std::min(size, platform_.ReadLimit(name_)), got);
  }
  bool Sync() override {
    if (platform_.ShouldFail(FaultPoint::kSync, name_)) return false;
    return file_.Sync();
  }
  bool Close() override {
    // The real close happens first, so the file is closed even when a close failure is injected.
    bool closed = file_.Close();
    return !platform_.ShouldFail(FaultPoint::kClose, name_) && closed;
  }

 private:
  FaultPlatform& platform_;
  std::string name_;
  PlatformFile& file_;
  std::unique_ptr<PlatformFile> owned_;
  bool console_;
};

class FaultEnumeration : public DirEnumeration {
 public:
  // entriesBeforeFailure: how many entries it gives before it fails; -1 for all.
  FaultEnumeration(std::unique_ptr<DirEnumeration> inner,
                   const std::map<std::string, uint32_t>& attributes, int entriesBeforeFailure)
      : inner_(std::move(inner)), attributes_(attributes), left_(entriesBeforeFailure) {}
  // left_ counts the entries still allowed. With 1, the first entry passes and left_ drops to 0,
  // so the second call fails and FailureText gives the injected text. With -1, left_ never reaches
  // zero and every entry passes.
  bool Next(TSearchRec& rec) override {
    if (left_ == 0) return false;
    if (!inner_->Next(rec)) return false;
    if (left_ > 0) --left_;
    auto it = attributes_.find(rec.Name);
    if (it != attributes_.end()) rec.Attr = it->second;
    return true;
  }
  std::string FailureText() override {
    return left_ == 0 ? "injected failure" : inner_->FailureText();
  }
  void ShowLinksNotFollowed() override { inner_->ShowLinksNotFollowed(); }

 private:
  std::unique_ptr<DirEnumeration> inner_;
  // This refers to the platform's own map, so the platform must outlive the enumeration, and later
  // overrides reach listings already open.
  const std::map<std::string, uint32_t>& attributes_;
  int left_;
};

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

FaultPlatform::FaultPlatform(Platform& target, std::vector<std::string> params)
    : target_(target), params_(std::move(params)) {}

// nth is a 1-based count of checks at this point for this file. With 3, checks 1 and 2 pass and
// every later one fails. Setting the same pair again replaces the count.
void FaultPlatform::FailFrom(FaultPoint point, const std::string& file, int nth) {
  failFrom_[{point, file}] = nth;
}

void FaultPlatform::OverrideAttributes(const std::string& name, uint32_t attr) {
  attributes_[name] = attr;
}

void FaultPlatform::MakeUnlistable(const std::string& suffix) {
  unlistable_.push_back(suffix);
}

void FaultPlatform::FailListingAfter(const std::string& suffix, int entries) {
  failListingAfter_[suffix] = entries;
}

void FaultPlatform::OnListing(const std::string& suffix, bool afterOpening,
                              std::function<void()> action) {
  listingActions_.push_back({suffix, afterOpening, std::move(action)});
}

void FaultPlatform::Observe(const std::string& file, std::string_view data, bool written) {
  // Only console text about to be written moves phase_: 1 at scanning, 2 at sorting, 3 at the
  // final message.
  if (file.empty() && !written) {
    // The console line that opens each part of the run, as it is about to be written.
    if (data.find("Scanning Files...") != std::string_view::npos) phase_ = 1;
    if (data.find("Sorting Files by size...") != std::string_view::npos) phase_ = 2;
    if (data.find("has been generated") != std::string_view::npos) phase_ = 3;
  }
  if (file == "logfile.txt" && written) logBytes_ += data.size();
}

bool FaultPlatform::ShouldFail(FaultPoint point, const std::string& file) {
  auto key = std::make_pair(point, file);
  // Every check counts, including checks with no fault set. Each check overwrites injected_, so
  // LastErrorText reflects only the latest one, while interrupted_ stays set once reached.
  int count = ++counts_[key];
  if (!recordPath_.empty()) {
    std::ofstream(recordPath_, std::ios::app)
        << static_cast<int>(point) << ' ' << (file.empty() ? "-" : file) << ' ' << count << ' '
        << logBytes_ << ' ' << phase_ << '\n';
  }
  auto interrupt = interruptFrom_.find(key);
  if (interrupt != interruptFrom_.end() && count >= interrupt->second) interrupted_ = true;
  auto it = failFrom_.find(key);
  injected_ = it != failFrom_.end() && count >= it->second;
  return injected_;
}

std::string FaultPlatform::LastErrorText() {
  if (injected_) return "injected failure";
  return target_.LastErrorText();
}

std::unique_ptr<DirEnumeration> FaultPlatform::OpenEnumeration(const std::string& pattern) {
  // The directory is the pattern up to its last backslash, without that backslash. For example,
  // "C:\SRC\A\*.*" gives "C:\SRC\A", which ends with the suffix "\A". A pattern with no backslash
  // gives an empty directory.
  std::string dir = pattern.substr(0, pattern.find_last_of('\\') + 1);
  if (!dir.empty()) dir.pop_back();
  for (const std::string& suffix : unlistable_) {
    if (EndsWith(dir, suffix)) {
      injected_ = true;
      return nullptr;
    }
  }
  int entriesBeforeFailure = -1;
  for (const auto& [suffix, entries] : failListingAfter_) {
    if (EndsWith(dir, suffix)) entriesBeforeFailure = entries;
  }
  auto runActions = [&](bool afterOpening) {
    for (const ListingAction& a : listingActions_) {
      if (a.afterOpening == afterOpening && EndsWith(dir, a.suffix)) a.action();
    }
  };
  // Actions run just before and just after the real open, so a test can change the directory at
  // either moment.
  runActions(false);
  std::unique_ptr<DirEnumeration> inner = target_.OpenEnumeration(pattern);
  runActions(true);
  // A real failure to open is returned unwrapped, keeping the target's own error text.
  if (!inner) return nullptr;
  return std::make_unique<FaultEnumeration>(std::move(inner), attributes_, entriesBeforeFailure);
}

bool FaultPlatform::ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) {
  std::string path = dir;
  // This applies the same unlistable rule as OpenEnumeration to a directory path, dropping one
  // trailing backslash. Entries are cleared so the caller sees none, and listing limits and
  // actions do not apply here.
  if (!path.empty() && path.back() == '\\') path.pop_back();
  for (const std::string& suffix : unlistable_) {
    if (EndsWith(path, suffix)) {
      injected_ = true;
      entries.clear();
      return false;
    }
  }
  return target_.ListEntries(dir, entries);
}

std::unique_ptr<PlatformFile> FaultPlatform::Wrap(const std::string& name,
                                                  std::unique_ptr<PlatformFile> file) {
  if (!file) return nullptr;
  // The reference is taken before ownership moves into the wrapper, which keeps both.
  PlatformFile& ref = *file;
  return std::make_unique<FaultFile>(*this, name, ref, std::move(file), false);
}

std::unique_ptr<PlatformFile> FaultPlatform::CreateForWriting(const std::string& name) {
  if (ShouldFail(FaultPoint::kCreate, name)) return nullptr;
  return Wrap(name, target_.CreateForWriting(name));
}

std::unique_ptr<PlatformFile> FaultPlatform::OpenForReading(const std::string& name) {
  if (ShouldFail(FaultPoint::kOpenRead, name)) return nullptr;
  return Wrap(name, target_.OpenForReading(name));
}

std::unique_ptr<PlatformFile> FaultPlatform::OpenForAppending(const std::string& path,
                                                              int waitSeconds) {
  // Opening to append is checked as a creation of that path.
  if (ShouldFail(FaultPoint::kCreate, path)) return nullptr;
  return Wrap(path, target_.OpenForAppending(path, waitSeconds));
}

bool FaultPlatform::CanAppendTo(const std::string& path) {
  return target_.CanAppendTo(path);
}

TOpenedForCheck FaultPlatform::OpenSourceForCheck(const std::string& path) {
  TOpenedForCheck opened;
  if (ShouldFail(FaultPoint::kOpenRead, path)) {
    opened.Reason = "injected failure";
    return opened;
  }
  opened = target_.OpenSourceForCheck(path);
  opened.File = Wrap(path, std::move(opened.File));
  return opened;
}

TOpenedForCheck FaultPlatform::OpenCopyForCheck(const std::string& root,
                                                const std::string& relative) {
  // Copies are keyed by root and relative path joined with one backslash. For example, "E:\OUT"
  // and "a\b" give "E:\OUT\a\b", and "E:\" with "a" gives "E:\a".
  std::string path = root;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += relative;
  TOpenedForCheck opened;
  if (ShouldFail(FaultPoint::kOpenRead, path)) {
    opened.Reason = "injected failure";
    return opened;
  }
  opened = target_.OpenCopyForCheck(root, relative);
  opened.File = Wrap(path, std::move(opened.File));
  return opened;
}

PlatformFile& FaultPlatform::StandardOutput() {
  // The console wrapper is made once and kept. Its empty name makes its writes kConsoleWrite
  // checks and lets Observe track the phase.
  if (!stdout_) {
    stdout_ = std::make_unique<FaultFile>(*this, "", target_.StandardOutput(), nullptr, true);
  }
  return *stdout_;
}

void RunInThisProcess(Platform& platform, const std::string& cwd, const std::string& consolePath) {
  // If it cannot change directory or point descriptor 1 at the console file, it exits with 126.
  // Otherwise it installs the platform and hands the program's result to the platform's Exit.
  if (chdir(cwd.c_str()) != 0) _exit(126);
  int fd = open(consolePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
  close(fd);
  Platform::Install(&platform);
  platform.Exit(RunVeltrixDate());
}

}  // namespace veltrix::testing
