// The names the image /G's printed command makes can hold as they are: its Rock Ridge tree holds
// any, its Joliet tree, which Windows reads, only names of at most 103 UTF-16 units (104 with a
// dot) of the Basic Multilingual Plane without * / : ; ? \ or a control character; any other it
// would cut or change. And the image maker reads a line of the path list of at most 4094 bytes.
#pragma once

#include <string_view>

#include "select/media_plan.h"

namespace veltrix {

// Why the image cannot hold the file name of the source directory dir (the scan's path, with its
// separator: X:\...\) under its own name, its place below the destination being dir's without
// its drive; kNone where it can.
TCannotCopy WhyNotOnGraftImage(std::string_view dir, std::string_view name);

}  // namespace veltrix
