// VeltrixCopy.graft: a medium's plan as a path list for an ISO image maker, to make the medium's
// image from the files where they are.
#pragma once

#include <cstdint>
#include <string>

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

// The command that makes the image of medium (its number) from its path list, run where the
// list is: ISO 9660 level 3 (so that a file of 4 GiB or more is whole), Rock Ridge with every name
// as it is, Joliet with names of up to 103 characters, for Windows; links to files followed, so
// that a linked file is there with its contents; label, in d-characters alone, names its volume
// (ImageVolumeLabel). The image records an MD5 of each file and of itself, which
// `xorriso -md5 on -indev medium1.iso -check_md5_r FAILURE / --` checks, on the image or the disc.
std::string GraftImageCommand(int32_t medium, const std::string& label);

// The drive the burn commands write to where /B names none.
inline constexpr const char* kDefaultBurnDevice = "/dev/sr0";

// The command that burns the image GraftImageCommand made of medium to the disc in device, run
// where the image is: xorriso's cdrecord emulation, which writes any recordable CD, DVD or BD.
std::string BurnCommand(int32_t medium, const std::string& device);

}  // namespace veltrix
