#include "cmdline/cmdline.h"

#include "platform/ascii.h"

namespace veltrix {

namespace {

constexpr std::string_view kSwitchChars = "-/";
constexpr size_t kMaxValueLength = 255;

bool IsSwitch(const std::string& param) {
  return !param.empty() && kSwitchChars.find(param[0]) != std::string_view::npos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool StrToInt32(std::string_view text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == text.size()) return false;  // no digits
  if (hex) {
    uint32_t bits = 0;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0 || bits > 0x0FFFFFFFu) return false;
      bits = (bits << 4) | static_cast<uint32_t>(d);
    }
    uint32_t result = negative ? 0u - bits : bits;
    value = static_cast<int32_t>(result);
    return true;
  }
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  int64_t result = negative ? -magnitude : magnitude;
  if (result > 2147483647LL) return false;
  value = static_cast<int32_t>(result);
  return true;
}

int32_t FindSwitch(const std::vector<std::string>& params, char letter) {
  char folded = UpperAz(letter);
  for (size_t n = 1; n < params.size(); ++n) {
    const std::string& p = params[n];
    if (IsSwitch(p) && p.size() >= 2 && UpperAz(p[1]) == folded) return static_cast<int32_t>(n);
  }
  return 0;
}

bool IsSwitchSet(const std::vector<std::string>& params, char letter) {
  return FindSwitch(params, letter) != 0;
}

std::string GetSwitchValueText(const std::vector<std::string>& params, char letter) {
  int32_t n = FindSwitch(params, letter);
  if (n == 0) return {};
  return params[static_cast<size_t>(n)].substr(2, kMaxValueLength);
}

int32_t GetSwitchValue(const std::vector<std::string>& params, char letter) {
  if (!IsSwitchSet(params, letter)) return 0;
  std::string text = GetSwitchValueText(params, letter);
  int32_t value = 0;
  if (text.empty() || !StrToInt32(text, value)) return 0;
  return value;
}

std::string GetSwitchText(const std::vector<std::string>& params, char letter) {
  int32_t n = FindSwitch(params, letter);
  return n == 0 ? std::string() : params[static_cast<size_t>(n)];
}

bool SwitchValueIsNumber(const std::vector<std::string>& params, char letter) {
  int32_t value = 0;
  return IsSwitchSet(params, letter) && StrToInt32(GetSwitchValueText(params, letter), value);
}

std::string GetParam(const std::vector<std::string>& params, int32_t n) {
  int32_t count = 0;
  for (size_t i = 1; i < params.size(); ++i) {
    if (!IsSwitch(params[i]) && ++count == n) return params[i];
  }
  return {};
}

int32_t NonSwitchCount(const std::vector<std::string>& params) {
  int32_t count = 0;
  for (size_t i = 1; i < params.size(); ++i) {
    if (!IsSwitch(params[i])) ++count;
  }
  return count;
}

}  // namespace veltrix
