// The files a run writes beside each medium's script for the system's own shell: VeltrixCopy.sh,
// and with /G the ISO path list VeltrixCopy.graft. The POSIX build writes them; Windows has its
// .cmd alone.
#pragma once

namespace veltrix {

// Writes each medium's, whole, under a name of its own, for PublishScripts to give them theirs.
// Runs once the media are chosen, while the file list stands newest first.
void WriteSideFiles();

}  // namespace veltrix
