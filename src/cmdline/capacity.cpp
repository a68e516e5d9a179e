#include "cmdline/capacity.h"

#include <array>

#include "platform/case_fold.h"

namespace veltrix {

namespace {

// The sources of the sector counts are in the README's "Capacities by name".
constexpr std::array kNamedCapacities{
    // 80 minutes, less the 2-second pregap: the lead-out starts at 79:59:74.
    TNamedCapacity{"CD", "an 80-minute CD-R", 359849},
    // DVD+R 2,295,104 sectors, DVD-R 2,298,496.
    TNamedCapacity{"DVD", "a single-layer DVD-R or DVD+R", 2295104},
    // DVD-R DL 4,171,712 sectors, DVD+R DL 4,173,824.
    TNamedCapacity{"DVD9", "a dual-layer DVD-R or DVD+R", 4171712},
    TNamedCapacity{"BD", "a single-layer BD-R (25 GB)", 12219392},
    TNamedCapacity{"BD50", "a dual-layer BD-R (50 GB)", 24438784},
    TNamedCapacity{"BD100", "a triple-layer BD-R XL (100 GB)", 48878592},
};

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

bool IsFreeSpaceCapacity(std::string_view text) {
  return SameIgnoringCase(text, "FREE");
}

int64_t ClusterKiB(std::string_view text) {
  if (text.empty() || text.size() > 5) return 0;
  int64_t kib = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    kib = kib * 10 + (c - '0');
  }
  const bool powerOfTwo = kib >= 1 && kib <= 32768 && (kib & (kib - 1)) == 0;
  return powerOfTwo ? kib : 0;
}

}  // namespace veltrix
