#include "verify/verify.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "util/blocks.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/find.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "verify/compare.h"
#include "verify/extra_files.h"
#include "verify/plan_check.h"
#include "verify/refusal.h"
#include "verify/root_record.h"
#include "verify/run_log.h"
#include "verify/script_copies.h"
#include "verify/shared_comparisons.h"
#include "winnames/script_syntax.h"

namespace veltrix {

namespace {

struct TTally {
  int64_t Files = 0;
  int64_t Blocks = 0;
  int64_t Equal = 0;
  int64_t Missing = 0;
  int64_t Different = 0;
  int64_t Unreadable = 0;
  int64_t NotPlanned = 0;
  int64_t Extra = 0;
  int64_t AgainstRecord = 0;  // of the equal and the others: checked against the catalog
  int64_t NotChecked = 0;     // with nothing to compare them with

  bool AllEqual() const { return Equal == Files && NotPlanned == 0; }
};

void Count(TTally& tally, const TComparison& comparison) {
  if (comparison.Verdict == TVerdict::kNotPlanned) {
    tally.NotPlanned = CheckedAdd(tally.NotPlanned, int64_t{1});
    return;
  }
  tally.Files = CheckedAdd(tally.Files, int64_t{1});
  const int64_t bytes = comparison.SourceBytes;
  tally.Blocks = CheckedAdd(tally.Blocks, bytes / BLOCK_SIZE + (bytes % BLOCK_SIZE > 0));
  int64_t* counter = nullptr;
  switch (comparison.Verdict) {
    case TVerdict::kEqual:
      counter = &tally.Equal;
      break;
    case TVerdict::kMissing:
      counter = &tally.Missing;
      break;
    case TVerdict::kDifferent:
      counter = &tally.Different;
      break;
    case TVerdict::kUnreadable:
      counter = &tally.Unreadable;
      break;
    case TVerdict::kNotChecked:
      counter = &tally.NotChecked;
      break;
    case TVerdict::kNotPlanned:
      return;
  }
  *counter = CheckedAdd(*counter, int64_t{1});
}

// A source (the program's text) that is more than one directory when letter case is ignored: the
// scan read one of them, and the check could read another (DATA beside data).
void RefuseAmbiguousSource(const std::string& source, const TVerifyIo& io) {
  if (source.empty() || !io.DirectoriesIgnoringCase) return;
  std::vector<std::string> dirs = io.DirectoriesIgnoringCase(source, 4);
  if (dirs.size() < 2) return;
  std::string line =
      "The source names more than one directory when letter case is ignored, "
      "and a check could read another than the run did:";
  for (const std::string& dir : dirs) line += " \"" + dir + "\"";
  RefuseVerification(line + ".");
}

// The plan's record of the medium against the run's log, which says how many files and blocks
// the medium took: a size report that lost a line cannot stand for the medium.
void RefuseRecordTheLogDisowns(const TPlanRecord& plan, const TRunLogFacts& facts, int32_t medium) {
  const TRunLogFacts::TTotals& totals = facts.Media[static_cast<size_t>(medium)];
  if (!totals.Known) {
    // The summary writes every medium's totals last: a log without them is of a run that did not
    // end whole (a failure, a stop), whose scripts and size reports need not be what it planned.
    if (!facts.Read) return;
    RefuseVerification("logfile.txt does not end with the totals of medium " +
                       std::to_string(medium) +
                       ": the run that planned it did not end whole, so its plan is not known; "
                       "plan again.");
  }
  const bool files = totals.Files >= 0;
  if (totals.Blocks == plan.Blocks() &&
      (!files || totals.Files == static_cast<int64_t>(plan.Files()))) {
    return;
  }
  auto said = [&](int64_t n, int64_t blocks) {
    return (files ? Commaize(n) + " files of " : std::string()) + Commaize(blocks) + " blocks";
  };
  RefuseVerification(plan.Name() + " does not hold what logfile.txt says the plan put on medium " +
                     std::to_string(medium) + ": " +
                     said(static_cast<int64_t>(plan.Files()), plan.Blocks()) + ", the log " +
                     said(totals.Files, totals.Blocks) + ".");
}

// byDesign: the files left out by design; fromCatalog: of a check by the medium's own record, the
// files compared with the catalog's digests, the record having none.
void WriteSummary(const TTally& tally, int64_t byDesign, int64_t fromCatalog, TTextFile& console) {
  std::string summary = "\r\nVerified " + Commaize(tally.Files) + " files, " +
                        Commaize(CheckedMul<int64_t>(tally.Blocks, 2)) +
                        "K: " + Commaize(tally.Equal) + " equal, " + Commaize(tally.Missing) +
                        " missing, " + Commaize(tally.Different) + " different, " +
                        Commaize(tally.Unreadable) + " unreadable";
  if (tally.NotPlanned > 0) summary += "; " + Commaize(tally.NotPlanned) + " not in the plan";
  if (tally.Extra > 0) summary += "; " + Commaize(tally.Extra) + " extra";
  if (byDesign > 0) {
    summary += "; " + Commaize(byDesign) +
               " left out by design (\"Script cannot copy file\" in logfile.txt)";
  }
  if (tally.AgainstRecord > 0) {
    summary += "; " + Commaize(tally.AgainstRecord) +
               " checked against the catalog's digests, their source gone or changed";
  }
  if (fromCatalog > 0) {
    summary += "; " + Commaize(fromCatalog) +
               " checked against the catalog's digests, the medium's record having none";
  }
  if (tally.NotChecked > 0) {
    summary += "; " + Commaize(tally.NotChecked) +
               " not checked: the medium's record holds no digest of them, and no catalog gave "
               "one (/K<catalog>)";
  }
  console.WriteLn(summary);
  if (!tally.AllEqual()) console.WriteLn("See verifyfile.txt for each file.");
}

// A check's files taken in turn, compared a batch at a time (on two threads where the file
// system gives a second opener), then counted and reported, or kept as the medium's record while
// all are equal, in the order they were taken.
class TCheck {
 public:
  // noneHere: the medium as the refusal of a root that holds none of its files names it ("medium
  // 1's"); empty where every file missing is a verdict on the medium (its own record is there).
  TCheck(const TVerifyIo& io, std::string copyRoot, TVerifyRecords& records, std::string noneHere,
         DiscTree* disc = nullptr)
      : io_(io),
        copyRoot_(std::move(copyRoot)),
        records_(records),
        noneHere_(std::move(noneHere)),
        disc_(disc),
        named_(io.Files.NamesKeepLetterCase()),
        own_(io.Files),
        // A disc's tree is read by one thread.
        shared_(disc == nullptr ? io.Files.NewCheckOpener() : nullptr) {
    queued_.reserve(kBatch);
  }

  // The root's record is the medium's own file, no extra one.
  void NameRootRecord() { named_.Add(kMediumRecordName); }

  // The record of the copy relative: the record keeps its files in the order a check of the
  // same plan meets them, so the next one is looked at first, and the others only where it is not.
  const TFileRecord* Recorded(const std::string& relative) {
    if (records_.Held == nullptr) return nullptr;
    const std::vector<TFileRecord>& files = records_.Held->Files;
    if (next_ < files.size() && files[next_].Relative == relative) return &files[next_++];
    if (held_.empty()) {
      for (const TFileRecord& file : files) held_.emplace(file.Relative, &file);
    }
    auto held = held_.find(relative);
    if (held == held_.end()) return nullptr;
    next_ = static_cast<size_t>(held->second - files.data()) + 1;
    return held->second;
  }

  // plan: what the medium's plan holds, where a wildcard may match a file it does not.
  void Check(TCopyPair& pair, const TPlanRecord* plan) {
    CheckInterrupt();
    TQueued& queued = Queue(pair);
    const TCopyPair& taken = queued.Pair;
    if (plan != nullptr && taken.ByPattern && taken.SourceFound && !plan->Holds(taken.Source)) {
      // A wildcard that matches a file the plan left out would copy it onto the medium.
      queued.How = TQueued::kDecided;
      queued.Result.Verdict = TVerdict::kNotPlanned;
      queued.Result.Line = "Not in the plan (the wildcard of line " + std::to_string(taken.Line) +
                           " matches it too): \"" + taken.Source + "\"";
    } else {
      named_.Add(taken.Relative);
      queued.How = TQueued::kWithSource;
      queued.Recorded = Recorded(taken.Relative);
    }
    if (queued_.size() == kBatch) CompareQueued();
  }

  // Checks the copy of file against its digest alone (recorded, or the catalog's where
  // fromCatalog), or counts it as not checked where there is none.
  void CheckByDigest(const TFileRecord& file, bool fromCatalog) {
    CheckInterrupt();
    TCopyPair pair{file.Source, file.Relative};
    named_.Add(pair.Relative);
    TQueued& queued = Queue(pair);
    if (file.Digested) {
      queued.How = fromCatalog ? TQueued::kWithCatalogDigest : TQueued::kWithRecordDigest;
      queued.Recorded = &file;
    } else {
      queued.How = TQueued::kDecided;
      queued.Result.Verdict = TVerdict::kNotChecked;
      queued.Result.SourceBytes = file.Bytes;
      queued.Result.Line = "Not checked (the medium's record holds no digest of it): \"" +
                           AddBackslash(copyRoot_) + file.Relative + "\" recorded from \"" +
                           file.Source + "\"";
    }
    if (queued_.size() == kBatch) CompareQueued();
  }

  // The extra files, the report closed and the summary; the exit code.
  int32_t Finish(int64_t byDesign, int64_t fromCatalog = 0) {
    CompareQueued();
    if (!noneHere_.empty() && tally_.Files > 0 && tally_.Missing == tally_.Files &&
        tally_.NotPlanned == 0) {
      // A root that holds not one of the medium's files is no copy of it, damaged or whole: an
      // empty mount point, a stick pulled, another disc. It is said so, and nothing else is.
      DropReport();
      io_.Console.WriteLn("");  // below the progress line, as the summary is
      RefuseVerification("\"" + copyRoot_ + "\": none of " + noneHere_ +
                         " files are here; is the disc mounted?");
    }
    if (!report_) OpenReport();
    // The medium's record at its root is the medium's own, no extra file.
    named_.Add(kMediumRecordName);
    if (disc_ != nullptr) {
      tally_.Extra = ReportExtraFilesOnDisc(copyRoot_, *disc_, named_, *report_);
    } else if (io_.Files.DirectoryExists(copyRoot_)) {
      tally_.Extra = ReportExtraFiles(io_.Files, copyRoot_, named_, *report_);
    }
    report_->Close();
    WriteSummary(tally_, byDesign, fromCatalog, io_.Console);
    if (!tally_.AllEqual() && records_.Found != nullptr) records_.Found->Files.clear();
    return tally_.AllEqual() ? 0 : 1;
  }

 private:
  // Files taken between two batches at most: enough that the helper's waking is nothing beside
  // a batch's work, few enough that the progress line keeps moving.
  static constexpr size_t kBatch = 512;

  // A file taken, how it is compared, and what was found.
  struct TQueued {
    enum THow : uint8_t { kWithSource, kWithRecordDigest, kWithCatalogDigest, kDecided };
    TCopyPair Pair;
    THow How = kDecided;
    const TFileRecord* Recorded = nullptr;  // the catalog's record, or the digest's file
    TComparison Result;
  };

  TQueued& Queue(TCopyPair& pair) {
    TQueued& queued = queued_.emplace_back();
    queued.Pair = std::move(pair);
    return queued;
  }

  // The queued files compared, then reported in the order they were taken.
  void CompareQueued() {
    if (queued_.empty()) return;
    try {
      CompareEach();
    } catch (const EVerifyRefusal&) {
      DropReport();
      throw;
    }
    for (TQueued& queued : queued_) {
      if (!report_ && queued.Result.CopyIsSource) {
        RefuseVerification("The copy of \"" + queued.Pair.Source + "\" below \"" + copyRoot_ +
                           "\" is that file itself, reached through the root (give the root of "
                           "the copy: the disc, the stick), a link or a mount of the file system.");
      }
      Tally(queued.Pair, queued.Result);
    }
    queued_.clear();
  }

  // Each queued file compared, on whichever thread takes it.
  void CompareEach() {
    shared_.RunAll(
        queued_.size(), own_, buffers_,
        [this](size_t i, CheckOpener& opener, TCompareBuffers& buffers) {
          CheckInterrupt();
          TQueued& queued = queued_[i];
          switch (queued.How) {
            case TQueued::kWithSource:
              queued.Result =
                  CompareCopy(opener, queued.Pair, copyRoot_, buffers, queued.Recorded, disc_);
              break;
            case TQueued::kWithRecordDigest:
            case TQueued::kWithCatalogDigest:
              queued.Result = CompareWithDigest(
                  opener, queued.Pair, copyRoot_, *queued.Recorded, buffers,
                  queued.How == TQueued::kWithCatalogDigest ? kCatalogWords : kMediumRecordWords,
                  disc_);
              queued.Result.AgainstRecord = false;
              break;
            case TQueued::kDecided:
              break;
          }
        });
  }

  // comparison shown, counted and reported, or kept in the medium's record, which takes pair's
  // names.
  void Tally(TCopyPair& pair, const TComparison& comparison) {
    if (!report_) OpenReport();
    if (std::string_view dir = DirectoryPart(pair.Relative); dir != shownDir_) {
      shownDir_ = dir;
      std::string shown = AddBackslash(copyRoot_) + shownDir_;
      io_.Console.Write(PadRight(std::string(CharPrefix(shown, 78)), ' ', 78) + "\r");
    }
    Count(tally_, comparison);
    if (comparison.AgainstRecord) ++tally_.AgainstRecord;
    if (comparison.Verdict != TVerdict::kEqual) {
      report_->WriteLn(comparison.Line);
    } else if (records_.Found != nullptr) {
      records_.Found->Files.push_back({std::move(pair.Relative), std::move(pair.Source),
                                       comparison.SourceBytes, comparison.WriteTime,
                                       comparison.Time, comparison.Digest});
    }
  }

  // A refused check leaves no report.
  void DropReport() {
    if (report_) report_->Close();
    io_.Files.RemoveFile("verifyfile.txt");
  }

  void OpenReport() {
    report_ = std::make_unique<TTextFile>("verifyfile.txt", kRunFileBufferSize);
    report_->Create(io_.Files, io_.Texts);
  }

  const TVerifyIo& io_;
  std::string copyRoot_;
  TVerifyRecords& records_;
  std::string noneHere_;
  DiscTree* disc_;  // the disc read for the root, where it is an image or a drive
  std::unordered_map<std::string, const TFileRecord*> held_;  // made at the first out of order
  size_t next_ = 0;
  // Made once the first file is seen not to be its own copy: a refusal leaves no report.
  std::unique_ptr<TTextFile> report_;
  TTally tally_;
  TNamedCopies named_;
  TCompareBuffers buffers_;
  std::string shownDir_;
  std::vector<TQueued> queued_;  // taken, not yet compared
  TFileSystemOpener own_;
  TSharedComparisons shared_;  // last: its helper ends before the rest goes
};

// The root that stands for the destination: root when given, a directory, or a disc's image or
// drive, whose tree disc then holds.
std::string CopyRoot(const std::string& destPath, const std::string& root,
                     std::shared_ptr<DiscTree>& disc, const TVerifyIo& io) {
  if (root.empty()) return destPath;
  std::string copyRoot = io.Full(root);
  if (io.Files.DirectoryExists(copyRoot)) return copyRoot;
  std::string why(kDiscNotThere);
  if (io.OpenDisc) disc = io.OpenDisc(copyRoot, why);
  if (disc != nullptr) return copyRoot;
  if (!FileExists(io.Files, copyRoot) && why == kDiscNotThere) {
    RefuseVerification("The root \"" + root + "\" is no directory that exists.");
  }
  RefuseVerification("The root \"" + root +
                     "\" is no directory, nor a disc image or drive VeltrixDate reads: " + why +
                     ".");
  return {};
}

// Whether what the root holds under the record's name is a record, whole or damaged: the medium's
// own file, no extra one.
bool IsARecord(const TRootRecord& onRoot) {
  return onRoot.State == TRootRecordState::kRead || onRoot.State == TRootRecordState::kDamaged;
}

// When the file name was last written, as a record keeps when a medium was planned (YYYY-MM-DD
// HH:MM, local): for a plan made before the plan kept its own record, its script's time says it.
std::string WrittenAt(const std::string& name, FileSystem& files) {
  TSearchRec rec;
  TFindHandle handle;
  const bool found = FindFirst(files, name, faAnyFile, rec, handle);
  FindClose(handle);
  if (!found || !IsDosDateTime(rec.Time)) return {};
  const auto packed = static_cast<uint32_t>(rec.Time);
  auto two = [](uint32_t n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string((packed >> 25) + 1980) + "-" + two((packed >> 21) & 15) + "-" +
         two((packed >> 16) & 31) + " " + two((packed >> 11) & 31) + ":" + two((packed >> 5) & 63);
}

// Reads the record at copyRoot into records.OnRoot and refuses a root that holds another
// medium's. True where it holds this medium's own record: its files all missing are then a
// verdict on the medium, which is there.
bool ReadWhatTheRootIs(const std::string& copyRoot, int32_t medium, TVerifyRecords& records,
                       const std::shared_ptr<DiscTree>& disc, const TVerifyIo& io) {
  if (disc == nullptr && !io.Files.DirectoryExists(copyRoot)) return false;
  // Its files are not needed unless a record is to be left in its place.
  records.OnRoot = ReadRootRecord(io.Files, copyRoot, disc, TRecordFiles::kCounted);
  const TRootRecord& onRoot = records.OnRoot;
  if (onRoot.State == TRootRecordState::kDamaged) {
    io.Console.WriteLn("The medium's record \"" + onRoot.Path + "\" is damaged (" + onRoot.Why +
                       "): the medium is checked by its plan alone.");
  }
  if (onRoot.State != TRootRecordState::kRead) return false;
  const TMediumRecord& found = onRoot.Record;
  if (IsSameMedium(found, records.Expected, medium)) return true;
  // Another medium of this directory's plan, or of another run: which /V checks it. Without the
  // plan's own record, a medium is known by its number alone.
  bool planned = !records.Expected.has_value();
  if (!planned && found.Number != medium) {
    const std::optional<TMediumRecord> other = ExpectedMedium(found.Number, io);
    planned = other.has_value() && other->Id == found.Id;
  }
  const std::string how =
      planned ? "/V" + std::to_string(found.Number) + " checks it."
              : "this directory did not plan it: VeltrixDate /V \"" + copyRoot +
                    "\", from a directory that holds no plan, checks it by its own record.";
  RefuseVerification("\"" + copyRoot + "\": this is " + MediumName(found) + "; " + how);
}

}  // namespace

void RefuseVerification(const std::string& message) {
  throw EVerifyRefusal(message);
}

int32_t VerifyMedium(int32_t medium, const std::string& root, TVerifyRecords& records,
                     const TVerifyIo& io) {
  const std::string scriptName = MediumFileName(kScriptName, medium);
  std::vector<std::string> lines = ReadScriptLines(scriptName, io);
  std::vector<TScriptCommand>& commands = records.Commands;
  commands.clear();
  size_t badLine = 0;
  if (!ReadScript(lines, commands, badLine)) {
    RefuseVerification(scriptName + " is not a script VeltrixDate wrote, or is cut short: line " +
                       std::to_string(badLine) + " is none of its lines.");
  }
  lines.clear();
  const std::string destPath = ScriptDestination(commands);
  if (destPath.empty()) {
    RefuseVerification(scriptName + " copies no file: there is nothing to verify.");
  }
  std::shared_ptr<DiscTree> disc;
  const std::string copyRoot = CopyRoot(destPath, root, disc, io);
  // The plan's own record of the medium, where the plan wrote one; for a plan made before media
  // had records, its size report, which the log's totals must own. The log still counts the
  // files the script cannot copy.
  TPlanRecord plan(io);
  // Read here where the caller did not: kept in this call alone, never handed back.
  std::optional<TMediumRecord> read;
  TMediumRecord* plannedRecord = records.Planned;
  if (plannedRecord == nullptr) {
    read = ReadPlannedMedium(medium, io);
    if (read.has_value()) plannedRecord = &*read;
  }
  const bool recorded = plannedRecord != nullptr;
  if (recorded) {
    TMediumRecord& planned = *plannedRecord;
    plan.TakeRecord(planned, medium, destPath, scriptName);
    planned.Files.clear();
    planned.Files.shrink_to_fit();
    // Who the medium is, as the root's record is compared with it.
    records.Expected = planned;  // its files let go of above
  }
  if (!recorded) plan.Read(MediumFileName(kSizeReportName, medium));
  const TRunLogFacts facts = ReadRunLog(io.Files, io.LogName);
  if (!recorded) RefuseRecordTheLogDisowns(plan, facts, medium);
  std::string source = recorded ? plannedRecord->SourceRoot : io.Texts.FromFileText(facts.Source);
  while (source.size() > 3 && source.back() == '\\') source.pop_back();
  RefuseAmbiguousSource(source, io);
  TScriptExpander expander(io.Files, destPath);
  for (const TScriptCommand& command : commands) {
    if (command.MakeDir && command.Levels.empty()) expander.MakeDir(command.Dest);
  }
  CheckScriptAgainstPlan(commands, plan, expander, scriptName, medium, io);
  const bool ownRecord = ReadWhatTheRootIs(copyRoot, medium, records, disc, io);

  if (records.Found != nullptr) {
    // A whole check keeps each of the plan's files: room made once, not as they come.
    records.Found->Files.reserve(plan.Files());
    records.Found->Destination = destPath;
    if (!source.empty()) records.Found->SourceRoot = AddBackslash(source);
    TMediumRecord& found = *records.Found;
    if (recorded) {
      const TMediumRecord& planned = *plannedRecord;
      // Who the medium is, as its plan named it. A label given to /V stands; one the plan made of
      // its time alone is left to the catalog, whose own is unique among its media where two plans
      // of one minute share the plan's.
      found.Id = planned.Id;
      found.Number = planned.Number;
      found.Media = planned.Media;
      found.Planned = planned.Planned;
      if (found.Label.empty() &&
          planned.Label != DefaultMediumLabel(planned.Planned, planned.Number)) {
        found.Label = planned.Label;
      }
    } else {
      found.Number = medium;
      found.Media = medium;
      for (int32_t m = medium; m < static_cast<int32_t>(facts.Media.size()); ++m) {
        if (facts.Media[static_cast<size_t>(m)].Known) found.Media = m;
      }
      found.Planned = WrittenAt(scriptName, io.Files);
    }
  }
  TCheck check(io, copyRoot, records,
               ownRecord ? std::string() : "medium " + std::to_string(medium) + "'s", disc.get());
  if (IsARecord(records.OnRoot)) check.NameRootRecord();
  // Each command's files are found and taken before the next command's: no list of them all.
  std::vector<TCopyPair> pairs;
  for (const TScriptCommand& command : commands) {
    CheckInterrupt();
    if (command.MakeDir) continue;
    pairs.clear();
    expander.Expand(command, pairs);
    for (TCopyPair& pair : pairs) check.Check(pair, &plan);
  }
  return check.Finish(facts.CannotCopy);
}

int32_t VerifyRecordedMedium(const TMediumRecord& held, const std::string& root,
                             const TVerifyIo& io) {
  TVerifyRecords records;
  records.Held = &held;
  std::shared_ptr<DiscTree> disc;
  const std::string copyRoot = CopyRoot(held.Destination, root, disc, io);
  TCheck check(io, copyRoot, records, "\"" + held.Label + "\"'s", disc.get());
  if ((disc != nullptr || io.Files.DirectoryExists(copyRoot)) &&
      IsARecord(ReadRootRecord(io.Files, copyRoot, disc, TRecordFiles::kCounted))) {
    check.NameRootRecord();
  }
  for (const TFileRecord& file : held.Files) {
    TCopyPair pair{file.Source, file.Relative};
    check.Check(pair, nullptr);
  }
  return check.Finish(0);
}

TRootRecord RecordAtRoot(const std::string& root, const TVerifyIo& io) {
  std::shared_ptr<DiscTree> disc;
  const std::string copyRoot = CopyRoot(std::string(), root, disc, io);
  return ReadRootRecord(io.Files, copyRoot, std::move(disc));
}

int32_t VerifyMediumByItsRecord(const TRootRecord& onRoot, const std::vector<bool>& fromCatalog,
                                const TVerifyIo& io) {
  const TMediumRecord& record = onRoot.Record;
  io.Console.WriteLn("Checking " + MediumName(record) + ": " +
                     Commaize(static_cast<int64_t>(record.Files.size())) +
                     (record.Files.size() == 1 ? " file." : " files."));
  TVerifyRecords records;
  TCheck check(io, onRoot.Root, records, std::string(), onRoot.Disc.get());
  check.NameRootRecord();
  int64_t byCatalog = 0;
  for (size_t i = 0; i < record.Files.size(); ++i) {
    const bool catalogs = i < fromCatalog.size() && fromCatalog[i];
    byCatalog += catalogs ? 1 : 0;
    check.CheckByDigest(record.Files[i], catalogs);
  }
  return check.Finish(0, byCatalog);
}

}  // namespace veltrix
