#include "platform/win32/win32_enumeration.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/dos_datetime.h"
#include "platform/win32/link_target.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_text.h"

namespace veltrix::win32 {

namespace {

constexpr DWORD kNameSurrogateBit = 0x20000000;

// A link, which names another place: a symbolic link or a junction. Wine shows a link with the
// tag 0; every other reparse point (a cloud file's placeholder, say) holds its own data.
bool IsLink(const WIN32_FIND_DATAW& data) {
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return data.dwReserved0 == 0 || (data.dwReserved0 & kNameSurrogateBit) != 0;
}

// A name as the program's paths can hold it. No Windows name holds a separator, but Wine passes a
// Linux name's backslash on as it is (back\slash beside the directory back): that name would
// stand for another file in every path built from it. It reads as '?', a character no Windows
// name has either, so that it is the name of no other file and is reported as one the script
// cannot copy, as the Linux build reads it.
std::string ListedName(std::wstring_view wide) {
  std::string name = FromWide(wide);
  std::replace(name.begin(), name.end(), '\\', '?');
  std::replace(name.begin(), name.end(), '/', '?');
  return name;
}

class EmptyEnumeration : public DirEnumeration {
 public:
  bool Next(TSearchRec&) override { return false; }
};

class Win32Enumeration : public DirEnumeration {
 public:
  Win32Enumeration(HANDLE handle, const WIN32_FIND_DATAW& first, std::wstring dir)
      : handle_(handle), data_(first), dir_(std::move(dir)), pending_(true) {}
  ~Win32Enumeration() override { FindClose(handle_); }

  bool Next(TSearchRec& rec) override {
    for (;;) {
      if (!pending_ && !FindNextFileW(handle_, &data_)) {
        DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES) failure_ = error;
        return false;
      }
      pending_ = false;
      if (Take(rec)) return true;
    }
  }

  std::string FailureText() override { return ErrorText(failure_); }

  void ShowLinksNotFollowed() override { showLinks_ = true; }

 private:
  // Fills rec from the entry in hand; false when the entry is not listed.
  bool Take(TSearchRec& rec) {
    DWORD attr = data_.dwFileAttributes;
    FILETIME written = data_.ftLastWriteTime;
    uint64_t size = (uint64_t{data_.nFileSizeHigh} << 32) | data_.nFileSizeLow;
    rec.Link = TLinkNotFollowed::kNone;
    if (IsLink(data_)) {
      // A link to a directory is never entered: no need to reach it unless it is to be named.
      if ((attr & FILE_ATTRIBUTE_DIRECTORY) != 0 && !showLinks_) return false;
      // What a copy reads is the target: its size and time. A link whose target is gone, or is
      // a directory, copies nothing.
      TLinkTarget target = ReadLinkTarget(dir_ + data_.cFileName, showLinks_);
      if (!target.Reached || target.Directory || (attr & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (!showLinks_) return false;
        rec.Link = target.Reached ? TLinkNotFollowed::kToDirectory : TLinkNotFollowed::kDangling;
        rec.LinkTarget = std::move(target.Text);
        rec.LinkFailure = target.Reached ? std::string() : ErrorText(target.Error);
        attr = 0;
        written = {};
        size = 0;
      } else {
        attr &= ~DWORD{FILE_ATTRIBUTE_REPARSE_POINT};
        written = target.Info.ftLastWriteTime;
        size = (uint64_t{target.Info.nFileSizeHigh} << 32) | target.Info.nFileSizeLow;
      }
    }
    rec.Name = ListedName(data_.cFileName);
    rec.Attr = attr;
    rec.Time = rec.Link == TLinkNotFollowed::kNone ? PackedLocalTime(written) : 0;
    rec.WriteTime = rec.Link == TLinkNotFollowed::kNone ? WriteTimeOf(written) : 0;
    rec.SizeHigh = static_cast<uint32_t>(size >> 32);
    rec.SizeLow = static_cast<uint32_t>(size);
    return true;
  }

  HANDLE handle_;
  WIN32_FIND_DATAW data_;
  DWORD failure_ = 0;  // what ended the listing early
  std::wstring dir_;   // the listed directory, with its separator
  bool pending_;
  bool showLinks_ = false;  // ShowLinksNotFollowed
};

}  // namespace

int32_t PackedLocalTime(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) {
    return PackDosDateTime({1980, 1, 1, 0, 0, 0});
  }
  return PackDosDateTime({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
}

std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) {
  std::wstring path = LongPath(pattern);
  if (path.empty()) return nullptr;
  WIN32_FIND_DATAW data;
  HANDLE handle = FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (handle == INVALID_HANDLE_VALUE) {
    // Nothing matches: a listing that is empty, not one that failed.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::make_unique<EmptyEnumeration>();
    return nullptr;
  }
  size_t slash = path.find_last_of(L'\\');
  std::wstring dir = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  return std::make_unique<Win32Enumeration>(handle, data, std::move(dir));
}

bool ListEveryEntry(const std::string& dir, std::vector<TNameEntry>& entries) {
  entries.clear();
  std::string pattern = dir;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  std::wstring path = LongPath(pattern + "*");
  if (path.empty()) return false;
  WIN32_FIND_DATAW data;
  // The standard information holds the short name, which the command interpreter's wildcards
  // match as well as the long one.
  HANDLE handle = FindFirstFileExW(path.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  for (bool more = true; more; more = FindNextFileW(handle, &data) != 0) {
    std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD attr = data.dwFileAttributes;
    const bool directory = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    TEntryKind kind = directory ? TEntryKind::kDirectory : TEntryKind::kFile;
    if (IsLink(data)) kind = directory ? TEntryKind::kLinkToDirectory : TEntryKind::kLinkToFile;
    const bool hidden = (attr & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    entries.push_back({ListedName(name), kind, hidden, FromWide(data.cAlternateFileName)});
  }
  const DWORD failure = GetLastError();
  FindClose(handle);
  SetLastError(failure);
  return failure == ERROR_NO_MORE_FILES;
}

int64_t WriteTimeOf(const FILETIME& utc) {
  // FILETIME counts 100 ns from 1601; 1970 is 11644473600 s later.
  const uint64_t ticks = (uint64_t{utc.dwHighDateTime} << 32) | utc.dwLowDateTime;
  return static_cast<int64_t>(ticks) - 116444736000000000LL;
}

}  // namespace veltrix::win32
