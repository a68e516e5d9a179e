// Paths as the command interpreter must read them from a batch file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrix {

// path between double quotes, in the interpreter's code page, with every % doubled: the
// interpreter expands %...% even between double quotes and reads %% back as one %. The other
// characters it treats specially (& | < > ^ ( ) , ;) are plain text between double quotes, and so
// is ! while delayed expansion is off, its default. Nothing when the path cannot be written so
// that the interpreter reads it back.
std::optional<std::string> BatchQuotedText(std::string_view path);

// The same text appended to a line being built; false, with the line as it was, when there is none.
// The first checked characters of path are known to pass IsWindowsPath: a directory part checked
// once for all the files in it.
bool AppendBatchQuotedText(std::string& line, std::string_view path, size_t checked = 0);

// Whether path holds only what a Windows path may: no control character, none of "*<>?| (a '?' is
// also what the ANSI functions show for a character the ANSI code page lacks), and a colon only
// after a drive letter. A name a Windows file cannot have cannot be copied by the script.
bool IsWindowsPath(std::string_view path);

}  // namespace veltrix
