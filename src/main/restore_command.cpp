/*
 * Plans a restore (/R) from the catalog and checks a restore already done. RestoreFromCommandLine
 * gathers every unusable switch and argument before stopping, checks the target, reads the
 * catalog, removes an earlier restore's files, and filters the catalog's files into a
 * TRestoreInput. It then plans by medium, writes each medium's scripts under partial names,
 * reports, and gives the scripts their final names only at the end. HoldsRestore and VerifyRestore
 * let the same directory later check the restore against the record it left.
 */
#include "main/restore_command.h"

#include <vector>

#include "catalog/catalog.h"
#include "cmdline/cmdline.h"
#include "cmdline/switches.h"
#include "main/catalog_commands.h"
#include "main/own_command_line.h"
#include "main/run.h"
#include "main/run_state.h"
#include "main/stop_run.h"
#include "records/medium_record_text.h"
#include "records/restore_names.h"
#include "restore/restore_plan.h"
#include "restore/restore_report.h"
#include "select/restore_scripts.h"
#include "util/find.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"
#include "util/whole_file.h"
#include "verify/verify.h"
#include "winnames/batchtext.h"

namespace veltrix {

namespace {

[[noreturn]] void Refuse(const std::string& line) {
  // Every refusal through here starts its line with "Error: " and ends the run with exit code 1.
  Console().WriteLn("Error: " + line);
  StopRun(1);
}

// The catalog's files and media as the restore takes them, only the versions options take: the
// one place that knows both.
TRestoreInput InputOf(const TCatalogText& catalog, const TRestoreOptions& options) {
  TRestoreInput input;
  input.Media.reserve(catalog.Media.size());
  for (const TCatalogMedium& medium : catalog.Media) {
    // Media keep catalog order, so each file's Medium index, copied unchanged below, still names
    // the same entry in input.Media; the second field is true when the medium is not marked
    // NotWhole.
    input.Media.push_back({medium.Label, !medium.NotWhole, medium.Recorded, medium.SourceRoot,
                           medium.Destination, medium.Id});
  }
  // Room for all, which only the versions taken touch.
  input.Files.reserve(catalog.Files.size());
  input.Paths.reserve(catalog.Text.size());
  TRestoreFilter filter(input.Media, options);
  std::string source;
  std::string relative;
  for (size_t i = 0; i < catalog.Files.size(); ++i) {
    // The low 16 bits of i are zero at i = 0, 65536, 131072 and so on, so the user's stop request
    // is checked once every 65536 files rather than on each one.
    if ((i & 0xFFFF) == 0) CheckInterrupt();
    const TCatalogFile& file = catalog.Files[i];
    source.clear();
    // The source path is built for every file because the filter matches the text against it; the
    // relative path is built only for files the filter takes.
    AppendSourceOf(source, catalog, file);
    if (!filter.Takes(file.Medium, file.Time, source)) continue;
    TRestoreFile restored;
    restored.Bytes = file.Bytes;
    restored.WriteTime = file.WriteTime;
    restored.Time = file.Time;
    restored.Medium = file.Medium;
    restored.Digest = file.Digest;
    relative.clear();
    AppendRelativeOf(relative, catalog, file);
    input.Add(restored, source, relative);
  }
  return input;
}

// The target, refused as a run's destination is: it must not exist yet, and the .cmd must name it.
std::string TargetOf(const std::string& typed) {
  std::string target = FullPathName(Platform::Current(), typed);
  while (target.size() > 3 && target.back() == '\\') target.pop_back();
  Platform& platform = Platform::Current();
  // A directory whose name matches the target while ignoring letter case refuses it too.
  if (platform.DirectoryExists(target) ||
      !platform.DirectoriesNamedIgnoringCase(target, 1).empty()) {
    Refuse("Target Path Exists. (Should be created by the restore's scripts)");
  }
  if (FileExists(platform, target)) Refuse("Target Path is a file: \"" + target + "\".");
  // An empty reason means the .cmd script can name the target; any other text is quoted in the
  // refusal.
  if (std::string_view why = WhyScriptCannotNameDirectory(platform, target); !why.empty()) {
    Refuse("Target Path cannot be used by " + RestoreScriptName(1, ".cmd") + ": " +
           std::string(why) + ".");
  }
  return target;
}

// An earlier restore's files: a script of a medium this one does not need must not stay to be run.
void RemoveEarlierRestore() {
  Platform& platform = Platform::Current();
  platform.RemoveFile(kRestoreRecordName);
  platform.RemoveFile(kRestoreLogName);
  // Up to a run of numbers none of which is there: one removed by hand leaves no gap to stop at.
  constexpr size_t kNumbersMissingAtEnd = 100;
  // missing counts consecutive numbers with no file. With scripts 1, 2 and 5 left, 3 and 4 raise
  // it to 2, 5 resets it to 0, and the loop ends once 6 through 105 are all absent.
  for (size_t n = 1, missing = 0; missing < kNumbersMissingAtEnd; ++n) {
    bool any = false;
    for (const char* extension : {".cmd", ".sh"}) {
      const std::string script = RestoreScriptName(n, extension);
      // Both the final name and its partial form are removed, because a run stopped before the
      // closing renames leaves only partials behind.
      for (const std::string& name : {script, RestorePartialName(script)}) {
        if (FileExists(Platform::Current(), name)) {
          any = true;
          platform.RemoveFile(name);
        }
      }
    }
    missing = any ? 0 : missing + 1;
  }
}

}  // namespace

int32_t RestoreFromCommandLine() {
  bool refused = false;
  // Each unusable switch gets its own error line before the single stop below, so one run reports
  // all of them.
  for (const std::string& param :
       UnusableSwitches(Platform::Current().CommandLineParams(), TCommand::kRestore)) {
    // /T2026-1-5 is a day mistyped; /tmp/back (Linux) a path read as a switch.
    if (param.size() >= 2 && (param[1] == 'T' || param[1] == 't') &&
        param.find('/', 1) == std::string::npos) {
      Console().WriteLn("Error: /T takes a day as yyyy-mm-dd: /T2026-12-01, not \"" + param +
                        "\".");
    } else {
      RefuseSwitchRead(param, "/R");
    }
    refused = true;
  }
  // Only one or two plain arguments pass: the target, then an optional text.
  if (NonSwitchCount() < 1) {
    Console().WriteLn(
        "Error: /R takes the directory to restore into: VeltrixDate /R <target> "
        "[text] [/T<yyyy-mm-dd>] [/K<catalog>].");
    NameLinuxValuesReadAsSwitches();
    refused = true;
  } else if (NonSwitchCount() > 2) {
    Console().WriteLn("Error: /R takes a target and one text to look for, and \"" + GetParam(3) +
                      "\" is a third.");
    refused = true;
  }
  if (refused) StopRun(1);
  TRestoreOptions options;
  // When the /T value parses, options.OnOrBefore holds that day.
  if (IsSwitchSet('T') && !ParseRestoreDay(GetSwitchValueText('T'), options.OnOrBefore)) {
    Refuse("/T" + GetSwitchValueText('T') + " is no day from 1980 to 2107.");
  }
  if (FileExists(Platform::Current(), kScriptName)) {
    // HoldsRestore returns false whenever kScriptName exists, so a restore planned here could not
    // be checked by VerifyRestore.
    Refuse(std::string("This directory holds ") + kScriptName +
           ", whose medium /V checks here; plan the restore in a directory of its own.");
  }
  const std::string target = TargetOf(GetParam(1));
  options.Text = NonSwitchCount() >= 2 ? GetParam(2) : std::string();
  // Text with '/' on Linux is looked for as the catalog spells it, as /W does.
  if (SystemForms()) options.Text = InProgramForm(options.Text);
  options.FoldCase = !Platform::Current().NamesKeepLetterCase();

  const std::string catalogPath = CatalogPath();
  TCatalogText catalog;
  if (!ReadCatalog(CatalogIoOfPlatform(), catalogPath, catalog)) {
    Refuse("There is no catalog \"" + catalogPath +
           "\": /V records there each medium it finds equal.");
  }
  // Earlier files are removed only once the catalog has been read, so a missing catalog leaves a
  // previous restore untouched.
  RemoveEarlierRestore();
  const TRestoreInput input = InputOf(catalog, options);
  // The catalog is replaced by an empty one, since input now holds everything the plan needs.
  catalog = TCatalogText();
  TRestorePlan plan = PlanRestoreOfTaken(input, options.FoldCase);

  TRestoreRun run;
  run.Target = target;
  run.CatalogPath = catalogPath;
  run.Asked =
      options.Text.empty() ? "every file" : "the files whose path holds \"" + options.Text + "\"";
  if (IsSwitchSet('T')) run.Asked += ", as they were on " + GetSwitchValueText('T');
  // With nothing taken the run returns 1, after earlier files were already removed, and writes no
  // script.
  if (plan.Files == 0) {
    Console().WriteLn(
        "Nothing to restore: " + catalogPath + " holds no file" +
        (options.Text.empty() ? std::string() : " whose path holds \"" + options.Text + "\"") +
        (IsSwitchSet('T') ? " last written on or before " + GetSwitchValueText('T')
                          : std::string()) +
        ".");
    return 1;
  }
  Platform& platform = Platform::Current();
  run.Planned = RecordedNow(platform);
  const std::string nativeTarget = platform.NativePath(target);
  // Shell scripts are asked for only when the platform gives the target a native form; an empty
  // result means none.
  run.ShellScripts = !nativeTarget.empty();
  for (size_t n = 0; n < plan.Media.size(); ++n) {
    TRestoreMediumPlan& medium = plan.Media[n];
    TRestoreScript script;
    // Script numbers start at 1, matching the numbering that RemoveEarlierRestore and the rename
    // loop below use.
    script.Number = n + 1;
    script.Label = input.Media[medium.Medium].Label;
    script.Id = input.Media[medium.Medium].Id;
    script.Target = target;
    script.NativeTarget = nativeTarget;
    script.Relatives.reserve(medium.Files.size());
    for (size_t i : medium.Files) script.Relatives.push_back(input.Relative(input.Files[i]));
    for (const TCmdCannotRestore& cannot : WriteRestoreScripts(platform, platform, script)) {
      // cannot.File indexes Relatives, which line up with medium.Files, so it maps back to an
      // index into input.Files.
      medium.CmdCannot.emplace_back(medium.Files[cannot.File], cannot.Why);
    }
  }
  ReportRestore(Platform::Current(), Platform::Current(), Console(), input, plan, run);
  // The scripts take their names once every one of them, the log and the record are written.
  for (size_t n = 1; n <= plan.Media.size(); ++n) {
    for (const char* extension : {".cmd", ".sh"}) {
      const std::string script = RestoreScriptName(n, extension);
      const std::string partial = RestorePartialName(script);
      // Only partials that exist are renamed; a failed rename refuses the run with the platform's
      // error text.
      if (FileExists(Platform::Current(), partial) &&
          !Platform::Current().RenameFile(partial, script)) {
        Refuse(script + " could not be given its name: " + Platform::Current().LastErrorText());
      }
    }
  }
  return 0;
}

bool HoldsRestore() {
  return !FileExists(Platform::Current(), kScriptName) &&
         FileExists(Platform::Current(), kRestoreRecordName);
}

int32_t VerifyRestore(const std::string& root) {
  TOpenedForCheck opened = Platform::Current().OpenSourceForCheck(kRestoreRecordName);
  std::string text;
  // File is dereferenced only when Outcome is kOpened; a failed open and a failed read lead to the
  // same refusal.
  if (opened.Outcome != TCheckOpen::kOpened || !ReadToEnd(*opened.File, text)) {
    Refuse(std::string(kRestoreRecordName) +
           " cannot be read: " + Platform::Current().LastErrorText());
  }
  opened.File->Close();
  TMediumRecord record;
  std::string why;
  // Anything short of a full read refuses; a non-empty why is added after a colon.
  if (ParseMediumRecord(text, record, why) != TMediumRecordRead::kRead) {
    Refuse(std::string(kRestoreRecordName) + " is not a record VeltrixDate wrote, or is cut short" +
           (why.empty() ? std::string() : ": " + why) + ".");
  }
  Console().WriteLn("Checking the restore into " + record.Destination + " planned on " +
                    record.Planned + ": " + Commaize(static_cast<int64_t>(record.Files.size())) +
                    (record.Files.size() == 1 ? " file." : " files."));
  // The exit code is the one VerifyRecordedMedium returns for the record checked below root.
  return VerifyRecordedMedium(record, root, VerifyIoOfPlatform());
}

}  // namespace veltrix
