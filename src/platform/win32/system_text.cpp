#include "platform/win32/system_text.h"
#include "platform/utf8.h"

#include "platform/win32/wide_text.h"

namespace veltrix::win32 {

std::wstring Wide(std::string_view text) {
  std::u16string units = ToUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string FromWide(std::wstring_view wide) {
  return ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

bool AppendInCodePage(std::string& out, std::wstring_view wide, UINT cp) {
  if (wide.empty()) return true;
  if (cp == CP_UTF8) {
    // A system whose code pages are UTF-8 writes every name, but for a lone surrogate.
    std::string text = FromWide(wide);
    out += text;
    return IsWellFormedUtf8(text);
  }
  int size = static_cast<int>(wide.size());
  // No best fit: a look-alike (the 'l' for 'Ł', the 'f' for a fullwidth 'ｆ') would name another
  // file. The default character cannot be mistaken for a name's: '?' is in no Windows name.
  BOOL lossy = FALSE;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL* lossyOut = &lossy;
  int n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, lossyOut);
  if (n <= 0) {
    // A code page that takes neither (a stateful one): written as it converts, never counted exact.
    flags = 0;
    lossyOut = nullptr;
    lossy = TRUE;
    n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
  }
  size_t start = out.size();
  out.resize(start + static_cast<size_t>(n));
  WideCharToMultiByte(cp, flags, wide.data(), size, out.data() + start, n, nullptr, lossyOut);
  if (lossy) return false;
  // What is written must read back as the same characters, whatever the code page's table does.
  std::wstring back(wide.size(), L'\0');
  int m = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, out.data() + start, n, back.data(), size);
  return m == size && std::wstring_view(back) == wide;
}

std::string FromCodePage(std::string_view text, UINT cp) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = MultiByteToWideChar(cp, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(cp, 0, text.data(), size, wide.data(), n);
  return FromWide(wide);
}

std::string ErrorText(DWORD error) {
  if (error == 0) return {};
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      n > 0 ? FromWide(std::wstring_view(text, n)) : "error " + std::to_string(error);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == '.' || message.back() == ' ')) {
    message.pop_back();
  }
  return message;
}

}  // namespace veltrix::win32
