#include "util/digest.h"

#include <array>
#include <new>

#include "util/digest_kernel.h"

namespace veltrix {

namespace {

// The widest instruction set the processor has, chosen once. AVX2 reads a disc's bytes some two
// and a half times as fast as SSE2 (bench/RESULTS.md, "The digest").
const digest_kernel::TKernel& Kernel() {
  static const digest_kernel::TKernel* kernel = [] {
    const digest_kernel::TKernel* avx2 = digest_kernel::Avx2();
#if defined(__x86_64__) || defined(_M_X64)
    if (avx2 != nullptr && __builtin_cpu_supports("avx2")) return avx2;
#endif
    return &digest_kernel::Sse2();
  }();
  return *kernel;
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
  TDigest digest;
  Kernel().OneShot(text.data(), text.size(), digest.High, digest.Low);
  return digest;
}

TDigestStream::TDigestStream() : kernel_(&Kernel()), state_(kernel_->NewState()) {
  if (state_ == nullptr) throw std::bad_alloc();
  Reset();
}

TDigestStream::~TDigestStream() {
  kernel_->FreeState(state_);
}

void TDigestStream::Reset() {
  kernel_->Reset(state_);
}

void TDigestStream::Add(const char* data, size_t size) {
  kernel_->Update(state_, data, size);
}

TDigest TDigestStream::Value() const {
  TDigest digest;
  kernel_->Value(state_, digest.High, digest.Low);
  return digest;
}

}  // namespace veltrix
