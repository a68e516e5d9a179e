// The program's text (UTF-8) in the forms the Win32 API and the system's code pages take.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace veltrix::win32 {

std::wstring Wide(std::string_view text);
std::string FromWide(std::wstring_view wide);

// wide in the code page cp, appended to out. Where a character has no form of its own there the
// code page's default character stands for it, never a look-alike, and false is returned.
bool AppendInCodePage(std::string& out, std::wstring_view wide, UINT cp);

// text of the code page cp as the program's text.
std::string FromCodePage(std::string_view text, UINT cp);

// The system's words for an error code, without a closing full stop or line end; empty for 0.
std::string ErrorText(DWORD error);

}  // namespace veltrix::win32
