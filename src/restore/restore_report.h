// What a restore planned, said: the console's lines, the log (restorelog.txt) and the record of
// every file planned (VeltrixRestore.txt, a medium's record of the target), which /V checks the
// target by once the scripts have run.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/locale_texts.h"

#include "restore/restore_input.h"
#include "restore/restore_plan.h"
#include "util/textfile.h"

namespace veltrix {

struct TRestoreRun {
  std::string Target;         // a full path in the program's form
  std::string CatalogPath;    // where the plan was read from
  std::string Asked;          // what was asked for, as the log's first line says it
  std::string Planned;        // now, YYYY-MM-DD HH:MM local
  bool ShellScripts = false;  // a .sh beside each .cmd
};

// The log and the record, in the current directory of files (their text in the form texts give
// it), then console's lines.
void ReportRestore(FileSystem& files, LocaleTexts& texts, TTextFile& console,
                   const TRestoreInput& input, const TRestorePlan& plan, const TRestoreRun& run);

}  // namespace veltrix
