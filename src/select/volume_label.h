// The volume label of a medium's disc image: what a file manager shows for the disc, so that
// each disc of a run can be told from the others.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

// The label of medium's image: label, where the user gives one, or else the last name of
// sourcePath (the program's form, C:\DATA\PHOTOS), then '_' and the medium's number; in ISO
// 9660's d-characters (A to Z, 0 to 9 and '_') and within its 32. A letter with a mark stands as
// its letter (É as E, ß as SS), any other character as '_', a run of them as one; a name that
// leaves nothing (a drive's root) is VELTRIX.
std::string ImageVolumeLabel(std::string_view sourcePath, int32_t medium,
                             std::string_view label = {});

// The volume label of a medium labelled label (its label as the plan gave it): label in ISO 9660's
// d-characters as above, within its 32. Where it is longer, the text before its last '_' gives
// way, so that the medium's number at its end stays.
std::string DiscVolumeLabel(std::string_view label);

}  // namespace veltrix
