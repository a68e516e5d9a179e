// Text helpers shared by every phase.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrix {

// s with a trailing backslash, except for the empty string and short texts that are no drive.
std::string AddBackslash(const std::string& s);
// s filled with ch up to len characters (of its UTF-8); never cut.
std::string PadRight(const std::string& s, char ch, size_t len);
// Number of maximal runs of characters not in delims.
int WordCount(std::string_view s, std::string_view delims);
// 1-based position of the first character of the n-th word; false when there is none.
bool WordPosition(int n, std::string_view s, std::string_view delims, size_t& pos);
// Decimal text with "," between groups of three digits.
std::string Commaize(int32_t v);
std::string Commaize(int64_t v);
// The same text appended to a line being built, which spares a string for every piece.
void AppendCommaized(std::string& line, int64_t v);
// text with blanks in front up to width characters, appended; a longer text is kept whole.
void AppendRightAligned(std::string& line, std::string_view text, size_t width);
// v in plain decimal, right-aligned.
void AppendRightAligned(std::string& line, int64_t v, size_t width);
// How much of a source directory's full path its destination leaves out: the drive (C:\, three
// characters, whatever their bytes), or the double separator of a UNC path (\\), whose server and
// share stay.
size_t SourcePrefixLength(std::string_view dir);
// The path up to and including its last backslash or colon.
std::string_view DirectoryPart(std::string_view path);
// The length of UTF-8 text in UTF-16 units, the measure of the system's path limits; a byte that
// begins no sequence counts as one.
size_t Utf16Length(std::string_view text);
// The first n characters of UTF-8 text, or all of it; a character is never cut.
std::string_view CharPrefix(std::string_view text, size_t n);
// The number of characters of UTF-8 text.
size_t CharCount(std::string_view text);
// UTF-8 text as UTF-16 units; a byte that begins no well-formed sequence becomes U+FFFD.
std::u16string Utf16Units(std::string_view text);
// UTF-16 text (little-endian, or big-endian with bigEndian) as UTF-8; a lone surrogate, and an odd
// last byte, become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);
// s with the letters a to z upper-cased and every other character kept.
std::string UpperCase(std::string_view s);
// s without the characters of code 0 to 32 at either end.
std::string TrimControls(std::string_view s);

// Whether path, whose first rootSize characters are its medium's source root (upper-cased a to z,
// as the run spelled it), holds text: the characters of text that fall in the root compared
// upper-cased, the rest exactly, so that a path typed in full as it is on the disk finds its file
// (/W, /R).
bool HoldsKeepingRootCase(std::string_view path, size_t rootSize, std::string_view text);

}  // namespace veltrix
