#include "platform/win32/check_open.h"

#include <windows.h>

#include "platform/win32/long_path.h"
#include "platform/win32/system_text.h"
#include "platform/win32/win32_enumeration.h"
#include "platform/win32/win32_file.h"

namespace veltrix::win32 {

namespace {

TOpenedForCheck Outcome(TCheckOpen outcome, DWORD error = 0) {
  TOpenedForCheck opened;
  opened.Outcome = outcome;
  if (error != 0) opened.Reason = ErrorText(error);
  return opened;
}

bool IsNotFound(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

TOpenedForCheck NotOpened(DWORD error) {
  return Outcome(IsNotFound(error) ? TCheckOpen::kMissing : TCheckOpen::kFailed, error);
}

// path opened for reading; with reparsePoints a reparse point is opened itself, not followed.
TOpenedForCheck OpenChecked(const std::string& path, bool reparsePoints) {
  std::wstring wide = LongPath(path);
  if (wide.empty()) return Outcome(TCheckOpen::kMissing, ERROR_PATH_NOT_FOUND);
  DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN | (reparsePoints ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A link to a directory opens no more than a directory does: its attributes tell.
    DWORD attr = GetFileAttributesW(wide.c_str());
    if (reparsePoints && attr != INVALID_FILE_ATTRIBUTES &&
        (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return Outcome(TCheckOpen::kLink);
    }
    return NotOpened(error);
  }
  auto file = std::make_unique<Win32File>(handle, true);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return NotOpened(GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && reparsePoints) {
    return Outcome(TCheckOpen::kLink);
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) return Outcome(TCheckOpen::kNotRegular);
  TOpenedForCheck opened = Outcome(TCheckOpen::kOpened);
  opened.File = std::move(file);
  opened.Identity = {info.dwVolumeSerialNumber,
                     (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
  opened.Size = static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  opened.WriteTime = WriteTimeOf(info.ftLastWriteTime);
  opened.Time = PackedLocalTime(info.ftLastWriteTime);
  return opened;
}

}  // namespace

TOpenedForCheck OpenSourceForCheck(const std::string& path) {
  return OpenChecked(path, false);
}

TOpenedForCheck CopyOpener::Open(const std::string& root, const std::string& relative) {
  std::string path = root;
  if (path.empty() || path.back() != '\\') path += '\\';
  const size_t rootLength = path.size();
  path += relative;
  const size_t split = path.rfind('\\');
  // Each directory below the root, from the nearest one already seen to be one.
  std::string_view dir = std::string_view(path).substr(0, split);
  if (split > rootLength && !checkedDirs_.contains(std::string(dir))) {
    size_t from = rootLength;
    for (size_t at = split; at > rootLength; at = path.rfind('\\', at - 1)) {
      if (checkedDirs_.contains(path.substr(0, at))) {
        from = at + 1;
        break;
      }
    }
    for (size_t end = path.find('\\', from); end != std::string::npos && end <= split;
         end = path.find('\\', end + 1)) {
      std::wstring wide = LongPath(path.substr(0, end));
      DWORD attr = GetFileAttributesW(wide.c_str());
      if (attr == INVALID_FILE_ATTRIBUTES) return NotOpened(GetLastError());
      if ((attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Outcome(TCheckOpen::kLink);
      if ((attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Outcome(TCheckOpen::kMissing, ERROR_PATH_NOT_FOUND);
      }
      checkedDirs_.insert(path.substr(0, end));
    }
  }
  return OpenChecked(path, true);
}

std::string CheckOpeners::LastErrorText() {
  return ErrorText(GetLastError());
}

}  // namespace veltrix::win32
