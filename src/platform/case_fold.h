// Letter case as Windows' file systems ignore it: each UTF-16 unit of a name upper-cased on its
// own by the simple mapping, so that ß stays ß, é and É are one letter, and ｆ and Ｆ are one, but
// ｆ and f are two. Both builds fold with this one table, so that they agree on which names are
// the same.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

// The upper case of one code point of the Basic Multilingual Plane; any other, and a code point
// without one, as it is.
char32_t UpperCaseUnit(char32_t c);

// UTF-8 text folded: every character upper-cased by UpperCaseUnit, appended to out. A byte that
// begins no UTF-8 sequence is kept as it is.
void AppendCaseFolded(std::string& out, std::string_view text);
std::string CaseFolded(std::string_view text);

// A hash of CaseFolded(text), made without a string for ASCII text.
uint64_t CaseFoldedHash(std::string_view text);

// Whether a and b are one name, or one path, to a file system that ignores case that way.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace veltrix
