// Checks a medium against its source: every file the medium's script copies must be at its
// destination with the source's bytes.
#pragma once

#include <cstdint>
#include <string>

namespace veltrix {

// Verifies medium (1 to 99) from its script in the current directory; root, when not empty,
// stands for the script's destination (the burned disc, the stick under another name). Writes
// verifyfile.txt and the console's summary; returns the exit code: 0 when every file is equal, 1
// otherwise. A script that is missing, or not one the program wrote, or a root that does not
// exist, is refused with one line and exit code 1.
int32_t VerifyMedium(int32_t medium, const std::string& root);

}  // namespace veltrix
