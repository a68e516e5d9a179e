#include "main/catalog_commands.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/lookup.h"
#include "cmdline/cmdline.h"
#include "cmdline/switches.h"
#include "main/left_to_exit.h"
#include "main/own_command_line.h"
#include "main/run.h"
#include "main/run_state.h"
#include "main/stop_run.h"
#include "records/medium_record_text.h"
#include "util/find.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "verify/verify.h"

namespace veltrix {

namespace {

std::string Files(size_t n) {
  return Commaize(static_cast<int64_t>(n)) + (n == 1 ? " file" : " files");
}

// Adds the bytes of the file name to digest; false where it cannot be read. Only a regular file
// is read: a script or list that is a link to a device (/dev/zero) would never end.
bool AddBytes(TDigestStream& digest, const std::string& name) {
  TOpenedForCheck opened = Platform::Current().OpenSourceForCheck(name);
  if (opened.Outcome != TCheckOpen::kOpened) return false;
  std::string buffer(size_t{1} << 20, '\0');
  for (size_t got = 0;; digest.Add(buffer.data(), got)) {
    CheckInterrupt();
    if (!opened.File->Read(buffer.data(), buffer.size(), got)) return false;
    if (got == 0) break;
  }
  opened.File->Close();
  return true;
}

// What tells medium m's plan from any other: its script, and the list of every file the run
// found with its size and time. Two runs into one destination may write the same script for
// different files (a file changed, of the same name); the run's list then differs.
TDigest PlanDigest(int32_t medium) {
  TDigestStream digest;
  if (!AddBytes(digest, MediumFileName(kScriptName, medium))) return {};
  AddBytes(digest, RunState.ListFile.Name());
  return digest.Value();
}

}  // namespace

void RefuseUnwritableLabel(const std::string& label) {
  bool blank = true;
  for (char c : label) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      Console().WriteLn("Error: A label is one line of text: \"" + GetSwitchText('L') +
                        "\" holds a control character.");
      StopRun(1);
    }
    blank = blank && c == ' ';
  }
  if (blank && IsSwitchSet('L')) {
    Console().WriteLn("Error: /L takes the medium's label: /LHoliday or \"/LPhotos week 50\".");
    StopRun(1);
  }
}

namespace {

// Tells the catalog (as read before the check) what a check of medium m, below root, found, where
// that changes what it knows of that copy.
void NoteCheck(const std::string& catalogPath, const TCatalogText& catalog, size_t m,
               const std::string& root, bool whole) {
  RecordCheck(CatalogIoOfPlatform(), catalogPath, KeyOf(catalog.Media[m]),
              CopyPlaceOf(Platform::Current(), root), whole, &catalog);
}

// The root a check below root (given, or empty) reads: the destination when none is given.
std::string CheckedRoot(const std::string& root, const std::string& destination) {
  return root.empty() ? destination : FullPathName(Platform::Current(), root);
}

// The catalog's files below the source, each path once, in the catalog's order, for /I to tell
// which the scan no longer finds.
struct TBelow {
  TDigest Path;   // as the catalogued files' table is given it
  uint32_t File;  // its first entry in the catalog
};
std::vector<TBelow> BelowSource;

void NoteFilesBelow(const TCatalogText& catalog, const std::string& scanMatch,
                    const std::function<std::string(const std::string&)>& matchRoot) {
  std::vector<std::string> roots;  // by medium: its root as matched
  for (const TCatalogMedium& medium : catalog.Media) {
    roots.push_back(medium.SourceRoot.empty() ? std::string() : matchRoot(medium.SourceRoot));
  }
  std::string path;
  std::string matched;
  for (size_t i = 0; i < catalog.Files.size(); ++i) {
    const TCatalogFile& file = catalog.Files[i];
    const TCatalogMedium& medium = catalog.Media[file.Medium];
    if (medium.NotWhole) continue;
    path.clear();
    AppendSourceOf(path, catalog, file);
    const std::string& root = roots[file.Medium];
    if (!root.empty() && path.starts_with(medium.SourceRoot)) {
      matched.assign(root);
      matched.append(path, medium.SourceRoot.size());
    } else {
      matched = path;
    }
    if (matched.starts_with(scanMatch)) {
      BelowSource.push_back({DigestOf(matched), static_cast<uint32_t>(i)});
    }
  }
  // Each path once, with its first entry.
  std::stable_sort(BelowSource.begin(), BelowSource.end(), [](const TBelow& a, const TBelow& b) {
    return a.Path.High != b.Path.High ? a.Path.High < b.Path.High : a.Path.Low < b.Path.Low;
  });
  BelowSource.erase(std::unique(BelowSource.begin(), BelowSource.end(),
                                [](const TBelow& a, const TBelow& b) { return a.Path == b.Path; }),
                    BelowSource.end());
  std::sort(BelowSource.begin(), BelowSource.end(),
            [](const TBelow& a, const TBelow& b) { return a.File < b.File; });
}

// The key a file is matched by between a medium's record and the catalog: the copy's path, the
// source's, its size and last write.
std::string FileKey(std::string_view relative, std::string_view source, int64_t bytes,
                    int64_t writeTime) {
  std::string key(relative);
  key += '\t';
  key += source;
  key += '\t';
  key += std::to_string(bytes);
  key += '\t';
  key += std::to_string(writeTime);
  return key;
}

// Gives each file of record without a digest the catalog's, where a medium of the catalog holds
// that file (the same copy's path, source, size and last write), marking it in fromCatalog.
void DigestsFromCatalog(const TCatalogText& catalog, TMediumRecord& record,
                        std::vector<bool>& fromCatalog) {
  fromCatalog.assign(record.Files.size(), false);
  std::unordered_map<std::string, size_t> wanted;
  for (size_t i = 0; i < record.Files.size(); ++i) {
    const TFileRecord& file = record.Files[i];
    if (!file.Digested)
      wanted.emplace(FileKey(file.Relative, file.Source, file.Bytes, file.WriteTime), i);
  }
  if (wanted.empty()) return;
  for (const TCatalogFile& file : catalog.Files) {
    CheckInterrupt();
    auto one = wanted.find(
        FileKey(RelativeOf(catalog, file), SourceOf(catalog, file), file.Bytes, file.WriteTime));
    if (one == wanted.end()) continue;
    TFileRecord& into = record.Files[one->second];
    into.Digest = file.Digest;
    into.Digested = true;
    fromCatalog[one->second] = true;
    wanted.erase(one);
  }
}

// The medium of the catalog labelled label that a check below root is of: the one the record at
// root names where two share the label (catalogs joined); refused where the root's record names
// another medium than the label does, or where two share it and the root does not tell which.
int LabelledMedium(const TCatalogText& catalog, const std::string& catalogPath,
                   const std::string& label, const std::string& root) {
  std::vector<int> named;
  for (size_t m = 0; m < catalog.Media.size(); ++m) {
    if (catalog.Media[m].Label == label) named.push_back(static_cast<int>(m));
  }
  if (named.empty()) return -1;
  std::string onRoot;  // the id of the medium the root's record names
  if (!root.empty()) {
    const TRootRecord record = RecordAtRoot(root, VerifyIoOfPlatform());
    if (record.State == TRootRecordState::kRead) onRoot = record.Record.Id;
    if (!onRoot.empty()) {
      for (int m : named) {
        if (catalog.Media[static_cast<size_t>(m)].Id == onRoot) return m;
      }
      Console().WriteLn("Error: \"" + record.Root + "\": this is " + MediumName(record.Record) +
                        ", not \"" + label + "\" of " + catalogPath + ": nothing was checked.");
      StopRun(1);
    }
  }
  if (named.size() > 1) {
    Console().WriteLn("Error: " + catalogPath + " holds " + std::to_string(named.size()) +
                      " media labelled \"" + label +
                      "\" (catalogs joined): nothing was checked. Check the medium by its root, "
                      "whose record says which it is, or from the directory of its plan.");
    StopRun(1);
  }
  return named.front();
}

// /V <root> where the directory holds no plan of the medium: the medium checked by the record it
// carries, with the catalog /K names giving the digests that record lacks. Nothing is recorded in
// the catalog: the record names its medium, the catalog's media are known by their plans.
int32_t VerifyByItsOwnRecord(int32_t medium, bool numbered, const std::string& root) {
  const std::string script = MediumFileName(kScriptName, medium);
  const TRootRecord onRoot = RecordAtRoot(root, VerifyIoOfPlatform());
  std::string why;
  switch (onRoot.State) {
    case TRootRecordState::kRead:
      break;
    case TRootRecordState::kNone:
      why = "\"" + onRoot.Root + "\" holds no record of a medium (" + kMediumRecordName +
            ") to check it by";
      break;
    case TRootRecordState::kDamaged:
      why = "the medium's record \"" + onRoot.Path + "\" is damaged (" + onRoot.Why + ")";
      break;
    case TRootRecordState::kOtherFormat:
      why = "\"" + onRoot.Path + "\" is no record of a medium VeltrixDate wrote";
      break;
    case TRootRecordState::kUnreadable:
      why = "the medium's record \"" + onRoot.Path + "\" cannot be read (" + onRoot.Why + ")";
      break;
  }
  if (!why.empty()) {
    Console().WriteLn("Error: " + script + " is not here, and " + why +
                      ": run VeltrixDate /V in the directory where the run left its files.");
    StopRun(1);
  }
  if (numbered && onRoot.Record.Number != medium) {
    Console().WriteLn("Error: \"" + onRoot.Root + "\": this is " + MediumName(onRoot.Record) +
                      "; /V" + std::to_string(onRoot.Record.Number) + " checks it.");
    StopRun(1);
  }
  TRootRecord filled = onRoot;
  std::vector<bool> fromCatalog;
  if (IsSwitchSet('K')) {
    const std::string catalogPath = CatalogPath();
    TCatalogText catalog;
    if (!ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog)) {
      Console().WriteLn("Error: There is no catalog \"" + catalogPath + "\", which " +
                        GetSwitchText('K') + " names.");
      StopRun(1);
    }
    DigestsFromCatalog(catalog, filled.Record, fromCatalog);
  }
  const int32_t code = VerifyMediumByItsRecord(filled, fromCatalog, VerifyIoOfPlatform());
  // The digests the catalog gave, all found true, go onto the medium where it can be written.
  if (code == 0 && std::find(fromCatalog.begin(), fromCatalog.end(), true) != fromCatalog.end()) {
    LeaveRecordAtRoot(onRoot, filled.Record, VerifyIoOfPlatform());
  }
  // A catalog /K names that holds this medium (its id) is told what its copy was found to be:
  // the medium's own files were found here, by its own record.
  if (IsSwitchSet('K') && !onRoot.Record.Id.empty()) {
    const std::string catalogPath = CatalogPath();
    TCatalogText catalog;
    ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog);
    if (const int held = FindMediumById(catalog, onRoot.Record.Id); held >= 0) {
      RefuseUnwritableCatalog(CatalogIoOfPlatform(), catalogPath);
      NoteCheck(catalogPath, catalog, static_cast<size_t>(held), onRoot.Root, code == 0);
    }
  }
  return code;
}

// The record a root checked whole is left with: found's files and plan, named as the plan's own
// record names the medium where it wrote one, as the root's own record does where it is this
// medium's, and otherwise by a new id and the label the catalog gave it.
void LeaveRecordOfCheck(const TVerifyRecords& records, TMediumRecord& found, std::string label) {
  const TMediumRecord* named = nullptr;
  if (records.Expected.has_value()) {
    named = &*records.Expected;
  } else if (records.OnRoot.State == TRootRecordState::kRead) {
    named = &records.OnRoot.Record;
  }
  if (named != nullptr) {
    found.Id = named->Id;
    found.Number = named->Number;
    found.Media = named->Media;
    // The label the catalog holds it under, which the user writes on the medium, where it holds it.
    found.Label = label.empty() ? named->Label : label;
    found.Planned = named->Planned;
  } else {
    found.Id = NewMediumId();
    found.Label = label;
  }
  LeaveRecordAtRoot(records.OnRoot, found, VerifyIoOfPlatform());
}

}  // namespace

TCatalogIo CatalogIoOfPlatform() {
  Platform& platform = Platform::Current();
  return TCatalogIo{platform, platform, Console()};
}

TVerifyIo VerifyIoOfPlatform() {
  Platform& platform = Platform::Current();
  return TVerifyIo{platform,
                   platform,
                   Console(),
                   RunState.LogFile.Name(),
                   [](std::string_view typed) { return FullPathName(Platform::Current(), typed); },
                   [&platform](const std::string& path, std::string& why) {
                     return platform.OpenDiscTree(path, why);
                   },
                   [&platform](const std::string& path, size_t most) {
                     return platform.DirectoriesNamedIgnoringCase(path, most);
                   }};
}

std::string CatalogPath() {
  const std::string given = GetSwitchValueText('K');
  return given.empty() ? std::string(kCatalogName) : FullPathName(Platform::Current(), given);
}

int32_t VerifyAndRecord(int32_t medium, bool numbered, const std::string& root) {
  const std::string label = GetSwitchValueText('L');
  RefuseUnwritableLabel(label);
  if (!root.empty() && label.empty() &&
      !FileExists(Platform::Current(), MediumFileName(kScriptName, medium))) {
    return VerifyByItsOwnRecord(medium, numbered, root);
  }
  const std::string catalogPath = CatalogPath();
  TCatalogText catalog;
  ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog);
  RefuseUnwritableCatalog(CatalogIoOfPlatform(), catalogPath);
  // The medium this directory planned, by the id its plan's record gives it (by its plan where
  // the plan wrote none): two plans of one tree may be alike, and are two media all the same.
  TMediumKey key;
  std::optional<TMediumRecord> planned;
  if (FileExists(Platform::Current(), MediumFileName(kScriptName, medium))) {
    planned = ReadPlannedMedium(medium, VerifyIoOfPlatform());
    if (planned.has_value()) key.Id = planned->Id;
  }
  // The plan's digest (its script and the run's list, read whole) tells a medium only where one of
  // the two has no id; a medium new to the catalog is recorded with it.
  bool planKnown = false;
  auto knowPlan = [&] {
    if (!planKnown) key.Plan = PlanDigest(medium);
    planKnown = true;
  };
  if (key.Id.empty() || std::any_of(catalog.Media.begin(), catalog.Media.end(),
                                    [](const TCatalogMedium& held) { return held.Id.empty(); })) {
    knowPlan();
  }
  // With a plan here, the label names this plan's medium, or another (refused below); without
  // one, the medium the root's record says it is.
  int labelled = -1;
  if (!label.empty() && FileExists(Platform::Current(), MediumFileName(kScriptName, medium))) {
    for (size_t m = 0; m < catalog.Media.size(); ++m) {
      if (catalog.Media[m].Label != label) continue;
      if (labelled < 0 || IsMedium(catalog.Media[m], key)) labelled = static_cast<int>(m);
    }
  } else if (!label.empty()) {
    labelled = LabelledMedium(catalog, catalogPath, label, root);
  }
  if (labelled >= 0 && !IsMedium(catalog.Media[static_cast<size_t>(labelled)], key)) {
    // Here is the plan of another medium: the label was meant for it, not for the one it names.
    const std::string script = MediumFileName(kScriptName, medium);
    if (FileExists(Platform::Current(), script)) {
      Console().WriteLn("Error: " + catalogPath + " holds \"" + label +
                        "\" as another medium than the one " + script +
                        " here copies: nothing was checked. Give this medium another label; "
                        "check \"" +
                        label + "\" from a directory without a plan.");
      StopRun(1);
    }
    const TMediumRecord held = MediumRecordOf(catalog, static_cast<size_t>(labelled));
    Console().WriteLn("Checking \"" + label + "\" as " + catalogPath + " recorded it on " +
                      held.Recorded + ": " + Files(held.Files.size()) + ".");
    const int32_t code = VerifyRecordedMedium(held, root, VerifyIoOfPlatform());
    NoteCheck(catalogPath, catalog, static_cast<size_t>(labelled),
              CheckedRoot(root, held.Destination), code == 0);
    return code;
  }
  if (!label.empty() && labelled < 0 &&
      !FileExists(Platform::Current(), MediumFileName(kScriptName, medium))) {
    Console().WriteLn("Error: " + catalogPath + " holds no medium labelled \"" + label +
                      "\", and " + MediumFileName(kScriptName, medium) +
                      " is not here to check one by.");
    StopRun(1);
  }
  TMediumRecord found;
  found.Label = label;
  TMediumRecord held;
  const int known = FindMedium(catalog, key);
  if (known < 0) knowPlan();
  found.Plan = key.Plan;
  // A medium the catalog holds is not recorded again; its files are kept all the same, for the
  // record the root is left with.
  TVerifyRecords records;
  // The records below hold each file of the medium; the process's end frees them faster.
  const TLeftToExit leftToExit(catalog, planned, found, held, records);
  records.Found = &found;
  if (planned.has_value()) records.Planned = &*planned;
  if (known >= 0) {
    held = MediumRecordOf(catalog, static_cast<size_t>(known), false);
    records.Held = &held;
  }
  const int32_t code = VerifyMedium(medium, root, records, VerifyIoOfPlatform());
  if (known >= 0) {
    NoteCheck(catalogPath, catalog, static_cast<size_t>(known), CheckedRoot(root, held.Destination),
              code == 0);
  }
  if (code != 0) {
    if (known < 0) {
      Console().WriteLn("Not recorded in " + catalogPath + ": not every file is equal.");
    }
    return code;
  }
  TRecording done = TRecording::kAlreadyHeld;
  if (known < 0) done = RecordMedium(CatalogIoOfPlatform(), catalogPath, found);
  switch (done) {
    case TRecording::kRecorded:
      Console().WriteLn("Recorded in " + catalogPath + " as \"" + found.Label +
                        "\": " + Files(found.Files.size()) + ". Write this label on the medium.");
      LeaveRecordOfCheck(records, found, found.Label);
      return code;
    case TRecording::kLabelTaken:
      Console().WriteLn("Error: Not recorded: another medium of " + catalogPath +
                        " is labelled \"" + found.Label + "\"; give this one another with /L.");
      return 1;
    case TRecording::kAlreadyHeld:
      break;
  }
  const std::string& heldLabel = known >= 0 ? held.Label : found.Label;
  Console().WriteLn("This medium is in " + catalogPath + " as \"" + heldLabel + "\"" +
                    (label.empty() || label == heldLabel
                         ? std::string(".")
                         : "; the label \"" + label + "\" was not given it."));
  LeaveRecordOfCheck(records, found, heldLabel);
  return code;
}

int32_t LookUpFromCommandLine() {
  if (GetSwitchValueText('W').empty()) {
    Console().WriteLn(
        "Error: /W takes the text to look for in the catalog's paths: /Wholiday.jpg.");
    StopRun(1);
  }
  bool refused = false;
  for (const std::string& param :
       UnusableSwitches(Platform::Current().CommandLineParams(), TCommand::kLookUp)) {
    RefuseSwitchRead(param, "/W");
    refused = true;
  }
  if (NonSwitchCount() > 0) {
    Console().WriteLn("Error: /W looks up the catalog alone, and takes no path: \"" + GetParam(1) +
                      "\".");
    NameLinuxValuesReadAsSwitches();  // /Wbackup/new, meant as a destination
    refused = true;
  }
  if (refused) StopRun(1);
  const std::string catalogPath = CatalogPath();
  TCatalogText catalog;
  if (!ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog)) {
    Console().WriteLn("Error: There is no catalog \"" + catalogPath +
                      "\": /V records there each medium it finds equal.");
    StopRun(1);
  }
  // Text with '/' on Linux (include/stdio.h, /usr/include) is looked for as the catalog spells it.
  std::string text = GetSwitchValueText('W');
  if (SystemForms()) text = InProgramForm(text);
  Platform& platform = Platform::Current();
  return LookUpFiles(catalog, text, !platform.NamesKeepLetterCase(), platform.LocaleSettings(),
                     Console());
}

void ReadCatalogForIncrementalRun() {
  const std::string catalogPath = CatalogPath();
  TCatalogText catalog;
  const bool found = ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog);
  // A catalog /K names by hand and that is not there is a mistyped path, not a first week.
  if (!found && IsSwitchSet('K')) {
    Console().WriteLn("Error: /I: there is no catalog \"" + catalogPath + "\", which " +
                      GetSwitchText('K') + " names; /V records there each medium it finds equal.");
    StopRun(1);
  }
  if (!found || catalog.Media.empty()) {
    RunState.CatalogNotes.push_back("Warning: /I: " + catalogPath +
                                    " holds no medium yet; every file was planned");
    return;
  }
  for (const TCatalogMedium& medium : catalog.Media) {
    if (medium.NotWhole) {
      RunState.CatalogNotes.push_back("Warning: /I: \"" + medium.Label + "\" is not whole (" +
                                      DamageText(medium) +
                                      "); its files were planned like any other");
    }
  }
  // Paths are matched as the scan spells them, letter case and all, whatever the build: the
  // source's root is upper-cased alike each time, the names below it are the file system's own, and
  // a name that differs only in case (A.TXT beside a.txt, where a file system keeps both) is
  // another file, which no medium holds. The root itself is matched as the one path of the
  // directory it names (links followed, .. resolved), on each side, so that a source typed
  // otherwise, or reached through a link, is the one the catalog's media were made of; a root that
  // names nothing now is matched as it was recorded.
  Platform& platform = Platform::Current();
  auto matchRoot = [&platform](const std::string& root) {
    const std::string canonical = platform.CanonicalPath(root);
    return canonical.empty() ? root : AddBackslash(UpperCase(canonical));
  };
  RunState.Catalogued = CataloguedFilesOf(catalog, matchRoot);
  const std::string scanRoot = AddBackslash(RunState.SourcePath);
  const std::string scanMatch = matchRoot(scanRoot);
  RunState.Catalogued->LookUpBelowAs(scanRoot, scanMatch);
  NoteFilesBelow(catalog, scanMatch, matchRoot);
}

void ReportGoneFiles() {
  if (RunState.Catalogued == nullptr) return;
  size_t gone = 0;
  uint32_t first = 0;
  for (const TBelow& below : BelowSource) {
    if (!RunState.Catalogued->Gone(below.Path)) continue;
    if (gone++ == 0) first = below.File;
  }
  BelowSource = {};
  if (gone == 0) return;
  TCatalogText catalog;
  std::string firstPath = "?";
  if (ReadCatalog(CatalogIoOfPlatform(), CatalogPath(), catalog) && first < catalog.Files.size()) {
    firstPath = SourceOf(catalog, catalog.Files[first]);
  }
  RunState.LogFile.WriteLn();
  RunState.LogFile.WriteLn(
      "Gone from the source since a medium of the catalog took it: \"" + firstPath + "\"" +
      (gone > 1 ? " and " + Commaize(static_cast<int64_t>(gone - 1)) + " more" : std::string()));
  RunState.CatalogNotes.push_back(
      "Incremental (/I): " + Files(gone) + " the catalog holds below this source " +
      (gone == 1 ? "was" : "were") + " not found: gone since a medium took " +
      (gone == 1 ? "it" : "them") + " (/R restores; the first is named \"Gone\" in logfile.txt)");
}

}  // namespace veltrix
