#include "platform/win32/link_target.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/win32/system_text.h"

namespace veltrix::win32 {

namespace {

// A "\\?\" path as the user reads paths: C:\DIR, \\SERVER\SHARE\DIR.
std::wstring WithoutLongPrefix(std::wstring path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\" + path.substr(7);
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\??\\")) return path.substr(4);
  return path;
}

// The full path of the open file, or empty where the system cannot tell it.
std::wstring FinalPath(HANDLE file) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        file, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return WithoutLongPrefix(std::move(path));
    }
    path.resize(length);  // the room it needs, its terminating null included
  }
}

uint16_t U16At(const std::vector<char>& data, size_t at) {
  uint16_t value = 0;
  if (at + sizeof value <= data.size()) std::memcpy(&value, data.data() + at, sizeof value);
  return value;
}

// The name at offset and length (in bytes) of the path buffer at base, or empty where it lies
// outside what was read.
std::wstring NameAt(const std::vector<char>& data, size_t base, size_t offset, size_t length) {
  if (base + offset + length > data.size() || length % 2 != 0) return {};
  std::wstring name(length / 2, L'\0');
  std::memcpy(name.data(), data.data() + base + offset, length);
  return name;
}

// The link's own text, as its reparse data holds it: the name it is printed by, or the name it
// stands for where it has none. Empty where the system tells neither.
std::wstring ReparseText(const std::wstring& path) {
  HANDLE link = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (link == INVALID_HANDLE_VALUE) return {};
  std::vector<char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  const bool read = DeviceIoControl(link, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                                    static_cast<DWORD>(data.size()), &got, nullptr) != 0;
  CloseHandle(link);
  if (!read) return {};
  data.resize(got);
  // The tag and the data's length and a reserved word; then the offsets and lengths of the name
  // it stands for and of the name it is printed by; a symbolic link's flags; the names.
  DWORD tag = 0;
  if (data.size() < 16) return {};
  std::memcpy(&tag, data.data(), sizeof tag);
  size_t base;
  if (tag == IO_REPARSE_TAG_SYMLINK) {
    base = 20;
  } else if (tag == IO_REPARSE_TAG_MOUNT_POINT) {
    base = 16;
  } else {
    return {};
  }
  std::wstring printed = NameAt(data, base, U16At(data, 12), U16At(data, 14));
  if (!printed.empty()) return printed;
  return WithoutLongPrefix(NameAt(data, base, U16At(data, 8), U16At(data, 10)));
}

}  // namespace

TLinkTarget ReadLinkTarget(const std::wstring& path, bool wantText) {
  TLinkTarget target;
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    target.Error = GetLastError();
  } else {
    target.Reached = GetFileInformationByHandle(file, &target.Info) != 0;
    if (!target.Reached) target.Error = GetLastError();
    target.Directory = (target.Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (target.Reached && wantText) target.Text = FromWide(FinalPath(file));
    CloseHandle(file);
  }
  if (!target.Reached && wantText) target.Text = FromWide(ReparseText(path));
  return target;
}

}  // namespace veltrix::win32
