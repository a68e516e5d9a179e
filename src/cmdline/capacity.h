// The media the capacity switch can name (/SDVD), and the room a run plans on each.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace veltrix {

// A medium /S can name. Sectors is what the smallest of the media of that name holds, in sectors
// of 2048 bytes: its files and the records of its file systems.
struct TNamedCapacity {
  std::string_view Name;    // as the switch takes it (/SDVD9), letter case ignored
  std::string_view Medium;  // what it names, for the console: "a single-layer DVD-R or DVD+R"
  int64_t Sectors;
};

// Every medium /S can name, from the smallest.
std::span<const TNamedCapacity> NamedCapacities();
// The medium that text (a switch's value text) names, ignoring letter case; nullptr for any other
// text.
const TNamedCapacity* FindNamedCapacity(std::string_view text);

// Whether text (/S's value) asks for the free space of the destination's volume: FREE, letter case
// ignored.
bool IsFreeSpaceCapacity(std::string_view text);
// The allocation unit text (/C's value) gives in KiB: a power of two from 1 to 32768; 0 for any
// other text.
int64_t ClusterKiB(std::string_view text);

}  // namespace veltrix
