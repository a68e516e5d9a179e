// VeltrixCopy.cmd: a medium's plan as a batch script for the Windows command interpreter.
#pragma once

#include "select/format_writer.h"
#include "select/line_forms.h"
#include "select/medium_files.h"
#include "util/textfile.h"

namespace veltrix {

// Writes into file (open for writing, bytes) an MD line for each directory the medium's files
// need that the script can name, in their order; a block for each directory it reaches through
// wildcards, a directory before those below it; then each file's command, newest first, as forms
// decided it.
std::unique_ptr<TFormatWriter> CmdScriptWriter(const TMediumFiles& medium, TLineForms& forms,
                                               TTextFile& file);

}  // namespace veltrix
