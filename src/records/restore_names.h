// The names of a restore's files in its run directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix {

// The restore's log, and its record of every file it planned, which /V checks the target by.
inline constexpr const char* kRestoreLogName = "restorelog.txt";
inline constexpr const char* kRestoreRecordName = "VeltrixRestore.txt";

// The script of the number-th medium to insert, with extension ".cmd" or ".sh":
// VeltrixRestore1.cmd, VeltrixRestore2.sh ...
inline std::string RestoreScriptName(size_t number, std::string_view extension) {
  return "VeltrixRestore" + std::to_string(number) + std::string(extension);
}

// Where a script is written until the whole restore is planned: a run stopped before leaves no
// script of a restore's name that copies part of a medium.
inline std::string RestorePartialName(const std::string& script) {
  return script + ".partial";
}

}  // namespace veltrix
