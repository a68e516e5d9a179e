#include "verify/verify.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "util/checked.h"
#include "util/find.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/medium_record_text.h"
#include "util/runstate.h"
#include "util/script_syntax.h"
#include "util/text.h"
#include "verify/compare.h"
#include "verify/extra_files.h"
#include "verify/plan_check.h"
#include "verify/refusal.h"
#include "verify/run_log.h"
#include "verify/script_copies.h"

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
    case TVerdict::kNotPlanned:
      return;
  }
  *counter = CheckedAdd(*counter, int64_t{1});
}

// A source (the program's text) that is more than one directory when letter case is ignored: the
// scan read one of them, and the check could read another (DATA beside data).
void RefuseAmbiguousSource(const std::string& source) {
  if (source.empty()) return;
  std::vector<std::string> dirs = Platform::Current().DirectoriesNamedIgnoringCase(source, 4);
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

void WriteSummary(const TTally& tally, int64_t byDesign) {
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
  Console().WriteLn(summary);
  if (!tally.AllEqual()) Console().WriteLn("See verifyfile.txt for each file.");
}

// One check's files in turn: each compared, counted and reported, and, while all are equal, kept
// as the medium's record.
class TCheck {
 public:
  TCheck(std::string copyRoot, TVerifyRecords& records, DiscTree* disc)
      : copyRoot_(std::move(copyRoot)),
        records_(records),
        disc_(disc),
        named_(Platform::Current().NamesKeepLetterCase()) {}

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
  void Check(const TCopyPair& pair, const TPlanRecord* plan) {
    CheckInterrupt();
    TComparison comparison;
    if (plan != nullptr && pair.ByPattern && pair.SourceFound && !plan->Holds(pair.Source)) {
      // A wildcard that matches a file the plan left out would copy it onto the medium.
      comparison.Verdict = TVerdict::kNotPlanned;
      comparison.Line = "Not in the plan (the wildcard of line " + std::to_string(pair.Line) +
                        " matches it too): \"" + pair.Source + "\"";
    } else {
      named_.Add(pair.Relative);
      comparison = CompareCopy(pair, copyRoot_, buffers_, Recorded(pair.Relative), disc_);
    }
    if (!report_) {
      if (comparison.CopyIsSource) {
        RefuseVerification("The copy of \"" + pair.Source + "\" below \"" + copyRoot_ +
                           "\" is that file itself, reached through the root (give the root of "
                           "the copy: the disc, the stick), a link or a mount of the file system.");
      }
      OpenReport();
    }
    if (std::string_view dir = DirectoryPart(pair.Relative); dir != shownDir_) {
      shownDir_ = dir;
      std::string shown = AddBackslash(copyRoot_) + shownDir_;
      Console().Write(PadRight(std::string(CharPrefix(shown, 78)), ' ', 78) + "\r");
    }
    Count(tally_, comparison);
    if (comparison.AgainstRecord) ++tally_.AgainstRecord;
    if (comparison.Verdict != TVerdict::kEqual) {
      report_->WriteLn(comparison.Line);
    } else if (records_.Found != nullptr) {
      records_.Found->Files.push_back({pair.Relative, pair.Source, comparison.SourceBytes,
                                       comparison.WriteTime, comparison.Time, comparison.Digest});
    }
  }

  // The extra files, the report closed and the summary; the exit code.
  int32_t Finish(int64_t byDesign) {
    if (!report_) OpenReport();
    // The medium's record at its root is the medium's own, no extra file.
    named_.Add(kMediumRecordName);
    if (disc_ != nullptr) {
      tally_.Extra = ReportExtraFilesOnDisc(copyRoot_, *disc_, named_, *report_);
    } else if (Platform::Current().DirectoryExists(copyRoot_)) {
      tally_.Extra = ReportExtraFiles(copyRoot_, named_, *report_);
    }
    report_->Close();
    WriteSummary(tally_, byDesign);
    if (!tally_.AllEqual() && records_.Found != nullptr) records_.Found->Files.clear();
    return tally_.AllEqual() ? 0 : 1;
  }

 private:
  void OpenReport() {
    report_ = std::make_unique<TTextFile>("verifyfile.txt", kRunFileBufferSize);
    report_->Create();
  }

  std::string copyRoot_;
  TVerifyRecords& records_;
  DiscTree* disc_;  // the disc read for the root, where it is an image or a drive
  std::unordered_map<std::string, const TFileRecord*> held_;  // made at the first out of order
  size_t next_ = 0;
  // Made once the first file is seen not to be its own copy: a refusal leaves no report.
  std::unique_ptr<TTextFile> report_;
  TTally tally_;
  TNamedCopies named_;
  TCompareBuffers buffers_;
  std::string shownDir_;
};

// The root that stands for the destination: root when given, a directory, or a disc's image or
// drive, whose tree disc then holds.
std::string CopyRoot(const std::string& destPath, const std::string& root,
                     std::unique_ptr<DiscTree>& disc) {
  if (root.empty()) return destPath;
  std::string copyRoot = FullPathName(root);
  if (Platform::Current().DirectoryExists(copyRoot)) return copyRoot;
  std::string why;
  disc = Platform::Current().OpenDiscTree(copyRoot, why);
  if (disc != nullptr) return copyRoot;
  if (!FileExists(copyRoot) && why == kDiscNotThere) {
    RefuseVerification("The root \"" + root + "\" is no directory that exists.");
  }
  RefuseVerification("The root \"" + root +
                     "\" is no directory, nor a disc image or drive VeltrixDate reads: " + why +
                     ".");
  return {};
}

}  // namespace

void RefuseVerification(const std::string& message) {
  Console().WriteLn("Error: " + message);
  StopRun(1);
}

int32_t VerifyMedium(int32_t medium, const std::string& root, TVerifyRecords& records) {
  const std::string scriptName = MediumFileName(kScriptName, medium);
  std::vector<std::string> lines = ReadScriptLines(scriptName);
  std::vector<TScriptCommand> commands;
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
  std::unique_ptr<DiscTree> disc;
  const std::string copyRoot = CopyRoot(destPath, root, disc);
  // The plan's own record of the medium, where the plan wrote one; for a plan made before media
  // had records, its size report, which the log's totals must own. The log still counts the
  // files the script cannot copy.
  TPlanRecord plan;
  TMediumRecord planned;
  const std::string recordName = MediumFileName(kMediumRecordName, medium);
  const bool recorded = plan.ReadRecord(recordName, medium, destPath, planned);
  if (!recorded) plan.Read(MediumFileName(kSizeReportName, medium));
  const TRunLogFacts facts = ReadRunLog();
  if (!recorded) RefuseRecordTheLogDisowns(plan, facts, medium);
  std::string source =
      recorded ? planned.SourceRoot : Platform::Current().FromFileText(facts.Source);
  while (source.size() > 3 && source.back() == '\\') source.pop_back();
  RefuseAmbiguousSource(source);
  TScriptExpander expander(destPath);
  for (const TScriptCommand& command : commands) {
    if (command.MakeDir && command.Levels.empty()) expander.MakeDir(command.Dest);
  }
  CheckScriptAgainstPlan(commands, plan, expander, scriptName, medium);

  if (records.Found != nullptr) {
    records.Found->Destination = destPath;
    if (!source.empty()) records.Found->SourceRoot = AddBackslash(source);
    if (recorded) {
      // Who the medium is, as its plan named it. A label given to /V stands; one the plan made of
      // its time alone is left to the catalog, whose own is unique among its media where two plans
      // of one minute share the plan's.
      TMediumRecord& found = *records.Found;
      found.Id = planned.Id;
      found.Number = planned.Number;
      found.Media = planned.Media;
      found.Planned = planned.Planned;
      if (found.Label.empty() &&
          planned.Label != DefaultMediumLabel(planned.Planned, planned.Number)) {
        found.Label = planned.Label;
      }
    }
  }
  TCheck check(copyRoot, records, disc.get());
  // Each command's files are found and compared before the next command's: no list of them all.
  std::vector<TCopyPair> pairs;
  for (const TScriptCommand& command : commands) {
    CheckInterrupt();
    if (command.MakeDir) continue;
    pairs.clear();
    expander.Expand(command, pairs);
    for (const TCopyPair& pair : pairs) check.Check(pair, &plan);
  }
  return check.Finish(facts.CannotCopy);
}

int32_t VerifyRecordedMedium(const TMediumRecord& held, const std::string& root) {
  TVerifyRecords records{&held, nullptr};
  std::unique_ptr<DiscTree> disc;
  const std::string copyRoot = CopyRoot(held.Destination, root, disc);
  TCheck check(copyRoot, records, disc.get());
  for (const TFileRecord& file : held.Files) check.Check({file.Source, file.Relative}, nullptr);
  return check.Finish(0);
}

}  // namespace veltrix
