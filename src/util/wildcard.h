// Wildcards as the command interpreter's copy, xcopy and for /d hand them to the file system, so
// that the script can reach a name its code page cannot write: each character it lacks stands as
// '?' in a pattern, and the pattern is used only where it picks that one entry of its directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace veltrix {

// Whether name matches pattern (UTF-16 units, '?' the only wildcard) by Windows' rules:
// FindFirstFileExW makes each '?' a DOS_QM, which matches one unit other than a dot, or none at a
// dot or at the end of the name, and a '.' before a '?' a DOS_DOT, which matches a dot, or none at
// the end of the name; letters compare with their case folded as the file system folds it.
bool MatchesWindowsPattern(std::u16string_view pattern, std::u16string_view name);
// The same where '?' takes exactly one unit, as Wine's command interpreter takes it.
bool MatchesOneUnitPattern(std::u16string_view pattern, std::u16string_view name);

// Whether name may match pattern where the script runs: by Windows' rules or by Wine's.
bool MatchesEitherRule(std::u16string_view pattern, std::u16string_view name);

// Whether pattern (UTF-8) picks name and no other of the names of its directory, by both rules
// above. names holds every entry of the directory, name among them.
bool PatternPicksOnly(std::string_view pattern, std::string_view name,
                      const std::vector<std::string>& names);

// Whether the command interpreter may take an entry of this kind for a directory (for /d lists
// it) or for a file (copy and xcopy take it). A link stands for what it names; a dangling link
// counts as either, and a FIFO, socket or device as a file, which Wine takes it for.
bool SeenAsDirectory(TEntryKind kind);
bool SeenAsFile(TEntryKind kind);

// The names among entries (a directory's raw listing) that pattern may match where the script
// runs, of the kind asked for, in the entries' order.
std::vector<std::string> MatchingNames(const std::vector<TNameEntry>& entries,
                                       std::string_view pattern, bool directories);

}  // namespace veltrix
