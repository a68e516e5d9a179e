#include "util/digest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace veltrix {

namespace {

TDigest FromHash(XXH128_hash_t hash) {
  return {hash.high64, hash.low64};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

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
  uint64_t halves[2] = {0, 0};
  for (size_t i = 0; i < 32; ++i) {
    const int v = HexValue(text[i]);
    if (v < 0) return false;
    halves[i / 16] = (halves[i / 16] << 4) | static_cast<uint64_t>(v);
  }
  digest = {halves[0], halves[1]};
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
