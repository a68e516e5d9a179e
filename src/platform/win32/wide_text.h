// Text between the program's form (UTF-8) and the system's (UTF-16), exactly in both directions.
//
// File names on Windows are sequences of 16-bit units that need not be valid UTF-16: a lone
// surrogate is a legal name character. Such a unit is carried as the three-byte form UTF-8 would
// give it (as WTF-8 does), so that every name converts to text and back to the same name. No
// system header is needed here, so the conversion is tested on every platform.
#pragma once

#include <string>
#include <string_view>

namespace veltrix::win32 {

// utf16 appended to out in UTF-8, a lone surrogate in its three-byte form.
void AppendUtf8(std::string& out, std::u16string_view utf16);
std::string ToUtf8(std::u16string_view utf16);

// The UTF-16 units of text; a byte that begins no well-formed sequence stands for itself as the
// unit of the same value (Latin-1), so that nothing is dropped.
std::u16string ToUtf16(std::string_view text);

}  // namespace veltrix::win32
