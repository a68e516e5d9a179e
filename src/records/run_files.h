// The names of the files a run writes in its directory, each medium's with its number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/medium_record_text.h"

namespace veltrix {

// How many media a run may make (/N): the first, and up to 98 more.
inline constexpr int32_t kMaxMedia = 99;
inline constexpr const char* kLogName = "logfile.txt";
inline constexpr const char* kListName = "listfile.txt";
inline constexpr const char* kVerifyReportName = "verifyfile.txt";
// The names of medium 1's files; MediumFileName gives the other media's.
inline constexpr const char* kScriptName = "VeltrixCopy.cmd";
inline constexpr const char* kShellScriptName = "VeltrixCopy.sh";
inline constexpr const char* kGraftListName = "VeltrixCopy.graft";
// With each medium's script, its record (kMediumRecordName: VeltrixMedium.txt, VeltrixMedium2.txt).
inline constexpr const char* kMediumScriptNames[] = {kScriptName, kShellScriptName, kGraftListName,
                                                     kMediumRecordName};
inline constexpr const char* kSizeReportName = "sizefile.txt";
// The copy commands of the selection: a run leaves the file only after its refusal, empty.
inline constexpr const char* kCopyCommandsName = "copyfiles.cmd";

// The name medium number gives a run file: name for the first, name with the number before its
// extension for the others (VeltrixCopy.cmd, VeltrixCopy2.cmd).
std::string MediumFileName(std::string_view name, int32_t number);

// Whether name is that of a file a run writes in its directory: logfile.txt, listfile.txt, each
// medium's scripts (also while they are partial), copy commands and size report, and what /V
// writes there (its report, the catalog); with images, also the images the printed commands of /G
// write there (medium1.iso ... medium99.iso). Letter case ignored.
bool IsRunFileName(std::string_view name, bool withImages);

}  // namespace veltrix
