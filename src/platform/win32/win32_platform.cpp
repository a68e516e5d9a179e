// The platform on Windows, through the wide-character (W) functions of the Win32 API.
//
// Within the program text is UTF-8, which holds every name a file system has and in which no byte
// of a character can be taken for a separator. It is converted here, at the edges: UTF-16 for the
// API, the ANSI code page for the run's text files, the console's code page for the console and
// the OEM code page for the script.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/case_fold.h"
#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "platform/win32/check_open.h"
#include "platform/win32/console_control.h"
#include "platform/win32/long_path.h"
#include "platform/win32/system_text.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_enumeration.h"
#include "platform/win32/win32_file.h"

namespace veltrix {

namespace {

using win32::FromWide;
using win32::LongPath;
using win32::Wide;
using win32::Win32File;

std::string LocaleText(LCTYPE type, const char* fallback) {
  wchar_t text[128];
  int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 128);
  return n > 1 ? FromWide(std::wstring_view(text, static_cast<size_t>(n - 1)))
               : std::string(fallback);
}

// A separator of one character; the setting's text where it is one, the fallback otherwise.
char LocaleChar(LCTYPE type, char fallback) {
  std::string text = LocaleText(type, "");
  return text.size() == 1 ? text[0] : fallback;
}

std::vector<std::string> ReadCommandLine() {
  std::vector<std::string> params = SplitCommandLine(FromWide(GetCommandLineW()));
  if (params.empty()) params.emplace_back("VeltrixDate.exe");
  return params;
}

class Win32Platform : public Platform {
 public:
  Win32Platform()
      : params_(ReadCommandLine()),
        stdout_(GetStdHandle(STD_OUTPUT_HANDLE), false),
        stderr_(GetStdHandle(STD_ERROR_HANDLE), false) {
    DWORD mode;
    bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    consoleCodePage_ = console && GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  }

  std::vector<std::string> CommandLineParams() override { return params_; }

  // Below the current drive's root (\data), or in the current directory (.\-data).
  std::string PathSpelling(const std::string& param) override {
    if (param[0] != '/') return ".\\" + param;
    std::string path = param;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    return path;
  }

  std::string ModuleName() override {
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n);
    size_t slash = path.find_last_of(L"\\/");
    return FromWide(slash == std::wstring::npos ? path : path.substr(slash + 1));
  }

  std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) override {
    return win32::OpenEnumeration(pattern);
  }

  bool ListEntries(const std::string& dir, std::vector<TNameEntry>& entries) override {
    return win32::ListEveryEntry(dir, entries);
  }

  bool NamesKeepLetterCase() override { return false; }

  bool DirectoryExists(const std::string& path) override {
    std::wstring wide = LongPath(path);
    if (wide.empty()) return false;
    DWORD attr = GetFileAttributesW(wide.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::string CanonicalPath(const std::string& path) override {
    std::wstring wide = LongPath(path);
    if (wide.empty()) return {};
    // A directory opens only with backup semantics; neither read nor write access is asked for.
    HANDLE handle =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring name(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= name.size()) {
      name.resize(n + 1);
      n = GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (n == 0 || n >= name.size()) return {};
    name.resize(n);
    // \\?\C:\data, or \\?\UNC\server\share\data: the program's form drops the prefix.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
      name = name.substr(4);
    }
    if (name.size() > 3 && name.back() == L'\\') name.pop_back();
    return FromWide(name);
  }

  std::string CurrentDirectory(char drive) override {
    std::wstring dir(MAX_PATH, L'\0');
    // A drive's own current directory is what its name alone stands for.
    const wchar_t driveName[] = {static_cast<wchar_t>(drive), L':', L'\0'};
    for (;;) {
      DWORD n = drive == 0 ? GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data())
                           : GetFullPathNameW(driveName, static_cast<DWORD>(dir.size()), dir.data(),
                                              nullptr);
      if (n == 0) return {};
      if (n < dir.size()) {
        dir.resize(n);
        return FromWide(dir);
      }
      dir.resize(n);
    }
  }

  bool VolumeRoom(const std::string& dir, TVolumeRoom& room) override {
    const std::wstring wide = Wide(dir);
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) return false;
    room.FreeBytes = static_cast<int64_t>(available.QuadPart);
    // The cluster and the type are the volume's, asked of its root: GetVolumeInformationW takes
    // nothing else.
    std::wstring root(MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
      return false;
    }
    root.resize(wcslen(root.c_str()));
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &clusters)) {
      return false;
    }
    room.ClusterBytes = int64_t{sectorsPerCluster} * bytesPerSector;
    // Wine answers with 4 KiB clusters of its own whatever the volume below it holds.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
      room.ClusterDoubt = "Wine tells a cluster of its own, not the volume's";
    }
    wchar_t type[MAX_PATH + 1] = {};
    DWORD serial = 0;
    DWORD flags = 0;
    room.Volume = CaseFolded(FromWide(root));
    if (GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, &flags, type,
                              MAX_PATH + 1)) {
      room.Volume.push_back(':');
      room.Volume.append(std::to_string(serial));
      room.ReadOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
      room.TypeName = FromWide(type);
      const std::wstring_view name(type);
      room.Fat = name == L"FAT" || name == L"FAT12" || name == L"FAT16" || name == L"FAT32"
                     ? TVolumeRoom::TFat::kFat
                     : TVolumeRoom::TFat::kNotFat;
      // The file systems whose own cluster Windows tells.
      if (room.ClusterDoubt.empty() && room.Fat != TVolumeRoom::TFat::kFat && name != L"NTFS" &&
          name != L"exFAT" && name != L"ReFS") {
        room.ClusterDoubt =
            "its file system, \"" + room.TypeName + "\", is none whose cluster Windows tells";
      }
    } else if (room.ClusterDoubt.empty()) {
      room.ClusterDoubt = "its file system cannot be asked";
    }
    return true;
  }

  std::string VolumeId(const std::string& dir) override {
    std::wstring root(MAX_PATH + 1, L'\0');
    if (!GetVolumePathNameW(Wide(dir).c_str(), root.data(), static_cast<DWORD>(root.size()))) {
      return {};
    }
    root.resize(wcslen(root.c_str()));
    DWORD serial = 0;
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) ||
        serial == 0) {
      return {};
    }
    // As vol and dir show it.
    char text[10];
    std::snprintf(text, sizeof(text), "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
                  static_cast<unsigned long>(serial & 0xFFFF));
    return text;
  }

  // The file system ignores case itself: a path names one directory at most.
  std::vector<std::string> DirectoriesNamedIgnoringCase(const std::string& path,
                                                        size_t limit) override {
    if (limit == 0 || !DirectoryExists(path)) return {};
    return {path};
  }

  // The file system's own answer, which also matches short (8.3) names, which the program cannot
  // see: a pattern is used only where both find the one entry.
  int CountPatternMatches(const std::string& pattern, bool directories) override {
    std::wstring wide = LongPath(pattern);
    if (wide.empty()) return 0;
    WIN32_FIND_DATAW data;
    HANDLE find =
        FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
      bool isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      std::wstring_view name = data.cFileName;
      if (isDirectory == directories && name != L"." && name != L"..") ++count;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return count;
  }

  bool RemoveFile(const std::string& path) override {
    std::wstring wide = LongPath(path);
    return !wide.empty() && DeleteFileW(wide.c_str()) != 0;
  }

  bool RenameFile(const std::string& from, const std::string& to) override {
    std::wstring wideFrom = LongPath(from);
    std::wstring wideTo = LongPath(to);
    return !wideFrom.empty() && !wideTo.empty() &&
           MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  }

  // A mutex named for the current directory, ignoring case as its file system does: the run's
  // files are opened so that others may only read them, but a second run would remove the first
  // one's scripts before it came to those.
  bool HoldRunDirectory() override {
    if (runDirectoryMutex_ != nullptr) return true;
    std::wstring name = L"VeltrixDate-" + Wide(FoldedHashText(CurrentDirectory(0)));
    for (const wchar_t* ns : {L"Global\\", L"Local\\"}) {
      HANDLE mutex = CreateMutexW(nullptr, FALSE, (ns + name).c_str());
      if (mutex == nullptr) continue;  // Global\ may be denied: each session's own then
      if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        SetLastError(ERROR_BUSY);
        return false;
      }
      runDirectoryMutex_ = mutex;
      return true;
    }
    return false;
  }

  void WatchInterrupts() override { win32::WatchConsoleControl(); }
  bool Interrupted() override { return win32::ConsoleControlRequested(); }

  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override {
    return OpenFile(name, GENERIC_WRITE, CREATE_ALWAYS);
  }

  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override {
    return OpenFile(name, GENERIC_READ, OPEN_EXISTING);
  }

  std::unique_ptr<PlatformFile> OpenForAppending(const std::string& path,
                                                 int waitSeconds) override {
    // Asked without waiting, every tenth of a second: a lock that waits would not end at a stop.
    // Another holder shares only reading, so the open itself fails while it holds the file.
    for (int tries = waitSeconds * 10;; --tries) {
      // FILE_APPEND_DATA without FILE_WRITE_DATA: every write lands at the end.
      std::unique_ptr<PlatformFile> file =
          OpenFile(path, GENERIC_READ | FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
      if (file != nullptr) {
        OVERLAPPED at{};
        if (LockFileEx(static_cast<win32::Win32File&>(*file).Handle(),
                       LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                       &at)) {
          return file;
        }
      }
      const DWORD error = GetLastError();
      if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || tries <= 0 ||
          win32::ConsoleControlRequested()) {
        SetLastError(error);
        return nullptr;
      }
      Sleep(100);
    }
  }

  bool CanAppendTo(const std::string& name) override {
    const std::wstring path = LongPath(name);
    if (path.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    // Opened for appending, sharing everything, and closed at once: nothing of it changes.
    HANDLE handle = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      // None yet: one is made, which no other program may open, and is gone when closed.
      handle = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) {
      // Another program holds it, or made it meanwhile: the recording waits for it.
      const DWORD error = GetLastError();
      return error == ERROR_SHARING_VIOLATION || error == ERROR_FILE_EXISTS;
    }
    CloseHandle(handle);
    return true;
  }

  TOpenedForCheck OpenSourceForCheck(const std::string& path) override {
    return win32::OpenSourceForCheck(path);
  }

  TOpenedForCheck OpenCopyForCheck(const std::string& root, const std::string& relative) override {
    return copyOpener_.Open(root, relative);
  }

  std::unique_ptr<CheckOpener> NewCheckOpener() override {
    return std::make_unique<win32::CheckOpeners>();
  }

  PlatformFile& StandardOutput() override { return stdout_; }
  PlatformFile& StandardError() override { return stderr_; }

  bool StandardOutputIsConsole() override {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  }

  std::string LastErrorText() override { return win32::ErrorText(GetLastError()); }

  int32_t PackedLocalTimeFromNow(int64_t seconds) override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;  // 100 ns units
    now.dwLowDateTime = t.LowPart;
    now.dwHighDateTime = t.HighPart;
    return win32::PackedLocalTime(now);
  }

  TLocaleSettings LocaleSettings() override {
    TLocaleSettings s;
    s.ShortDateFormat = LocaleText(LOCALE_SSHORTDATE, "M/d/yyyy");
    s.DateSeparator = LocaleChar(LOCALE_SDATE, '/');
    s.TimeSeparator = LocaleChar(LOCALE_STIME, ':');
    s.HourLeadingZero = LocaleChar(LOCALE_ITLZERO, '0') == '1';
    s.TwelveHourClock = LocaleChar(LOCALE_ITIME, '0') == '0';
    s.AmPmBeforeTime = LocaleChar(LOCALE_ITIMEMARKPOSN, '0') == '1';
    s.TimeAMString = LocaleText(LOCALE_S1159, "AM");
    s.TimePMString = LocaleText(LOCALE_S2359, "PM");
    for (int i = 0; i < 12; ++i) {
      s.ShortMonthNames[i] = LocaleText(LOCALE_SABBREVMONTHNAME1 + i, s.ShortMonthNames[i].c_str());
      s.LongMonthNames[i] = LocaleText(LOCALE_SMONTHNAME1 + i, s.LongMonthNames[i].c_str());
    }
    // The locale's days run from Monday (1) to Sunday (7); the settings' from Sunday.
    for (int i = 0; i < 7; ++i) {
      int day = (i + 6) % 7;
      s.ShortDayNames[i] = LocaleText(LOCALE_SABBREVDAYNAME1 + day, s.ShortDayNames[i].c_str());
      s.LongDayNames[i] = LocaleText(LOCALE_SDAYNAME1 + day, s.LongDayNames[i].c_str());
    }
    return s;
  }

  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    std::wstring wa = Wide(a);
    std::wstring wb = Wide(b);
    int result =
        CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wa.data(), static_cast<int>(wa.size()),
                       wb.data(), static_cast<int>(wb.size()));
    return result - CSTR_EQUAL;
  }

  bool TextNeedsConversion() override { return true; }

  std::string ToConsoleText(std::string_view text) override {
    if (IsAscii(text)) return std::string(text);
    std::string out;
    win32::AppendInCodePage(out, Wide(text), consoleCodePage_);
    return out;
  }

  // The run's text files are in the ANSI code page, as Windows programs read them; a character
  // it lacks shows as its default character.
  void AppendFileText(std::string& out, std::string_view text) override {
    if (IsAscii(text)) {
      out += text;
    } else {
      win32::AppendInCodePage(out, Wide(text), CP_ACP);
    }
  }

  // A text file a user wrote: UTF-8 where it is that (what Notepad saves today), the ANSI code page
  // otherwise.
  std::string FromFileText(std::string_view text) override {
    if (IsWellFormedUtf8(text)) return std::string(text);
    return win32::FromCodePage(text, CP_ACP);
  }

  // The command interpreter reads a batch file in the OEM code page: a character that code page
  // lacks cannot be written.
  bool ToBatchText(std::string_view path, std::string& text) override {
    if (IsAscii(path)) {
      text += path;
      return true;
    }
    return win32::AppendInCodePage(text, Wide(path), GetOEMCP());
  }

  bool FromBatchText(std::string_view line, std::string& text) override {
    text = IsAscii(line) ? std::string(line) : win32::FromCodePage(line, GetOEMCP());
    return true;
  }

 protected:
  void ExitProcess(int code) override { ::ExitProcess(static_cast<UINT>(code)); }

 private:
  std::unique_ptr<PlatformFile> OpenFile(const std::string& name, DWORD access, DWORD how) {
    std::wstring path = LongPath(name);
    if (path.empty()) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, how,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32File>(handle, true);
  }

  // CaseFoldedHash of text, in hexadecimal.
  static std::string FoldedHashText(const std::string& text) {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(CaseFoldedHash(text)));
    return hex;
  }

  std::vector<std::string> params_;
  win32::CopyOpener copyOpener_;
  HANDLE runDirectoryMutex_ = nullptr;  // held from HoldRunDirectory to the end
  Win32File stdout_;
  Win32File stderr_;
  UINT consoleCodePage_;
};

}  // namespace

// A Windows path never begins with '/': a switch's value text is read as it stands.
std::unique_ptr<Platform> CreateOsPlatform(int, char**, std::string_view) {
  return std::make_unique<Win32Platform>();
}

}  // namespace veltrix
