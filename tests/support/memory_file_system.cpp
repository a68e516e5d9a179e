/*
 * Keeps a whole file system in memory for the tests: a tree of shared nodes under drive roots,
 * reached by backslash paths. Relative paths are taken from the current directory, and letter case
 * is folded unless names keep it. Find, Parent and Child resolve paths and follow links up to a
 * limit. The Add functions build the tree, and the platform-style functions (enumeration, listing,
 * open, rename, remove, checks) work on it. Faults are registered by path key and looked up when a
 * directory is listed or a file is opened, read or written. MemoryFile and MemoryEnumeration keep
 * what they were made with and report errors through the file system's lastError_.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/ascii.h"
#include "platform/dos_datetime.h"

namespace veltrix::testing {

namespace {

// Every lookup starts with this as the error text, so a failed Find leaves it in lastError_.
constexpr const char* kNoSuchEntry = "No such file or directory";
constexpr int kMostLinks = 40;  // links followed in one path before it counts as a cycle

// A DOS wildcard: '*' any run of characters, '?' one; "*.*" every name.
bool Matches(const char* mask, const char* name) {
  // "*.*" matches every name, even one without a dot. Other masks compare bytes exactly, so
  // matching is case-sensitive.
  if (std::strcmp(mask, "*.*") == 0) return true;
  for (; *mask != '\0'; ++mask, ++name) {
    if (*mask == '*') {
      // A star tries every suffix of the name, longest first, against the rest of the mask. "a*c"
      // against "abbc" fails for "bbc" and "bc" and matches for "c".
      for (const char* rest = name;; ++rest) {
        if (Matches(mask + 1, rest)) return true;
        if (*rest == '\0') return false;
      }
    }
    if (*name == '\0' || (*mask != '?' && *mask != *name)) return false;
  }
  // Without a star, the name must end exactly where the mask does.
  return *name == '\0';
}

}  // namespace

TMemoryTime MemoryTime(int year, int month, int day, int hour, int minute, int second) {
  // Days since 1970 by the proleptic Gregorian calendar.
  const int y = month <= 2 ? year - 1 : year;
  // Counting years from March puts a leap day at the end of a year; era is the 400-year cycle,
  // floored for years before 0.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // doy is the day within the March-based year; for 1 January the month index is 10, and
  // (153*10+2)/5 gives 306.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y 1969, era 4, yoe 369, doe 135080, and 4*146097+135080-719468 gives 0.
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  // Packed holds the DOS date and time of the same fields. Utc holds the seconds times 10,000,000,
  // with the fields taken as UTC and no time zone applied.
  return {PackDosDateTime({year, month, day, hour, minute, second}), seconds * 10000000};
}

// Which fields matter depends on Kind. Nodes are shared, so an open MemoryFile and the tree see
// the same data.
struct MemoryFileSystem::TNode {
  enum class TKind { kFile, kDirectory, kLink, kOther };
  TKind Kind = TKind::kFile;
  uint32_t Attr = 0;
  TMemoryTime Time;
  std::string Data;  // a file's first bytes; the rest, up to Size, zeros
  int64_t Size = 0;
  std::string Target;  // a link's
  // Drawn from nextIndex_ for each node added below a drive root (roots keep 0); it is the second
  // half of a file's identity in checks.
  uint64_t Index = 0;
  // Keys keep a name as it was first added; case folding happens on lookup in Child. Map order
  // makes enumeration follow the byte order of names.
  std::map<std::string, std::shared_ptr<TNode>> Children;  // a directory's, by name
};

namespace {

using TNode = MemoryFileSystem::TNode;
using TKind = TNode::TKind;

class MemoryFile : public PlatformFile {
 public:
  // writeFault and readFault point into the file system's fault maps, and lastError into its error
  // text, so a file must not be used after its file system ends.
  MemoryFile(std::shared_ptr<TNode> node, bool append, const std::string* writeFault,
             const MemoryFileSystem::TReadFault* readFault, std::string& lastError)
      : node_(std::move(node)),
        append_(append),
        writeFault_(writeFault),
        readFault_(readFault),
        lastError_(lastError) {}

  bool Write(std::string_view data) override {
    if (writeFault_ != nullptr) {
      lastError_ = *writeFault_;
      return false;
    }
    std::string& bytes = node_->Data;
    // Data may be shorter than Size (a sized file stores none of its bytes), so it is first padded
    // with zeros to the full size and then written in place.
    bytes.resize(static_cast<size_t>(node_->Size), '\0');
    // In append mode every write goes to the current end, wherever earlier writes left pos_.
    if (append_) pos_ = bytes.size();
    if (bytes.size() < pos_ + data.size()) bytes.resize(pos_ + data.size());
    bytes.replace(pos_, data.size(), data);
    pos_ += data.size();
    node_->Size = static_cast<int64_t>(bytes.size());
    return true;
  }

  bool Read(char* buf, size_t size, size_t& got) override {
    size_t end = static_cast<size_t>(node_->Size);
    if (readFault_ != nullptr) {
      // Reads succeed up to After bytes; then every read starting between After and Size fails,
      // and a file no longer than After never fails. With After 100 and a 300-byte file, a 10-byte
      // read at 96 gives 4 bytes and the next read fails.
      const auto after = static_cast<size_t>(readFault_->After);
      if (pos_ >= after && pos_ < end) {
        got = 0;
        lastError_ = readFault_->Why;
        return false;
      }
      end = std::min(end, after);  // what comes before the fault is read, then the fault
    }
    // At or past the end, got is 0 and the read succeeds, which is end of file.
    got = pos_ < end ? std::min(size, end - pos_) : 0;
    for (size_t i = 0; i < got; ++i) {
      // Bytes beyond Data, up to Size, read as zeros.
      buf[i] = pos_ + i < node_->Data.size() ? node_->Data[pos_ + i] : '\0';
    }
    pos_ += got;
    return true;
  }

  // Nothing is buffered, so closing cannot fail.
  bool Close() override { return true; }

 private:
  std::shared_ptr<TNode> node_;
  bool append_;
  size_t pos_ = 0;
  const std::string* writeFault_;
  const MemoryFileSystem::TReadFault* readFault_;
  std::string& lastError_;
};

class MemoryEnumeration : public DirEnumeration {
 public:
  MemoryEnumeration(std::vector<TSearchRec> entries, size_t failAfter, std::string why)
      : entries_(std::move(entries)), failAfter_(failAfter), why_(std::move(why)) {}

  bool Next(TSearchRec& rec) override {
    // failAfter_ counts the entries given out, not the links skipped; once it is reached, Next
    // ends the listing early.
    while (next_ < entries_.size() && given_ < failAfter_) {
      const TSearchRec& entry = entries_[next_++];
      // Links that are not followed stay hidden unless ShowLinksNotFollowed was called.
      if (entry.Link != TLinkNotFollowed::kNone && !showLinks_) continue;
      rec = entry;
      ++given_;
      return true;
    }
    return false;
  }
  // Empty when the entries simply ran out. A fault count greater than the number of visible
  // entries is therefore never reported.
  std::string FailureText() override { return given_ >= failAfter_ ? why_ : std::string(); }
  void ShowLinksNotFollowed() override { showLinks_ = true; }

 private:
  std::vector<TSearchRec> entries_;
  size_t next_ = 0;
  size_t given_ = 0;
  size_t failAfter_;
  std::string why_;
  bool showLinks_ = false;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem(bool namesKeepLetterCase) : keepCase_(namesKeepLetterCase) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::vector<std::string> MemoryFileSystem::Split(const std::string& path) const {
  // A path holding a colon anywhere, or starting with a backslash, is taken as full; anything else
  // is joined to current_.
  const bool full = path.find(':') != std::string::npos || path.starts_with("\\");
  const std::string whole = full ? path : current_ + "\\" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= whole.size()) {
    size_t end = whole.find('\\', start);
    if (end == std::string::npos) end = whole.size();
    if (end > start) parts.push_back(whole.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string MemoryFileSystem::Key(const std::vector<std::string>& parts) const {
  std::string key;
  for (const std::string& part : parts) key += (key.empty() ? "" : "\\") + part;
  // Where case is folded, a to z are upper-cased, so the fault maps match a path whatever its case
  // or extra backslashes. Links are not resolved, so a fault under one path does not catch the
  // same node reached by another.
  if (!keepCase_) {
    for (char& c : key) c = UpperAz(c);
  }
  return key;
}

std::shared_ptr<TNode> MemoryFileSystem::Child(const TNode& dir, const std::string& name) const {
  // An exact name wins. Only when case is folded is the first name in map order that matches
  // without case taken instead.
  if (auto it = dir.Children.find(name); it != dir.Children.end()) return it->second;
  if (keepCase_) return nullptr;
  for (const auto& [other, node] : dir.Children) {
    if (CompareFolded<UpperAz>(other, name) == 0) return node;
  }
  return nullptr;
}

std::shared_ptr<TNode> MemoryFileSystem::Find(const std::string& path, bool follow, int depth) {
  // Reset on every lookup, so an earlier error text does not survive into this one.
  lastError_ = kNoSuchEntry;
  const std::vector<std::string> parts = Split(path);
  if (parts.empty()) return nullptr;
  std::string drive = parts[0];
  // Drive letters are upper-cased whatever keepCase_ says, so c: and C: are one drive.
  for (char& c : drive) c = UpperAz(c);
  auto it = drives_.find(drive);
  if (it == drives_.end()) return nullptr;
  std::shared_ptr<TNode> node = it->second;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (node->Kind != TKind::kDirectory) return nullptr;
    node = Child(*node, parts[i]);
    if (node == nullptr) return nullptr;
    // Links inside the path are always followed; the last part only with follow, so Find(path,
    // false) returns a link itself.
    if (node->Kind == TKind::kLink && (follow || i + 1 < parts.size())) {
      if (depth >= kMostLinks) return nullptr;
      // The target is looked up as a new path, so a relative target is taken against current_, not
      // the link's directory. depth counts the links in the chain and stops at kMostLinks.
      node = Find(node->Target, true, depth + 1);
      if (node == nullptr) return nullptr;
    }
  }
  return node;
}

std::shared_ptr<TNode> MemoryFileSystem::Parent(const std::string& path, bool make,
                                                std::string& name) {
  std::vector<std::string> parts = Split(path);
  // At least a drive and a name are needed; a drive alone has no parent.
  if (parts.size() < 2) return nullptr;
  name = parts.back();
  parts.pop_back();
  if (!make) {
    // Without make, the parent is resolved as a path, with links followed, and it must be a
    // directory.
    std::shared_ptr<TNode> dir = Find(Key(parts), true);
    return dir != nullptr && dir->Kind == TKind::kDirectory ? dir : nullptr;
  }
  std::string drive = parts[0];
  for (char& c : drive) c = UpperAz(c);
  std::shared_ptr<TNode>& root = drives_[drive];
  // With make, a missing drive root is created, and so is every missing directory on the way.
  if (root == nullptr) {
    root = std::make_shared<TNode>();
    root->Kind = TKind::kDirectory;
    root->Attr = faDirectory;
  }
  std::shared_ptr<TNode> dir = root;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::shared_ptr<TNode> next = Child(*dir, parts[i]);
    // Existing parts are found through Child, so a new directory is added only when no case
    // variant of the name exists.
    if (next == nullptr) {
      next = std::make_shared<TNode>();
      next->Kind = TKind::kDirectory;
      next->Attr = faDirectory;
      next->Index = nextIndex_++;
      dir->Children[parts[i]] = next;
    }
    dir = next;
  }
  return dir;
}

void MemoryFileSystem::Put(const std::string& path, std::shared_ptr<TNode> node) {
  std::string name;
  std::shared_ptr<TNode> dir = Parent(path, true, name);
  // An existing entry of exactly that name is replaced; every node put gets a fresh Index.
  node->Index = nextIndex_++;
  dir->Children[name] = std::move(node);
}

void MemoryFileSystem::AddDirectory(const std::string& path, TMemoryTime time, uint32_t attr) {
  auto node = std::make_shared<TNode>();
  node->Kind = TKind::kDirectory;
  node->Time = time;
  node->Attr = attr | faDirectory;
  Put(path, std::move(node));
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& contents,
                               TMemoryTime time, uint32_t attr) {
  auto node = std::make_shared<TNode>();
  node->Data = contents;
  node->Size = static_cast<int64_t>(contents.size());
  node->Time = time;
  node->Attr = attr;
  Put(path, std::move(node));
}

void MemoryFileSystem::AddSizedFile(const std::string& path, int64_t size, TMemoryTime time,
                                    uint32_t attr) {
  AddFile(path, {}, time, attr);
  // Data stays empty and only Size is set, so reads give zeros for the whole size. Find without
  // follow gets the node just put, not a link's target.
  Find(path, false)->Size = size;
}

void MemoryFileSystem::AddLink(const std::string& path, const std::string& target) {
  auto node = std::make_shared<TNode>();
  node->Kind = TKind::kLink;
  node->Target = target;
  Put(path, std::move(node));
}

void MemoryFileSystem::AddOther(const std::string& path) {
  auto node = std::make_shared<TNode>();
  // kOther nodes are left out of enumerations but reported by ListEntries.
  node->Kind = TKind::kOther;
  Put(path, std::move(node));
}

void MemoryFileSystem::FailListing(const std::string& dir, const std::string& why) {
  // A count of SIZE_MAX means the listing cannot even be opened.
  listingFaults_[Key(Split(dir))] = {SIZE_MAX, why};
}

void MemoryFileSystem::FailListingAfter(const std::string& dir, size_t entries,
                                        const std::string& why) {
  // A later call for the same directory replaces the earlier fault.
  listingFaults_[Key(Split(dir))] = {entries, why};
}

void MemoryFileSystem::FailOpening(const std::string& path, const std::string& why) {
  openFaults_[Key(Split(path))] = why;
}

void MemoryFileSystem::RunOutOfFilesAt(const std::string& path) {
  FailOpening(path, "Too many open files");
  // The open fault supplies the text; outOfFiles_ also lets Opened mark the failure as running out
  // of files.
  outOfFiles_.insert(Key(Split(path)));
}

void MemoryFileSystem::FailWriting(const std::string& path, const std::string& why) {
  writeFaults_[Key(Split(path))] = why;
}

void MemoryFileSystem::FailReadingAfter(const std::string& path, int64_t bytes,
                                        const std::string& why) {
  readFaults_[Key(Split(path))] = {bytes, why};
}

const std::string* MemoryFileSystem::Fault(const std::map<std::string, std::string>& faults,
                                           const std::string& path) const {
  auto it = faults.find(Key(Split(path)));
  // The pointer is into the map itself, so it stays valid as long as that entry stays.
  return it == faults.end() ? nullptr : &it->second;
}

std::string MemoryFileSystem::Contents(const std::string& path) {
  std::shared_ptr<TNode> node = Find(path, true);
  if (node == nullptr || node->Kind != TKind::kFile) return {};
  std::string data = node->Data;
  // Padded with zeros to Size, as reads would give it.
  data.resize(static_cast<size_t>(node->Size), '\0');
  return data;
}

bool MemoryFileSystem::Exists(const std::string& path) {
  // The last part is not followed, so a dangling link exists.
  return Find(path, false) != nullptr;
}

std::unique_ptr<DirEnumeration> MemoryFileSystem::OpenEnumeration(const std::string& pattern) {
  // A name alone is looked for in the current directory, as the systems look for it.
  const size_t slash = pattern.rfind('\\');
  // For C:\d\*.txt the directory is C:\d and the mask *.txt. Without a backslash, the whole
  // pattern is the mask within current_.
  const std::string dirPath = slash == std::string::npos ? current_ : pattern.substr(0, slash);
  const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::shared_ptr<TNode> dir = Find(dirPath, true);
  if (dir == nullptr || dir->Kind != TKind::kDirectory) return nullptr;
  size_t failAfter = SIZE_MAX;
  std::string why;
  // A count of SIZE_MAX fails the opening with its text; any other count is passed on to the
  // enumeration.
  if (auto it = listingFaults_.find(Key(Split(dirPath))); it != listingFaults_.end()) {
    if (it->second.After == SIZE_MAX) {
      lastError_ = it->second.Why;
      return nullptr;
    }
    failAfter = it->second.After;
    why = it->second.Why;
  }
  std::vector<TSearchRec> entries;
  for (const auto& [name, child] : dir->Children) {
    // The mask is matched against the stored name, case and all; kOther entries are never listed.
    if (!Matches(mask.c_str(), name.c_str()) || child->Kind == TKind::kOther) continue;
    TSearchRec rec;
    rec.Name = name;
    std::shared_ptr<TNode> node = child;
    if (child->Kind == TKind::kLink) {
      // A link is resolved through its full path. One that leads to a file is listed under the
      // link's name with the target's attributes, time and size.
      node = Find(dirPath + "\\" + name, true);
      if (node == nullptr || node->Kind != TKind::kFile) {
        // Any other link gets only its name, kind and target: kDangling when nothing is found,
        // kToDirectory for any target that is not a file.
        rec.Link = node == nullptr ? TLinkNotFollowed::kDangling : TLinkNotFollowed::kToDirectory;
        rec.LinkTarget = child->Target;
        if (node == nullptr) rec.LinkFailure = kNoSuchEntry;
        entries.push_back(std::move(rec));
        continue;
      }
    }
    rec.Attr = node->Attr;
    rec.Time = node->Time.Packed;
    rec.WriteTime = node->Time.Utc;
    // The 64-bit size is split into two 32-bit halves: 5368709120 gives SizeHigh 1 and SizeLow
    // 1073741824.
    rec.SizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(node->Size) >> 32);
    rec.SizeLow = static_cast<uint32_t>(node->Size);
    entries.push_back(std::move(rec));
  }
  // The entries are gathered now, so changes to the tree after opening do not show in the
  // enumeration.
  return std::make_unique<MemoryEnumeration>(std::move(entries), failAfter, why);
}

bool MemoryFileSystem::ListEntries(const std::string& dirPath, std::vector<TNameEntry>& entries) {
  std::shared_ptr<TNode> dir = Find(dirPath, true);
  if (dir == nullptr || dir->Kind != TKind::kDirectory) return false;
  size_t most = SIZE_MAX;
  if (auto it = listingFaults_.find(Key(Split(dirPath))); it != listingFaults_.end()) {
    most = it->second.After;
    // lastError_ gets the fault text whether the listing fails at once (SIZE_MAX) or after most
    // entries.
    lastError_ = it->second.Why;
    if (most == SIZE_MAX) return false;
  }
  size_t given = 0;
  for (const auto& [name, child] : dir->Children) {
    // Returns false once most entries are given and another remains. The final check also gives
    // false when the directory holds exactly most entries, so a fault of 2 on a two-entry
    // directory still fails.
    if (given == most) return false;
    ++given;
    TEntryKind kind = TEntryKind::kFile;
    if (child->Kind == TKind::kDirectory) kind = TEntryKind::kDirectory;
    if (child->Kind == TKind::kOther) kind = TEntryKind::kOther;
    if (child->Kind == TKind::kLink) {
      // Unlike enumeration, a link's target is resolved from its stored text, and links are never
      // hidden from the result.
      std::shared_ptr<TNode> target = Find(child->Target, true);
      kind = target == nullptr                   ? TEntryKind::kDanglingLink
             : target->Kind == TKind::kDirectory ? TEntryKind::kLinkToDirectory
                                                 : TEntryKind::kLinkToFile;
    }
    // The hidden flag comes from the entry's own attributes; a link carries none, so it never
    // counts as hidden.
    entries.push_back({name, kind, (child->Attr & (faHidden | faSysFile)) != 0, std::nullopt});
  }
  return given != most;
}

std::string MemoryFileSystem::CurrentDirectory(char drive) {
  // Drive 0, a current directory without a drive, or the current drive gives current_; any other
  // drive gives its root, such as D:\.
  if (drive == 0 || current_.size() < 2 || current_[1] != ':' ||
      UpperAz(current_[0]) == UpperAz(drive)) {
    return current_;
  }
  return std::string(1, drive) + ":\\";
}

bool MemoryFileSystem::DirectoryExists(const std::string& path) {
  std::shared_ptr<TNode> node = Find(path, true);
  return node != nullptr && node->Kind == TKind::kDirectory;
}

bool MemoryFileSystem::RemoveFile(const std::string& path) {
  std::string name;
  std::shared_ptr<TNode> dir = Parent(path, false, name);
  std::shared_ptr<TNode> node = dir == nullptr ? nullptr : Child(*dir, name);
  // Directories cannot be removed; a missing parent or name fails too.
  if (node == nullptr || node->Kind == TKind::kDirectory) return false;
  // The entry is erased by node, so the stored name goes even when the path spelled it in another
  // case; an open MemoryFile still holds the node.
  std::erase_if(dir->Children, [&node](const auto& entry) { return entry.second == node; });
  return true;
}

bool MemoryFileSystem::RenameFile(const std::string& from, const std::string& to) {
  std::string fromName;
  std::string toName;
  std::shared_ptr<TNode> fromDir = Parent(from, false, fromName);
  std::shared_ptr<TNode> node = fromDir == nullptr ? nullptr : Child(*fromDir, fromName);
  std::shared_ptr<TNode> toDir = Parent(to, false, toName);
  // Both parents must exist; the source may be of any kind, directories included.
  if (node == nullptr || toDir == nullptr) return false;
  std::erase_if(fromDir->Children, [&node](const auto& entry) { return entry.second == node; });
  // An existing destination, matched through Child, is dropped first, so the node is stored under
  // to's spelling alone.
  if (std::shared_ptr<TNode> old = Child(*toDir, toName)) {
    std::erase_if(toDir->Children, [&old](const auto& entry) { return entry.second == old; });
  }
  toDir->Children[toName] = node;
  return true;
}

std::unique_ptr<PlatformFile> MemoryFileSystem::Open(const std::string& path, bool create,
                                                     bool truncate, bool append) {
  // Open faults are checked before the path is looked up, so they hit missing and existing files
  // alike.
  if (const std::string* why = Fault(openFaults_, path)) {
    lastError_ = *why;
    return nullptr;
  }
  std::shared_ptr<TNode> node = Find(path, true);
  if (node == nullptr && create) {
    std::string name;
    // A new file needs its directory to exist, since Parent without make creates nothing.
    std::shared_ptr<TNode> dir = Parent(path, false, name);
    if (dir == nullptr) return nullptr;
    node = std::make_shared<TNode>();
    node->Index = nextIndex_++;
    dir->Children[name] = node;
  }
  if (node == nullptr) return nullptr;
  // Anything that is not a file fails with this text, directories and kOther entries alike.
  if (node->Kind != TKind::kFile) {
    lastError_ = "Is a directory";
    return nullptr;
  }
  if (truncate) {
    node->Data.clear();
    node->Size = 0;
  }
  // Fault pointers are taken at opening, so a fault added later for a path that had none does not
  // reach files already open.
  auto readFault = readFaults_.find(Key(Split(path)));
  return std::make_unique<MemoryFile>(node, append, Fault(writeFaults_, path),
                                      readFault == readFaults_.end() ? nullptr : &readFault->second,
                                      lastError_);
}

std::unique_ptr<PlatformFile> MemoryFileSystem::CreateForWriting(const std::string& name) {
  // Creates the file, or empties an existing one.
  return Open(name, true, true, false);
}

std::unique_ptr<PlatformFile> MemoryFileSystem::OpenForReading(const std::string& name) {
  return Open(name, false, false, false);
}

std::unique_ptr<PlatformFile> MemoryFileSystem::OpenForAppending(const std::string& path,
                                                                 int waitSeconds) {
  (void)waitSeconds;  // nothing else holds a file of this one
  // Creates a missing file and keeps an existing file's data; writes go to its end.
  return Open(path, true, false, true);
}

// Answers as OpenForAppending would succeed or fail, without creating anything.
bool MemoryFileSystem::CanAppendTo(const std::string& path) {
  if (const std::string* why = Fault(openFaults_, path)) {
    lastError_ = *why;
    return false;
  }
  std::shared_ptr<TNode> node = Find(path, true);
  if (node != nullptr) return node->Kind == TKind::kFile;
  std::string name;
  return Parent(path, false, name) != nullptr;
}

TOpenedForCheck MemoryFileSystem::Opened(const std::string& path,
                                         const std::shared_ptr<TNode>& node) {
  TOpenedForCheck opened;
  // Only files are opened; a link or other kind is reported by its kind alone.
  if (node->Kind != TKind::kFile) {
    opened.Outcome = node->Kind == TKind::kLink ? TCheckOpen::kLink : TCheckOpen::kNotRegular;
    return opened;
  }
  opened.File = Open(path, false, false, false);
  if (opened.File == nullptr) {
    opened.Outcome = TCheckOpen::kFailed;
    opened.Reason = lastError_;
    // True only for paths given to RunOutOfFilesAt.
    opened.OutOfFiles = outOfFiles_.contains(Key(Split(path)));
    return opened;
  }
  opened.Outcome = TCheckOpen::kOpened;
  // The identity pairs a constant 1 with the node's Index, so two paths to one node give one
  // identity.
  opened.Identity = {1, node->Index};
  opened.Size = node->Size;
  opened.WriteTime = node->Time.Utc;
  opened.Time = node->Time.Packed;
  return opened;
}

TOpenedForCheck MemoryFileSystem::OpenSourceForCheck(const std::string& path) {
  std::shared_ptr<TNode> node = Find(path, true);
  // lastError_ holds the text that the failed Find left.
  if (node == nullptr) return {TCheckOpen::kMissing, nullptr, {}, 0, 0, 0, {}, lastError_, {}};
  return Opened(path, node);
}

TOpenedForCheck MemoryFileSystem::OpenCopyForCheck(const std::string& root,
                                                   const std::string& relative) {
  // Root D:\copy with relative a\b.txt gives D:\copy\a\b.txt; a root already ending in a backslash
  // gets none added.
  const std::string path = root + (root.ends_with("\\") ? "" : "\\") + relative;
  std::shared_ptr<TNode> dir = Find(root, true);
  const std::vector<std::string> parts = Split(path);
  // The root itself is resolved with links followed; the walk starts at the first part below it
  // and follows no links.
  const size_t below = Split(root).size();
  for (size_t i = below; dir != nullptr && i < parts.size(); ++i) {
    // A file met where a directory is needed is reported as kLink too.
    if (dir->Kind != TKind::kDirectory) {
      return {TCheckOpen::kLink, nullptr, {}, 0, 0, 0, {}, {}, {}};
    }
    std::shared_ptr<TNode> next = Child(*dir, parts[i]);
    if (next == nullptr) {
      TOpenedForCheck missing{TCheckOpen::kMissing, nullptr, {}, 0, 0, 0, {}, kNoSuchEntry, {}};
      // Child already folds case unless names keep it, so OtherCase can only be filled when case
      // is kept; with several matches, the last in map order is kept.
      for (const auto& [name, child] : dir->Children) {
        if (CompareFolded<UpperAz>(name, parts[i]) == 0) missing.OtherCase = name;
      }
      return missing;
    }
    // Any link below the root ends the check as kLink, even a link to a file.
    if (next->Kind == TKind::kLink) return {TCheckOpen::kLink, nullptr, {}, 0, 0, 0, {}, {}, {}};
    dir = next;
  }
  // A missing root ends here as kMissing. With an empty relative, the root itself reaches Opened,
  // which reports a directory as kNotRegular.
  if (dir == nullptr) return {TCheckOpen::kMissing, nullptr, {}, 0, 0, 0, {}, kNoSuchEntry, {}};
  return Opened(path, dir);
}

}  // namespace veltrix::testing
