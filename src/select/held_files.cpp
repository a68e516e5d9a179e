#include "select/held_files.h"

#include <string>

#include "util/checked.h"
#include "util/runstate.h"
#include "util/text.h"

namespace veltrix {

namespace {

std::string FilesAndK(int64_t files, int64_t blocks) {
  return Commaize(files) + (files == 1 ? " file, " : " files, ") +
         Commaize(CheckedMul<int64_t>(blocks, 2)) + "K";
}

}  // namespace

void ReportFilesAlreadyHeld() {
  if (RunState.Catalogued == nullptr) return;
  const std::vector<std::string>& labels = RunState.Catalogued->Labels;
  TTextFile& log = RunState.LogFile;
  log.WriteLn();
  for (const auto& [path, medium] : RunState.AlreadyHeldNamed) {
    log.WriteLn("Already on medium \"" + labels[medium] + "\": \"" + path + "\"");
  }
  int64_t files = 0;
  int64_t blocks = 0;
  std::string byMedium;
  for (size_t m = 0; m < RunState.AlreadyHeld.size(); ++m) {
    const TRunState::THeld& held = RunState.AlreadyHeld[m];
    if (held.Files == 0) continue;
    files = CheckedAdd(files, held.Files);
    blocks = CheckedAdd(blocks, held.Blocks);
    byMedium += (byMedium.empty() ? "" : "; ") + std::string("\"") + labels[m] +
                "\": " + FilesAndK(held.Files, held.Blocks);
  }
  std::string count = FilesAndK(files, blocks) + " already on media of the catalog";
  if (files > static_cast<int64_t>(RunState.AlreadyHeldNamed.size())) {
    count += " (the first " + Commaize(static_cast<int64_t>(RunState.AlreadyHeldNamed.size())) +
             " named above)";
  }
  log.WriteLn(count);
  if (files == 0) {
    RunState.CatalogNotes.push_back(
        "Incremental (/I): no file found is on a medium of the "
        "catalog yet; every file was planned");
    return;
  }
  RunState.CatalogNotes.push_back("Incremental (/I): " + FilesAndK(files, blocks) +
                                  " left out, already on " + byMedium +
                                  "; see \"Already on medium\" in logfile.txt");
}

}  // namespace veltrix
