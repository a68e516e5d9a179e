/*
 * Builds the platform from the command line, installs it as current, and returns the run's exit
 * code.
 */
#include <memory>

#include "cmdline/switches.h"
#include "main/run.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<veltrix::Platform> platform =
      veltrix::CreateOsPlatform(argc, argv, veltrix::TextSwitchLetters());
  veltrix::Platform::Install(platform.get());
  return veltrix::RunVeltrixDate();
}
