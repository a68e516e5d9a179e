/*
 * Turns a finished restore plan into what the user sees and keeps. ReportRestore writes the record
 * of every planned file first, then the log, then the console's summary and warnings. The record,
 * the log and the console all walk plan.Media in insertion order, so the n-th medium's lines match
 * the script that RestoreScriptName(n + 1, ...) names. The console totals the files the .cmd
 * scripts cannot copy across all media. It names at most kNotWholeShown files taken from media
 * found not whole and sends the reader to the log for the rest.
 */
#include "restore/restore_report.h"

#include <algorithm>

#include "records/medium_record_text.h"
#include "records/restore_names.h"
#include "util/checked.h"
#include "util/datetime.h"
#include "util/interrupt.h"
#include "util/text.h"
#include "util/textfile.h"

namespace veltrix {

namespace {

// The files not whole named on the console; the log names every one.
constexpr size_t kNotWholeShown = 10;

// Commaize takes an int64_t. Only a count of exactly 1 is singular, so zero prints as "0 files".
std::string Files(size_t n) {
  return Commaize(static_cast<int64_t>(n)) + (n == 1 ? " file" : " files");
}

// The label is quoted, and a medium found not whole always carries the marker, so each line that
// mentions it also warns.
std::string MediumText(const TRestoreMedium& medium) {
  return "\"" + medium.Label + "\"" + (medium.Whole ? "" : " (found not whole)");
}

// Every file planned, so that /V can check the target against the catalog's digests: the target
// as the medium's destination, each file below it.
void WriteRecord(FileSystem& files, LocaleTexts& texts, const TRestoreInput& input,
                 const TRestorePlan& plan, const TRestoreRun& run) {
  TTextFile record(kRestoreRecordName, kRunFileBufferSize, TTextForm::kBytes);
  record.Create(files, texts);
  TMediumRecordWriter writer;
  // The head describes the target as a medium of its own: number 1 of 1, labelled "restore", with
  // a fresh id and the target as its destination. This lets /V read it like any medium's record.
  TMediumRecord head;
  head.Id = NewMediumId();
  head.Number = 1;
  head.Media = 1;
  head.Label = "restore";
  head.Planned = run.Planned;
  head.Destination = run.Target;
  record.Write(writer.Begin(head));
  for (const TRestoreMediumPlan& medium : plan.Media) {
    CheckInterrupt();
    for (size_t i : medium.Files) {
      const TRestoreFile& file = input.Files[i];
      // Each line holds the file's path relative to the target, its source, size, both times and
      // its catalog digest, in the order the scripts copy the files.
      writer.AppendFile(record.BeginLine(), input.Relative(file), input.Source(file), file.Bytes,
                        file.WriteTime, file.Time, &file.Digest);
      record.EndLine({});
    }
  }
  record.Write(writer.End());
  record.Close();
}

void WriteLog(FileSystem& files, LocaleTexts& texts, const TRestoreInput& input,
              const TRestorePlan& plan, const TRestoreRun& run) {
  // Version times in the log follow the locale's settings.
  TDateTimeTexts dates(texts.LocaleSettings());
  TTextFile log(kRestoreLogName, kRunFileBufferSize);
  log.Create(files, texts);
  log.WriteLn("Restore into " + run.Target + " from the catalog " + run.CatalogPath + ": " +
              run.Asked);
  log.WriteLn(Files(plan.Files) + " from " + Commaize(static_cast<int64_t>(plan.Media.size())) +
              (plan.Media.size() == 1 ? " medium" : " media") + ", in the order to insert them");
  for (size_t n = 0; n < plan.Media.size(); ++n) {
    const TRestoreMediumPlan& medium = plan.Media[n];
    const TRestoreMedium& from = input.Media[medium.Medium];
    log.WriteLn();
    // Script numbers start at 1. Blocks are 2048 bytes, so doubling them gives kilobytes: 3 blocks
    // print as 6K.
    log.WriteLn(RestoreScriptName(n + 1, ".cmd") + ": medium " + MediumText(from) + ", recorded " +
                from.Recorded + ": " + Files(medium.Files.size()) + ", " +
                Commaize(CheckedMul<int64_t>(medium.Blocks, 2)) + "K");
    for (size_t i : medium.Files) {
      CheckInterrupt();
      const TRestoreFile& file = input.Files[i];
      std::string& line = log.BeginLine();
      // Lines from a medium found not whole begin with "Not whole", the words the console's
      // warning tells the reader to look for.
      line += from.Whole ? "From \"" : "Not whole: from \"";
      line += from.Label;
      line += "\", version of ";
      dates.Append(line, file.Time);
      line += ": \"";
      line += input.Source(file);
      line += '"';
      log.EndLine();
    }
    // CmdCannot is filled once the .cmd is written. Each entry names the .sh as the way the file
    // still gets copied, but only when shell scripts are made.
    for (const auto& [i, why] : medium.CmdCannot) {
      log.WriteLn(RestoreScriptName(n + 1, ".cmd") + " cannot copy \"" +
                  std::string(input.Source(input.Files[i])) + "\": " + std::string(why) +
                  (run.ShellScripts ? "; the .sh copies it" : ""));
    }
  }
  if (!plan.SamePlace.empty()) log.WriteLn();
  // Each pair is (later, earlier). The line quotes the earlier file's source first, then the later
  // one whose copy replaces it.
  for (const auto& [later, earlier] : plan.SamePlace) {
    log.WriteLn("Same place as \"" + std::string(input.Source(input.Files[earlier])) +
                "\", which its copy replaces: \"" + std::string(input.Source(input.Files[later])) +
                "\"");
  }
  log.Close();
}

}  // namespace

void ReportRestore(FileSystem& files, LocaleTexts& texts, TTextFile& console,
                   const TRestoreInput& input, const TRestorePlan& plan, const TRestoreRun& run) {
  WriteRecord(files, texts, input, plan, run);
  WriteLog(files, texts, input, plan, run);
  // Totalled across all media for the single warning below.
  size_t cmdCannot = 0;
  for (size_t n = 0; n < plan.Media.size(); ++n) {
    const TRestoreMediumPlan& medium = plan.Media[n];
    std::string line = RestoreScriptName(n + 1, ".cmd");
    if (run.ShellScripts) line += " and .sh";
    line += ": " + MediumText(input.Media[medium.Medium]) + ", " + Files(medium.Files.size()) +
            ", " + Commaize(CheckedMul<int64_t>(medium.Blocks, 2)) + "K";
    if (!medium.CmdCannot.empty()) {
      line += "; the .cmd cannot copy " + Files(medium.CmdCannot.size());
    }
    console.WriteLn(line);
    cmdCannot += medium.CmdCannot.size();
  }
  if (plan.NotWholeFiles > 0) {
    // shown counts across all media, and each medium's loop stops once it reaches kNotWholeShown.
    // With a limit of 10, 4 files named from a first not-whole medium leave room for 6 from the
    // next.
    size_t shown = 0;
    for (const TRestoreMediumPlan& medium : plan.Media) {
      const TRestoreMedium& from = input.Media[medium.Medium];
      if (from.Whole) continue;
      for (size_t i = 0; i < medium.Files.size() && shown < kNotWholeShown; ++i, ++shown) {
        console.WriteLn("Not whole: \"" + std::string(input.Source(input.Files[medium.Files[i]])) +
                        "\" is only on \"" + from.Label + "\", which a check found not whole.");
      }
    }
    // The pointer to the log is added only when some files went unnamed: with 12 not-whole files,
    // only 10 are shown, so the log is cited.
    console.WriteLn("Warning: " + Files(plan.NotWholeFiles) +
                    (plan.NotWholeFiles == 1 ? " comes" : " come") +
                    " only from media a check found not whole, and may not be there" +
                    (plan.NotWholeFiles > shown
                         ? "; each is named \"Not whole\" in " + std::string(kRestoreLogName)
                         : std::string()) +
                    ".");
  }
  if (!plan.SamePlace.empty()) {
    console.WriteLn("Warning: " + Files(plan.SamePlace.size()) +
                    (plan.SamePlace.size() == 1 ? " goes" : " go") +
                    " to the place of another below the target (sources of other roots with "
                    "the same path) and replace it; see \"Same place\" in " +
                    std::string(kRestoreLogName) + ".");
  }
  if (cmdCannot > 0) {
    console.WriteLn("Warning: the .cmd scripts cannot copy " + Files(cmdCannot) +
                    "; see \"cannot copy\" in " + std::string(kRestoreLogName) + ".");
  }
  // The example uses the first script with a drive root. The .sh example is added only when shell
  // scripts are made.
  console.WriteLn(
      "Restoring " + Files(plan.Files) + " into " + run.Target +
      ": run each script in turn with its medium's root (" + RestoreScriptName(1, ".cmd") +
      " E:\\" +
      (run.ShellScripts ? ", sh " + RestoreScriptName(1, ".sh") + " /media/cdrom" : std::string()) +
      "); then VeltrixDate /V here checks the target.");
}

}  // namespace veltrix
