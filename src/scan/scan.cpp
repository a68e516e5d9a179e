#include "scan/scan.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/ascii.h"
#include "platform/case_fold.h"

#include "records/log_lines.h"
#include "records/run_files.h"
#include "scan/exclude.h"
#include "util/blocks.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/run_refusal.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr size_t kProgressWidth = 78;
constexpr uint32_t kLongNameAttr = 15;  // read-only, hidden, system and volume label together

// The pending subdirectories of one directory, in the order they were found. Records left when a
// failure unwinds the scan are released with the queue.
struct TDirQueue {
  Dir_Rec* Head = nullptr;
  Dir_Rec* Tail = nullptr;

  TDirQueue() = default;
  TDirQueue(const TDirQueue&) = delete;
  TDirQueue& operator=(const TDirQueue&) = delete;
  ~TDirQueue() {
    while (Head != nullptr) ReleaseHead();
  }

  void Append(Dir_Rec* rec) {
    rec->Prev = Tail;
    if (Tail != nullptr)
      Tail->Next = rec;
    else
      Head = rec;
    Tail = rec;
  }

  void ReleaseHead() {
    Dir_Rec* rec = Head;
    Head = rec->Next;
    if (Head != nullptr)
      Head->Prev = nullptr;
    else
      Tail = nullptr;
    delete rec;
  }
};

int64_t FileSize(const TSearchRec& rec) {
  return CheckedAdd(CheckedMul<int64_t>(rec.SizeHigh, 4294967296LL), int64_t{rec.SizeLow});
}

int64_t BlocksOf(int64_t size) {
  return size / BLOCK_SIZE + (size % BLOCK_SIZE > 0 ? 1 : 0);
}

// The log names this many of the files a medium of the catalog holds; the count covers them all.
constexpr size_t kAlreadyHeldNamed = 1000;

// Whether two of a directory's names, by their CaseFoldedHash, may be one name to Windows. Equal
// hashes of different folds only make the selection look closer.
bool AnyTwoEqual(std::vector<uint64_t>& hashes) {
  std::sort(hashes.begin(), hashes.end());
  return std::adjacent_find(hashes.begin(), hashes.end()) != hashes.end();
}

// One scan of a tree: what it is handed, what it has found so far, and where it is.
struct TScanner {
  TScanner(const TScanSource& source, const TScanIo& io)
      : source(source), io(io), dates(io.Texts.LocaleSettings()) {
    result.Files = std::make_unique<TList>();
  }

  const TScanSource& source;
  const TScanIo& io;
  TDateTimeTexts dates;  // the log's times, as the locale's texts write them
  TScanResult result;
  int32_t level = 0;     // depth of the directory being listed
  int32_t pending = 0;   // pending-subdirectory records alive
  TSearchRec searchRec;  // the one search record the whole scan shares
  std::string currentDir;
  // Kept from one directory to the next, so that its room is made once.
  std::vector<uint64_t> nameHashes;

  // The one failure the scan catches: a pending record that cannot be made or counted.
  [[noreturn]] void RefuseRecord() {
    io.Console.WriteLn("Could not alocate record!");
    RefuseRun(1);
  }

  void QueueSubdirectory(TDirQueue& queue, const std::string& name, int32_t seqNo) {
    try {
      auto* rec = new Dir_Rec;
      pending = CheckedAdd(pending, 1);
      if (pending > result.PendingMost) result.PendingMost = pending;
      rec->DirName = name;
      rec->SeqNo = seqNo;
      queue.Append(rec);
    } catch (const std::bad_alloc&) {
      RefuseRecord();
    } catch (const EIntOverflow&) {
      RefuseRecord();
    }
  }

  // A file of the catalog's medium, which the run leaves out.
  void NoteAlreadyHeld(const std::string& dir, const std::string& name, int64_t blocks,
                       uint32_t medium) {
    std::vector<THeldFiles>& held = result.AlreadyHeld;
    if (held.size() <= medium) held.resize(medium + 1);
    held[medium].Files = CheckedAdd(held[medium].Files, int64_t{1});
    held[medium].Blocks = CheckedAdd(held[medium].Blocks, blocks);
    if (result.AlreadyHeldNamed.size() < kAlreadyHeldNamed) {
      result.AlreadyHeldNamed.emplace_back(dir + name, medium);
    }
  }

  // A file dated after the clock: counted, and kept when the plan looks at it before the others.
  void NoteFutureFile(const std::string& dir, const TSearchRec& rec) {
    if (result.FutureFiles++ == 0 || rec.Time > result.FirstFutureTime) {
      result.FirstFutureFile = dir + rec.Name;
      result.FirstFutureTime = rec.Time;
    }
  }

  // dir is the directory being listed, with its trailing backslash.
  void ListFileEntry(const std::string& dir, const TSearchRec& rec, int64_t& latest) {
    int64_t size = 0;
    if (rec.Attr == kLongNameAttr) {
      io.Log.Write("LFNATTR: ");
    } else {
      size = FileSize(rec);
      if (int64_t{rec.Time} > latest) latest = rec.Time;
    }
    int64_t blocks = BlocksOf(size);

    std::string& trace = io.Log.BeginLine();
    trace.append(static_cast<size_t>(level) * 2, ' ');
    trace += rec.Name;
    trace += ' ';
    dates.Append(trace, rec.Time);
    trace += " Size: ";
    AppendCommaized(trace, size);
    trace += " b;  ";
    AppendCommaized(trace, blocks);
    trace += " blks";
    io.Log.EndLine();
    io.Log.Flush();

    std::string& line = io.List.BeginLine();
    AppendRightAligned(line, rec.Time, 10);
    line += "    ";
    AppendRightAligned(line, size, 10);
    line += " bytes   ";
    AppendRightAligned(line, blocks, 6);
    line += " blk    ";
    line += dir;
    line += rec.Name;
    io.List.EndLine();

    if (source.Catalogued != nullptr && rec.Attr != kLongNameAttr) {
      const int32_t medium = source.Catalogued->MediumOf(dir, rec.Name, size, rec.WriteTime);
      if (medium >= 0) {
        NoteAlreadyHeld(dir, rec.Name, blocks, static_cast<uint32_t>(medium));
        return;
      }
    }
    TListItem& item = result.Files->Add(dir, rec.Name, rec.Time, blocks);
    item.WriteTime = rec.WriteTime;
    item.Slack = static_cast<uint16_t>(blocks * BLOCK_SIZE - size) & 0x7FF;
    item.HiddenOrSystem = (rec.Attr & (faHidden | faSysFile)) != 0;
    if (static_cast<uint32_t>(rec.Time) > source.FutureFrom) NoteFutureFile(dir, rec);
  }

  // A link the scan does not follow: what it leads to is on no medium, so the log names it with
  // where it points, and the console counts it. One to a directory the exclude list names is left
  // out as asked, as that directory would be.
  void NoteLinkNotFollowed(const std::string& dir, const TSearchRec& rec) {
    const std::string path = dir + rec.Name;
    if (rec.Link == TLinkNotFollowed::kToDirectory &&
        IsExcluded(source.Exclude, path, result.ExcludeEntriesMatched)) {
      io.Log.WriteLn("##### Exclude File Match: Skipping files in path: \"" + path + "\"");
      return;
    }
    std::string line = "Link not followed \"" + path + "\" -> \"" + rec.LinkTarget + "\": ";
    if (rec.Link == TLinkNotFollowed::kToDirectory) {
      result.LinksToDirectories = CheckedAdd(result.LinksToDirectories, int64_t{1});
      line += "it leads to a directory";
    } else {
      result.DanglingLinks = CheckedAdd(result.DanglingLinks, int64_t{1});
      line += "it leads nowhere";
      if (!rec.LinkFailure.empty()) line += " (" + rec.LinkFailure + ")";
    }
    io.Log.WriteLn(line);
  }

  // Whether the script can write name as it is, in the command interpreter's code page.
  bool CanScriptWrite(const std::string& name) {
    std::string text;
    return io.Texts.ToBatchText(name, text);
  }

  // Keeps the raw listing of dir, whose names include one the script cannot write: a wildcard that
  // stands for that one is used only where it matches nothing else the command interpreter sees
  // there, whatever the scan passes over (links to directories, FIFOs, dangling links). Listed
  // again, once the scan's own listing is closed, so that a tree without such names pays nothing
  // for them.
  void KeepListing(const std::string& dir) {
    std::vector<TNameEntry> entries;
    const bool complete = io.Files.ListEntries(dir, entries);
    result.WildcardListings.insert_or_assign(
        dir, TPatternListing(std::move(entries), complete, io.Files.ShortNamesByWindowsRules(dir)));
  }

  // Steps through one directory's entries: files are listed, subdirectories queued. The
  // enumeration is closed before the caller enters any subdirectory. failure: why the directory
  // could not be listed, or not to its end; empty when it was.
  int64_t ListDirectory(TDirQueue& queue, std::string& failure) {
    int64_t latest = 0;
    int32_t subdirectories = 0;
    TFindHandle find;
    TSearchRec& rec = searchRec;
    const std::string dir = AddBackslash(currentDir);
    nameHashes.clear();
    bool needsListing = false;
    // The run's own files, being written, are no part of any plan; nor is the catalog a check of
    // its media adds to, wherever it lies: a medium's copy of it would differ from it once another
    // medium is recorded.
    const bool runDirectory =
        !source.RunDirectory.empty() && SameIgnoringCase(dir, source.RunDirectory);
    const std::string_view catalog = source.CatalogFile;
    const size_t catalogName = catalog.rfind('\\') + 1;  // 0 when it holds no directory
    const bool catalogDirectory =
        catalogName > 0 && SameIgnoringCase(dir, catalog.substr(0, catalogName));
    // A drive's root goes to the destination itself, where each medium holds its own record: the
    // record of the medium the source is (a disc copied again) is no file of this one's.
    const bool mediumRoot = dir.size() <= SourcePrefixLength(dir);
    find.ShowLinksNotFollowed = true;
    for (bool found = FindFirst(io.Files, dir + "*.*", faAnyFile, rec, find); found;
         found = FindNext(find, rec)) {
      CheckInterrupt();
      if (rec.Name == "." || rec.Name == "..") continue;
      if (rec.Link != TLinkNotFollowed::kNone) {
        NoteLinkNotFollowed(dir, rec);
        continue;
      }
      if ((rec.Attr & faDirectory) == 0 &&
          ((runDirectory && IsRunFileName(rec.Name, source.RunImages)) ||
           (catalogDirectory && SameIgnoringCase(rec.Name, catalog.substr(catalogName))) ||
           (mediumRoot && SameIgnoringCase(rec.Name, kMediumRecordName)))) {
        continue;
      }
      nameHashes.push_back(CaseFoldedHash(rec.Name));
      if (!needsListing && !IsAscii(rec.Name)) needsListing = !CanScriptWrite(rec.Name);
      if ((rec.Attr & faDirectory) != 0) {
        io.Log.WriteLn("DIR: " + dir + rec.Name);
        QueueSubdirectory(queue, rec.Name, ++subdirectories);
      } else {
        ListFileEntry(dir, rec, latest);
      }
    }
    failure = find.Failure;
    FindClose(find);
    if (needsListing) KeepListing(dir);
    if (!result.NamesMayDifferOnlyInCase && AnyTwoEqual(nameHashes)) {
      result.NamesMayDifferOnlyInCase = true;
    }
    return latest;
  }

  // Lists AddBackslash(BasePath) + SubDir, then its subdirectories depth first. Returns the newest
  // time stamp of the directory's own files (0 when none), as a widened packed date-time.
  int64_t ScanDirectory(const std::string& BasePath, const std::string& SubDir) {
    currentDir = AddBackslash(BasePath) + SubDir;

    // Counted in characters, not bytes, so that the line covers the previous one on screen.
    std::string progress =
        PadRight(std::string(CharPrefix(currentDir, kProgressWidth)), ' ', kProgressWidth);
    progress += '\r';
    io.Console.Write(progress);

    io.Log.WriteLn(LevelLine(level, BasePath, SubDir));
    io.Log.Flush();

    TDirQueue queue;
    std::string failure;
    int64_t latest = ListDirectory(queue, failure);

    level = CheckedAdd(level, 1);
    if (latest > 0) {
      io.Log.WriteLn("Latest in directory " + dates.Text(static_cast<int32_t>(latest)));
    } else {
      io.Log.WriteLn("Latest in directory is 0 (no files)");
    }
    if (!failure.empty()) {
      // What it holds beyond what was listed is on no medium: the log and the console say so.
      result.UnlistableDirectories = CheckedAdd(result.UnlistableDirectories, int64_t{1});
      io.Log.WriteLn("Cannot list directory \"" + currentDir + "\": " + failure);
    }

    // CurrentDir belongs to whichever directory was listed last: rebuild this one's path.
    std::string path = AddBackslash(BasePath) + SubDir;
    while (queue.Head != nullptr) {
      const std::string& name = queue.Head->DirName;
      std::string full = AddBackslash(path) + name;
      if (IsExcluded(source.Exclude, full, result.ExcludeEntriesMatched)) {
        io.Log.WriteLn("##### Exclude File Match: Skipping files in path: \"" + full + "\"");
      } else {
        int64_t subLatest = ScanDirectory(path, name);
        if (subLatest > 0) {
          io.Log.WriteLn("Latest in sub directory " + name + " " +
                         dates.Text(static_cast<int32_t>(subLatest)));
        } else {
          io.Log.WriteLn("Latest in sub directory is 0 (no files)" + name + " ");
        }
      }
      queue.ReleaseHead();
      pending = CheckedSub(pending, 1);
    }

    level = CheckedSub(level, 1);
    return latest;
  }
};

}  // namespace

TScanResult ScanTree(const TScanSource& source, const TScanIo& io) {
  TScanner scanner(source, io);
  scanner.ScanDirectory(source.Root, "");
  return std::move(scanner.result);
}

}  // namespace veltrix
