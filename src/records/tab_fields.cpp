/*
 * Escapes, unescapes and splits the tab-separated fields of the record files. AppendEscaped writes
 * each of '%', tab, CR and LF as three bytes, and EscapedSize predicts the resulting length
 * without writing. AppendUnescaped turns any '%' followed by two hex digits back into one byte,
 * and keeps a '%' that has no such digits. SplitFields cuts a line at every tab, refusing too few
 * or too many fields.
 */
#include "records/tab_fields.h"

#include <array>

namespace veltrix {

namespace {

// The bytes a text field holds escaped.
constexpr auto kEscaped = [] {
  // Indexed by the byte as unsigned char, so bytes above 127 are looked up in range.
  std::array<bool, 256> escaped{};
  escaped['%'] = escaped['\t'] = escaped['\r'] = escaped['\n'] = true;
  return escaped;
}();

}  // namespace

void AppendEscaped(std::string& out, std::string_view text) {
  // The bytes between those escaped go in spans: a path seldom holds any.
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kEscaped[static_cast<unsigned char>(c)]) continue;
    // The unescaped span before this byte goes in as one piece.
    out.append(text, from, i - from);
    out += c == '%' ? "%25" : c == '\t' ? "%09" : c == '\r' ? "%0D" : "%0A";
    from = i + 1;
  }
  out.append(text, from);
}

size_t EscapedSize(std::string_view text) {
  size_t size = text.size();
  // Each escaped byte becomes three, so it adds two; for example, "a%b" takes 5.
  for (char c : text) size += c == '%' || c == '\t' || c == '\r' || c == '\n' ? 2 : 0;
  return size;
}

void AppendUnescaped(std::string& out, std::string_view text) {
  for (size_t at = 0;;) {
    const size_t percent = text.find('%', at);
    out.append(text.substr(at, percent - at));
    if (percent == std::string_view::npos) return;
    unsigned value = 0;
    const char* digits = text.data() + percent + 1;
    // Two bytes must follow the '%'. "a%41b" gives "aAb", while a '%' near the end, as in "x%4",
    // is kept as it stands.
    if (percent + 2 < text.size() &&
        std::from_chars(digits, digits + 2, value, 16).ptr == digits + 2) {
      out += static_cast<char>(value);
      at = percent + 3;
    } else {
      out += '%';
      at = percent + 1;
    }
  }
}

std::string Unescape(std::string_view text) {
  std::string out;
  AppendUnescaped(out, text);
  return out;
}

bool SplitFields(std::string_view line, std::string_view* fields, size_t count, size_t most,
                 size_t& found) {
  found = 0;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // Checked before storing, so fields is never written past most. "a\tb\tc" with most 2 fails,
    // and a line without a tab gives one field.
    if (found == most) return false;
    fields[found++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return found >= count;
}

}  // namespace veltrix
