// What a fuzz target sets up before its first input, as the program does at its start.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "platform/platform.h"
#include "util/textfile.h"

namespace veltrix::fuzz {

// The system's platform, installed once for every input.
inline void InstallPlatform(int* argc, char*** argv) {
  static std::unique_ptr<Platform> platform = CreateOsPlatform(*argc, *argv);
  Platform::Install(platform.get());
}

// The console's lines (an exclude list's echo, what /W finds) sent nowhere, off the fuzzer's own
// output.
inline void SilenceConsole() {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  AttachConsole(Platform::Current(), Platform::Current());
}

}  // namespace veltrix::fuzz
