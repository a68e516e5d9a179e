// VeltrixCopy.graft: a medium's plan as a path list for an ISO image maker, to make the medium's
// image from the files where they are.
#pragma once

#include "select/format_writer.h"
#include "select/medium_files.h"
#include "util/textfile.h"

namespace veltrix {

// Writes into file (open for writing, bytes) one line per file of the medium, newest first, for
// -graft-points -path-list (genisoimage, xorriso -as mkisofs): its place in the image, the same as
// below the script's destination, '=', and its source; a '\' or '=' in either is escaped with a
// '\'.
std::unique_ptr<TFormatWriter> GraftListWriter(const TMediumFiles& medium,
                                               const TNativeRoots& roots, TTextFile& file);

}  // namespace veltrix
