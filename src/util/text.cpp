#include "util/text.h"

#include <charconv>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace veltrix {

std::string AddBackslash(const std::string& s) {
  if (s.size() == 2 && s[1] == ':') return s + '\\';
  if (s.size() <= 2 || s.back() == '\\') return s;
  return s + '\\';
}

std::string PadRight(const std::string& s, char ch, size_t len) {
  size_t chars = CharCount(s);
  if (chars >= len) return s;
  return s + std::string(len - chars, ch);
}

namespace {

bool IsDelim(char c, std::string_view delims) {
  return delims.find(c) != std::string_view::npos;
}

}  // namespace

int WordCount(std::string_view s, std::string_view delims) {
  int count = 0;
  bool inWord = false;
  for (char c : s) {
    bool delim = IsDelim(c, delims);
    if (!delim && !inWord) ++count;
    inWord = !delim;
  }
  return count;
}

bool WordPosition(int n, std::string_view s, std::string_view delims, size_t& pos) {
  int count = 0;
  bool inWord = false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool delim = IsDelim(s[i], delims);
    if (!delim && !inWord && ++count == n) {
      pos = i + 1;
      return true;
    }
    inWord = !delim;
  }
  return false;
}

std::string Commaize(int32_t v) {
  return Commaize(static_cast<int64_t>(v));
}

std::string Commaize(int64_t v) {
  std::string text;
  AppendCommaized(text, v);
  return text;
}

void AppendCommaized(std::string& line, int64_t v) {
  // The digits as the standard library writes them, then a comma before each group of three from
  // the right; the longest text is "-9,223,372,036,854,775,808".
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  const char* p = digits;
  if (*p == '-') line += *p++;
  size_t count = static_cast<size_t>(end - p);
  size_t group = count % 3 == 0 ? 3 : count % 3;
  line.append(p, group);
  for (p += group; p < end; p += 3) {
    line += ',';
    line.append(p, 3);
  }
}

void AppendRightAligned(std::string& line, std::string_view text, size_t width) {
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += text;
}

void AppendRightAligned(std::string& line, int64_t v, size_t width) {
  char text[24];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;  // 24 places hold any int64_t
  AppendRightAligned(line, std::string_view(text, static_cast<size_t>(end - text)), width);
}

std::string_view DirectoryPart(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && path[end - 1] != '\\' && path[end - 1] != ':') --end;
  return path.substr(0, end);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    c = UpperAz(c);
  }
  return out;
}

std::string TrimControls(std::string_view s) {
  auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && isControl(s[begin])) ++begin;
  while (end > begin && isControl(s[end - 1])) --end;
  return std::string(s.substr(begin, end - begin));
}

namespace {

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (char c : text) {
    if (IsContinuation(c)) continue;
    // A four-byte sequence is a character beyond the 16-bit range: a surrogate pair.
    units += (static_cast<unsigned char>(c) & 0xF8) == 0xF0 ? 2 : 1;
  }
  return units;
}

size_t SourcePrefixLength(std::string_view dir) {
  return dir.starts_with("\\\\") ? 2 : CharPrefix(dir, 3).size();
}

std::u16string Utf16Units(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t length;
    char32_t c = DecodeUtf8At(text, i, length);
    if (c == kNotUtf8) {
      units += u'\xFFFD';
    } else if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
    i += length;
  }
  return units;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  auto unitAt = [&](size_t i) {
    auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
    auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::string out;
  out.reserve(bytes.size());
  constexpr char32_t kReplacement = 0xFFFD;
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unitAt(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? kReplacement : c);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::string_view CharPrefix(std::string_view text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(text[i]) && chars++ == n) return text.substr(0, i);
  }
  return text;
}

size_t CharCount(std::string_view text) {
  size_t chars = 0;
  for (char c : text) chars += IsContinuation(c) ? 0 : 1;
  return chars;
}

bool HoldsKeepingRootCase(std::string_view path, size_t rootSize, std::string_view text) {
  if (path.find(text) != std::string_view::npos) return true;
  for (size_t s = 0; s < rootSize && s + text.size() <= path.size(); ++s) {
    size_t k = 0;
    while (k < text.size() && path[s + k] == (s + k < rootSize ? UpperAz(text[k]) : text[k])) ++k;
    if (k == text.size()) return true;
  }
  return false;
}

}  // namespace veltrix
