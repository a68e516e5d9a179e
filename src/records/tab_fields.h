// The syntax the program's own record files share (the catalog, a medium's record): lines of
// fields separated by a tab, each text field holding '%', tab, CR and LF as %25, %09, %0D and %0A.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrix {

void AppendEscaped(std::string& out, std::string_view text);
// The bytes AppendEscaped appends for text.
size_t EscapedSize(std::string_view text);
void AppendUnescaped(std::string& out, std::string_view text);
std::string Unescape(std::string_view text);

// The fields of a line, split at its tabs, into fields[0 .. found); false when there are fewer
// than count of them, or more than most.
bool SplitFields(std::string_view line, std::string_view* fields, size_t count, size_t most,
                 size_t& found);

// A decimal number that is the whole of text.
template <typename T>
bool ParseNumber(std::string_view text, T& value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace veltrix
