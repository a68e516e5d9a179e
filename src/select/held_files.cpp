#include "select/held_files.h"

#include <string>

#include "util/checked.h"
#include "util/text.h"

namespace veltrix {

namespace {

std::string FilesAndK(int64_t files, int64_t blocks) {
  return Commaize(files) + (files == 1 ? " file, " : " files, ") +
         Commaize(CheckedMul<int64_t>(blocks, 2)) + "K";
}

}  // namespace

std::string ReportFilesAlreadyHeld(const std::vector<std::string>& labels,
                                   const std::vector<THeldFiles>& held,
                                   const std::vector<std::pair<std::string, uint32_t>>& named,
                                   TTextFile& log) {
  log.WriteLn();
  for (const auto& [path, medium] : named) {
    log.WriteLn("Already on medium \"" + labels[medium] + "\": \"" + path + "\"");
  }
  int64_t files = 0;
  int64_t blocks = 0;
  std::string byMedium;
  for (size_t m = 0; m < held.size(); ++m) {
    const THeldFiles& medium = held[m];
    if (medium.Files == 0) continue;
    files = CheckedAdd(files, medium.Files);
    blocks = CheckedAdd(blocks, medium.Blocks);
    byMedium += (byMedium.empty() ? "" : "; ") + std::string("\"") + labels[m] +
                "\": " + FilesAndK(medium.Files, medium.Blocks);
  }
  std::string count = FilesAndK(files, blocks) + " already on media of the catalog";
  if (files > static_cast<int64_t>(named.size())) {
    count += " (the first " + Commaize(static_cast<int64_t>(named.size())) + " named above)";
  }
  log.WriteLn(count);
  if (files == 0) {
    return "Incremental (/I): no file found is on a medium of the catalog yet; every file was "
           "planned";
  }
  return "Incremental (/I): " + FilesAndK(files, blocks) + " left out, already on " + byMedium +
         "; see \"Already on medium\" in logfile.txt";
}

}  // namespace veltrix
