#include "platform/win32/long_path.h"

#include <windows.h>

#include "platform/win32/system_text.h"

namespace veltrix::win32 {

namespace {

// Whether path, from its offset `from` on, holds only components the system would take as they
// stand: no '/', no "." or ".." and no empty component inside it.
bool HasPlainComponents(std::wstring_view path, size_t from) {
  if (path.find(L'/') != std::wstring_view::npos) return false;
  size_t start = from;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    std::wstring_view part = path.substr(start, end - start);
    if (part == L"." || part == L"..") return false;
    if (part.empty() && end != path.size()) return false;
    start = end + 1;
  }
  return true;
}

bool IsDriveRooted(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

bool IsUnc(std::wstring_view path) {
  return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' &&
         path[2] != L'.';
}

std::wstring Prefixed(std::wstring_view full) {
  if (IsDriveRooted(full)) return L"\\\\?\\" + std::wstring(full);
  if (IsUnc(full)) return L"\\\\?\\UNC\\" + std::wstring(full.substr(2));
  return std::wstring(full);  // a device path, or one already in this form
}

}  // namespace

std::wstring LongPath(std::string_view path) {
  std::wstring wide = Wide(path);
  if (wide.empty()) return wide;
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  if (IsDriveRooted(wide) && HasPlainComponents(wide, 3)) return Prefixed(wide);
  if (IsUnc(wide) && HasPlainComponents(wide, 2)) return Prefixed(wide);
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return wide;
  full.resize(n);
  return Prefixed(full);
}

}  // namespace veltrix::win32
