// The digest of a file's content: XXH3's 128 bits, the same on every build, written as 32
// hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace veltrix {

namespace digest_kernel {
struct TKernel;
}

struct TDigest {
  uint64_t High = 0;
  uint64_t Low = 0;

  bool operator==(const TDigest&) const = default;
  // 32 lower-case hexadecimal digits, the high half first.
  std::string Hex() const;
  // The digest Hex wrote; false for any other text.
  static bool FromHex(std::string_view text, TDigest& digest);
};

// The digest of text, at once.
TDigest DigestOf(std::string_view text);

// The digest of bytes handed over piece by piece: the same as DigestOf their whole.
class TDigestStream {
 public:
  TDigestStream();
  ~TDigestStream();
  TDigestStream(const TDigestStream&) = delete;
  TDigestStream& operator=(const TDigestStream&) = delete;

  // Begins a new digest.
  void Reset();
  void Add(const char* data, size_t size);
  TDigest Value() const;

 private:
  const digest_kernel::TKernel* kernel_;
  void* state_;  // the kernel's own
};

}  // namespace veltrix
