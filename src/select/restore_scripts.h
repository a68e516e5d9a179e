// A restore's scripts, one pair for each medium to insert: VeltrixRestore<n>.cmd for the command
// interpreter and, where the system has paths of its own (Linux), VeltrixRestore<n>.sh. Each takes
// the medium's root as its one parameter, refuses a root that holds none of the medium, makes
// every directory first, then copies each file from below the root to the same place below the
// target, with its last write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/locale_texts.h"

namespace veltrix {

struct TRestoreScript {
  size_t Number = 1;  // the medium's place in the order of insertion
  std::string Label;  // the medium's, as the user wrote it on it
  // The id its plan gave it, which the record at its root names where it carries one; empty for
  // a medium planned before media had ids.
  std::string Id;
  std::string Target;  // a full path in the program's form, no separator at its end
  // The target in the system's own form (Platform::NativePath), for the .sh; empty where the
  // system has none (Windows), and no .sh is written.
  std::string NativeTarget;
  // The files, each below the medium's root and below the target alike ('\' between names), a
  // directory's files together.
  std::vector<std::string_view> Relatives;
};

// A file the .cmd cannot copy (the .sh can), and why.
struct TCmdCannotRestore {
  size_t File = 0;  // index into TRestoreScript::Relatives
  std::string_view Why;
};

// Writes the medium's scripts on files, in the current directory, each under its
// RestorePartialName for the caller to give it its own name once the restore is planned whole;
// returns the files its .cmd cannot copy. The .cmd is written in the code page texts converts to:
// a name it lacks is reached through a wildcard, which picks it alone on the medium as it did in
// its source directory when the medium was made.
std::vector<TCmdCannotRestore> WriteRestoreScripts(FileSystem& files, LocaleTexts& texts,
                                                   const TRestoreScript& script);

}  // namespace veltrix
