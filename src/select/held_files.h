// An incremental run's account of the files it left out because a medium of the catalog holds
// them: named in the log up to a limit, counted in full, and said on the console by medium.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/catalogued.h"
#include "util/textfile.h"

namespace veltrix {

// Writes the log's lines of what the scan left out (held: by the catalog's medium, as labels
// numbers them; named: the first of them by path and medium) and returns the console's note.
std::string ReportFilesAlreadyHeld(const std::vector<std::string>& labels,
                                   const std::vector<THeldFiles>& held,
                                   const std::vector<std::pair<std::string, uint32_t>>& named,
                                   TTextFile& log);

}  // namespace veltrix
