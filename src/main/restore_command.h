// /R: a restore planned from the catalog, and its check by /V in its run directory.
#pragma once

#include <cstdint>
#include <string>

namespace veltrix {

// VeltrixDate /R <target> [text] [/T<yyyy-mm-dd>] [/K<catalog>]; returns the exit code.
int32_t RestoreFromCommandLine();

// Whether /V here checks a restore: this directory holds a restore's record and no plan's script.
bool HoldsRestore();
// /V [root] of the restore planned here: the target (or root) against the catalog's digests.
int32_t VerifyRestore(const std::string& root);

}  // namespace veltrix
