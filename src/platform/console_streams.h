// The console: the standard streams and the form of text they take.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform_file.h"

namespace veltrix {

class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;

  virtual PlatformFile& StandardOutput() = 0;
  virtual PlatformFile& StandardError() = 0;
  virtual bool StandardOutputIsConsole() = 0;
  // Text as the console shows it (the console's code page where that differs from UTF-8); the
  // program keeps its text in UTF-8.
  virtual std::string ToConsoleText(std::string_view text) = 0;
  // Why the last failed write failed, in words, for the failure's message.
  virtual std::string LastErrorText() = 0;
};

}  // namespace veltrix
