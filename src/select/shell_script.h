// VeltrixCopy.sh: a medium's plan as a POSIX shell script, for Linux users.
#pragma once

#include <string>
#include <string_view>

#include "select/format_writer.h"
#include "select/medium_files.h"
#include "util/textfile.h"

namespace veltrix {

// Writes into file (open for writing, bytes) a #!/bin/sh script that makes the medium's
// directories below the destination and copies each of its files, newest first, with its times
// (cp -p), to the place its .cmd puts it. Each directory has a function of its own, made once,
// that copies a file of that directory there, so that a file's line holds its name alone. Every
// path is quoted, so that a name may hold any byte. A copy that fails is said on standard error
// and the others go on; the script then exits 1.
// Appends text between single quotes, where the shell takes every byte as it is; a quote of its own
// ends the quoting, stands escaped, and begins it again.
void AppendShellQuoted(std::string& line, std::string_view text);

std::unique_ptr<TFormatWriter> ShellScriptWriter(const TMediumFiles& medium,
                                                 const TNativeRoots& roots, TTextFile& file);

}  // namespace veltrix
