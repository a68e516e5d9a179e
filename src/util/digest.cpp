#include "util/digest.h"

#include <array>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace veltrix {

namespace {

TDigest FromHash(XXH128_hash_t hash) {
  return {hash.high64, hash.low64};
}

// Each byte's value as a lower-case hexadecimal digit, 16 for any other byte: a catalog holds a
// digest on each of up to millions of lines.
constexpr auto kHexValues = [] {
  std::array<uint8_t, 256> values{};
  values.fill(16);
  for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 6; ++i) values['a' + i] = static_cast<uint8_t>(10 + i);
  return values;
}();

}  // namespace

std::string TDigest::Hex() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    text[static_cast<size_t>(15 - i)] = kDigits[(High >> (4 * i)) & 15];
    text[static_cast<size_t>(31 - i)] = kDigits[(Low >> (4 * i)) & 15];
  }
  return text;
}

bool TDigest::FromHex(std::string_view text, TDigest& digest) {
  if (text.size() != 32) return false;
  unsigned bad = 0;
  auto half = [&](const char* digits) {
    uint64_t value = 0;
    for (int i = 0; i < 16; ++i) {
      const uint8_t v = kHexValues[static_cast<uint8_t>(digits[i])];
      bad |= v;
      value = (value << 4) | (v & 15u);
    }
    return value;
  };
  const uint64_t high = half(text.data());
  const uint64_t low = half(text.data() + 16);
  if ((bad & 16u) != 0) return false;
  digest = {high, low};
  return true;
}

TDigest DigestOf(std::string_view text) {
  return FromHash(XXH3_128bits(text.data(), text.size()));
}

struct TDigestStream::TState {
  XXH3_state_t State;
};

TDigestStream::TDigestStream() : state_(std::make_unique<TState>()) {
  Reset();
}

TDigestStream::~TDigestStream() = default;

void TDigestStream::Reset() {
  XXH3_128bits_reset(&state_->State);
}

void TDigestStream::Add(const char* data, size_t size) {
  XXH3_128bits_update(&state_->State, data, size);
}

TDigest TDigestStream::Value() const {
  return FromHash(XXH3_128bits_digest(&state_->State));
}

}  // namespace veltrix
