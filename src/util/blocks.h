// The units a medium's capacity is counted in: blocks of 2048 bytes, as a disc's sectors.
#pragma once

#include <cstdint>

namespace veltrix {

inline constexpr int64_t BLOCK_SIZE = 2048;
inline constexpr int64_t DEFAULT_CAPACITY_BLOCKS = 2285479;
inline constexpr int64_t BLOCKS_PER_MEGABYTE = 512;

}  // namespace veltrix
