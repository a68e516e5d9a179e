#include "main/run.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cmdline/cmdline.h"
#include "cmdline/switches.h"
#include "main/catalog_commands.h"
#include "main/own_command_line.h"
#include "main/platform_in_use.h"
#include "main/restore_command.h"
#include "main/run_state.h"
#include "main/stop_run.h"
#include "platform/case_fold.h"
#include "scan/exclude.h"
#include "scan/scan.h"
#include "select/script.h"
#include "select/sizereport.h"
#include "util/datetime.h"
#include "util/failure.h"
#include "util/fullpath.h"
#include "util/interrupt.h"
#include "util/run_refusal.h"
#include "util/text.h"
#include "verify/verify.h"

namespace veltrix {

namespace {

// One run at a time in a directory: the second is refused before it touches a file.
void HoldRunDirectory() {
  Platform& platform = Platform::Current();
  if (!platform.HoldRunDirectory()) {
    Console().WriteLn("Error: Another VeltrixDate run is writing its files in this directory (" +
                      platform.LastErrorText() +
                      "); run this one when it has ended, or in another directory.");
    StopRun(1);
  }
}

// path (a full path; a file's need not exist yet, its directory must) as the scan spells it: where
// it lies in the source tree reached another way (the source typed through a link, the run
// directory reached through one), the source's own spelling of it, so that the scan knows the
// run's files when it meets them. path unchanged elsewhere, or where the system cannot tell.
std::string AsTheScanSpellsIt(const std::string& path) {
  Platform& platform = Platform::Current();
  const std::string source = AddBackslash(platform.CanonicalPath(RunState.SourcePath));
  const size_t name = path.rfind('\\') + 1;
  std::string canonical = AddBackslash(platform.CanonicalPath(path.substr(0, name)));
  if (source.empty() || canonical.empty()) return path;
  canonical += path.substr(name);
  if (canonical.size() < source.size() ||
      !SameIgnoringCase(std::string_view(canonical).substr(0, source.size()), source)) {
    return path;
  }
  return AddBackslash(RunState.SourcePath) + canonical.substr(source.size());
}

void CreateRunFiles() {
  RunState.RunDirectory = AsTheScanSpellsIt(AddBackslash(FullPathName(Platform::Current(), ".")));
  RunState.CatalogFile = AsTheScanSpellsIt(FullPathName(Platform::Current(), CatalogPath()));
  RemoveEarlierScript(Platform::Current());
  RunState.LogFile.Create(Platform::Current(), Platform::Current());
  RunState.ListFile.Create(Platform::Current(), Platform::Current());
  RunState.FileList = std::make_unique<TList>();
}

// The size report, and the end of the clean-up section: the media's scripts stand written, and the
// run's lists are released. After a failure they do what can still be done correctly, and a
// failure of their own does not hide the one that stopped the run.
void RunCleanUpSection() {
  Console().WriteLn("\r\nSorting Files by size...");
  WriteSizeReport(*RunState.FileList, RunState.Scripts.Media.size(), Platform::Current(),
                  Platform::Current());
  RunState.FileList.reset();
  if (RunState.HaveExcludeList) RunState.ExcludeList.reset();
}

// Lists the source tree, and keeps what the scan found where the selection and the warnings read
// it.
void ScanSource() {
  Platform& platform = Platform::Current();
  Console().WriteLn("Scanning Files...");
  // A day's margin: a clock a little behind, or a file from another time zone, is no warning.
  RunState.FutureFrom = static_cast<uint32_t>(platform.PackedLocalTimeFromNow(24 * 60 * 60));
  const TStringList* exclude = RunState.HaveExcludeList ? RunState.ExcludeList.get() : nullptr;
  TScanResult found =
      ScanTree({RunState.SourcePath, RunState.RunDirectory, RunState.CatalogFile,
                RunState.WantGraftList, RunState.FutureFrom, exclude, RunState.Catalogued.get()},
               {platform, platform, Console(), RunState.LogFile, RunState.ListFile});

  RunState.FileList = std::move(found.Files);
  RunState.WildcardListings = std::move(found.WildcardListings);
  RunState.NamesMayDifferOnlyInCase = found.NamesMayDifferOnlyInCase;
  RunState.UnlistableDirectories = found.UnlistableDirectories;
  RunState.LinksToDirectories = found.LinksToDirectories;
  RunState.DanglingLinks = found.DanglingLinks;
  RunState.FutureFiles = found.FutureFiles;
  RunState.FirstFutureFile = std::move(found.FirstFutureFile);
  RunState.FirstFutureTime = found.FirstFutureTime;
  RunState.AlreadyHeld = std::move(found.AlreadyHeld);
  RunState.AlreadyHeldNamed = std::move(found.AlreadyHeldNamed);
  RunState.DirRecMax = found.PendingMost;
  if (exclude != nullptr) {
    RunState.ExcludeEntriesUnmatched = UnmatchedExcludeEntries(
        *exclude, found.ExcludeEntriesMatched,
        RunState.DestinationBelowSource ? UpperCase(RunState.DestPath) : std::string());
  }
}

void RunPhases() {
  try {
    ScanSource();
    SelectNewest();
  } catch (const ERunRefusal&) {
    throw;  // refused as it stands: no clean-up
  } catch (...) {
    try {
      RunCleanUpSection();
    } catch (...) {
      // The failure reported is the one that left the scan or the selection.
    }
    throw;
  }
  RunCleanUpSection();
}

std::string AddressText(const void* address) {
  char text[2 * sizeof(void*) + 1];
  std::snprintf(text, sizeof text, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  return text;
}

[[noreturn]] void ReportUnhandledFailure(std::exception_ptr failure) {
  std::string className = "Exception";
  std::string message;
  const void* address = nullptr;
  bool interrupted = false;
  try {
    std::rethrow_exception(failure);
  } catch (const EControlC& f) {
    className = f.ClassName();
    message = f.what();
    address = f.Address();
    interrupted = true;
  } catch (const EFailure& f) {
    className = f.ClassName();
    message = f.what();
    address = f.Address();
  } catch (const std::bad_alloc&) {
    className = "EOutOfMemory";
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown failure";
  }
  if (message.empty() || message.back() != '.') message += '.';

  SettleScripts(RunState.Scripts, interrupted || Platform::Current().Interrupted(),
                Platform::Current());
  Platform& platform = Platform::Current();
  try {
    Console().Flush();
  } catch (...) {
    // Standard output is gone; the report goes to standard error all the same.
  }
  std::string report = "Exception " + className + " in module " + platform.ModuleName() + " at " +
                       AddressText(address) + ".\r\n" + message + "\r\n\r\n";
  platform.StandardError().Write(platform.ToConsoleText(report));
  platform.Exit(1);
}

// /V[m] [root]: the medium m's check against its source.
int32_t VerifyFromCommandLine() {
  const int32_t medium = GetSwitchText('V').size() == 2 ? 1 : GetSwitchValue('V');
  if (!SwitchValueIsNumber('V') && medium == 0) {
    // /videos on Linux, where no /videos exists, is no medium's number but a path.
    RefuseSwitchRead(GetSwitchText('V'), "VeltrixDate");
    StopRun(1);
  }
  if (medium < 1 || medium > kMaxMedia) {
    Console().WriteLn("Error: " + GetSwitchText('V') +
                      " names no medium: /V or /V1 is the first, "
                      "/V2 to /V99 the others.");
    StopRun(1);
  }
  // /V /mnt with /mnt missing reads /mnt as a switch: a check of the script's own destination
  // would stand in for the disc's.
  const std::vector<std::string> params = Platform::Current().CommandLineParams();
  const int32_t own = FindSwitch('V');
  bool refused = false;
  for (size_t n = 1; n < params.size(); ++n) {
    if (static_cast<int32_t>(n) != own && !params[n].empty() &&
        (params[n][0] == '/' || params[n][0] == '-') &&
        !IsUsableSwitch(params[n], TCommand::kVerify)) {
      RefuseSwitchRead(params[n], "/V");
      refused = true;
    }
  }
  if (NonSwitchCount() > 1) {
    Console().WriteLn("Error: /V takes one root, and \"" + GetParam(2) + "\" is a second.");
    refused = true;
  }
  if (refused) StopRun(1);
  // A check writes a file of the run's too, and reads what a run writes: one at a time. The
  // report of an earlier check goes first, so that no refusal leaves it to be read as this one's.
  HoldRunDirectory();
  Platform::Current().RemoveFile("verifyfile.txt");
  // /L names a medium of the catalog to check, wherever its plan is.
  try {
    if (medium == 1 && !IsSwitchSet('L') && HoldsRestore()) {
      return VerifyRestore(NonSwitchCount() >= 1 ? GetParam(1) : std::string());
    }
    return VerifyAndRecord(medium, GetSwitchText('V').size() > 2,
                           NonSwitchCount() >= 1 ? GetParam(1) : std::string());
  } catch (const EVerifyRefusal& refusal) {
    Console().WriteLn(std::string("Error: ") + refusal.what());
    StopRun(1);
  }
}

}  // namespace

int RunVeltrixDate() {
  // Every run starts from nothing, the second of a process too (a test's).
  ResetRunState();
  try {
    HandPlatformInUseToUtil();
    AttachConsole(Platform::Current(), Platform::Current());
    Platform::Current().WatchInterrupts();
    if (IsSwitchSet('V') && !IsSwitchSet('H') && !IsSwitchSet('?')) {
      int32_t code = VerifyFromCommandLine();
      Console().Flush();
      return code;
    }
    if (IsSwitchSet('R') && !IsSwitchSet('H') && !IsSwitchSet('?')) {
      HoldRunDirectory();
      int32_t code = RestoreFromCommandLine();
      Console().Flush();
      return code;
    }
    if (IsSwitchSet('W') && !IsSwitchSet('H') && !IsSwitchSet('?')) {
      int32_t code = LookUpFromCommandLine();
      Console().Flush();
      return code;
    }
    StartUp();
    // The media's label, refused before any file of the run is made.
    RunState.LabelGiven = GetSwitchValueText('L');
    RefuseUnwritableLabel(RunState.LabelGiven);
    CheckInterrupt();
    HoldRunDirectory();
    if (IsSwitchSet('I')) ReadCatalogForIncrementalRun();
    CreateRunFiles();
    RunPhases();
    if (IsSwitchSet('I')) ReportGoneFiles();
    WriteSummary();
    Console().Flush();
  } catch (const ERunRefusal& refusal) {
    // A phase said why; the run ends as it stands.
    StopRun(refusal.ExitCode());
  } catch (...) {
    ReportUnhandledFailure(std::current_exception());
  }
  return 0;
}

}  // namespace veltrix
