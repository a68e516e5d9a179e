// The reasons the script cannot copy a file, as the log's lines say them.
#pragma once

#include <string_view>

#include "select/media_plan.h"

namespace veltrix {

std::string_view CannotCopyText(TCannotCopy reason);
// The reason of a text the script's rules give (kCannotReadBack, kPathTooLong, ...); kNone for an
// empty text.
TCannotCopy CannotCopyOf(std::string_view text);

}  // namespace veltrix
