#include "cmdline/capacity.h"

#include <array>

#include "platform/case_fold.h"
#include "util/runstate.h"

namespace veltrix {

namespace {

// A single-layer DVD+R: the medium the default capacity is planned for.
constexpr int64_t kSingleLayerDvdSectors = 2295104;

constexpr int64_t PlannedBlocks(int64_t sectors) {
  return sectors * DEFAULT_CAPACITY_BLOCKS / kSingleLayerDvdSectors;
}

constexpr TNamedCapacity Named(std::string_view name, std::string_view medium, int64_t sectors) {
  return {name, medium, sectors, PlannedBlocks(sectors)};
}

// The sources of the sector counts are in the README's "Capacities by name".
constexpr std::array kNamedCapacities{
    // 80 minutes, less the 2-second pregap: the lead-out starts at 79:59:74.
    Named("CD", "an 80-minute CD-R", 359849),
    // DVD+R 2,295,104 sectors, DVD-R 2,298,496.
    Named("DVD", "a single-layer DVD-R or DVD+R", kSingleLayerDvdSectors),
    // DVD-R DL 4,171,712 sectors, DVD+R DL 4,173,824.
    Named("DVD9", "a dual-layer DVD-R or DVD+R", 4171712),
    Named("BD", "a single-layer BD-R (25 GB)", 12219392),
    Named("BD50", "a dual-layer BD-R (50 GB)", 24438784),
    Named("BD100", "a triple-layer BD-R XL (100 GB)", 48878592),
};

static_assert(PlannedBlocks(kSingleLayerDvdSectors) == DEFAULT_CAPACITY_BLOCKS,
              "/SDVD is the default capacity");

}  // namespace

std::span<const TNamedCapacity> NamedCapacities() {
  return kNamedCapacities;
}

const TNamedCapacity* FindNamedCapacity(std::string_view text) {
  for (const TNamedCapacity& named : kNamedCapacities) {
    if (SameIgnoringCase(text, named.Name)) return &named;
  }
  return nullptr;
}

}  // namespace veltrix
