// What a check reads, writes and asks the system, handed in by its caller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/locale_texts.h"
#include "platform/platform.h"
#include "util/textfile.h"

namespace veltrix {

struct TVerifyIo {
  // The plan's files in the current directory, the sources, the copies, and verifyfile.txt.
  FileSystem& Files;
  LocaleTexts& Texts;   // the form of the run's text files and of the script's lines
  TTextFile& Console;   // the progress line, the summary and the notes of a check
  std::string LogName;  // the run's log (logfile.txt), as the run that planned the media named it

  // What only the system as a whole answers. Each may be left empty, as a file system in memory
  // leaves them: then a typed path is taken as it is, no root is a disc, and a source is never
  // ambiguous.
  // A typed path made full, from the current directory (FullPathName).
  std::function<std::string(std::string_view)> FullPath;
  // A disc's image or drive at path, read unmounted; null, with why, where it is none
  // (Platform::OpenDiscTree).
  std::function<std::unique_ptr<DiscTree>(const std::string& path, std::string& why)> OpenDisc;
  // Up to most directories that path names when letter case is ignored
  // (Platform::DirectoriesNamedIgnoringCase).
  std::function<std::vector<std::string>(const std::string& path, size_t most)>
      DirectoriesIgnoringCase;

  std::string Full(std::string_view typed) const {
    return FullPath ? FullPath(typed) : std::string(typed);
  }
};

}  // namespace veltrix
