// The platform on Windows, through the ANSI (A) functions of the Win32 API.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"
#include "platform/platform.h"
#include "util/datetime.h"

namespace veltrix {

namespace {

class Win32File : public PlatformFile {
 public:
  Win32File(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~Win32File() override {
    if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(std::string_view data) override {
    while (!data.empty()) {
      DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
      DWORD written = 0;
      if (!WriteFile(handle_, data.data(), chunk, &written, nullptr) || written == 0) return false;
      data.remove_prefix(written);
    }
    return true;
  }

  bool Read(char* buf, size_t size, size_t& got) override {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD read = 0;
    if (!ReadFile(handle_, buf, chunk, &read, nullptr)) {
      // A pipe whose writer has gone has simply ended.
      if (GetLastError() != ERROR_BROKEN_PIPE) return false;
      read = 0;
    }
    got = read;
    return true;
  }

  bool Close() override {
    if (!owned_) return true;
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
  bool owned_;
};

// The packed local time of a file time, clamped to what the packed form holds.
int32_t PackedLocalTime(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME t;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t)) {
    return PackDosDateTime({1980, 1, 1, 0, 0, 0});
  }
  return PackDosDateTime({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond});
}

class Win32Enumeration : public DirEnumeration {
 public:
  Win32Enumeration(HANDLE handle, const WIN32_FIND_DATAA& first)
      : handle_(handle), data_(first), pending_(true) {}
  ~Win32Enumeration() override { FindClose(handle_); }

  bool Next(TSearchRec& rec) override {
    if (!pending_ && !FindNextFileA(handle_, &data_)) return false;
    pending_ = false;
    rec.Name = data_.cFileName;
    rec.Attr = data_.dwFileAttributes;
    rec.Time = PackedLocalTime(data_.ftLastWriteTime);
    rec.SizeHigh = data_.nFileSizeHigh;
    rec.SizeLow = data_.nFileSizeLow;
    return true;
  }

 private:
  HANDLE handle_;
  WIN32_FIND_DATAA data_;
  bool pending_;
};

std::string LocaleText(LCTYPE type, const char* fallback) {
  char text[128];
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, text, sizeof text);
  return n > 1 ? std::string(text, static_cast<size_t>(n - 1)) : std::string(fallback);
}

char LocaleChar(LCTYPE type, char fallback) {
  std::string text = LocaleText(type, "");
  return text.empty() ? fallback : text[0];
}

// Text in one code page re-encoded in another; characters that have no form there become '?'.
std::string Recode(std::string_view text, UINT from, UINT to) {
  if (text.empty() || from == to) return std::string(text);
  int wide = MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), w.data(), wide);
  int n = WideCharToMultiByte(to, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(to, 0, w.data(), wide, out.data(), n, nullptr, nullptr);
  return out;
}

class Win32Platform : public Platform {
 public:
  Win32Platform()
      : params_(SplitCommandLine(GetCommandLineA())),
        stdout_(GetStdHandle(STD_OUTPUT_HANDLE), false),
        stderr_(GetStdHandle(STD_ERROR_HANDLE), false) {
    if (params_.empty()) params_.emplace_back("VeltrixDate.exe");
  }

  std::vector<std::string> CommandLineParams() override { return params_; }

  std::string ModuleName() override {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, n);
    size_t slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
  }

  std::unique_ptr<DirEnumeration> OpenEnumeration(const std::string& pattern) override {
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileA(pattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Enumeration>(handle, data);
  }

  bool DirectoryExists(const std::string& path) override {
    DWORD attr = GetFileAttributesA(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool RemoveFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

  std::unique_ptr<PlatformFile> CreateForWriting(const std::string& name) override {
    return OpenFile(name, GENERIC_WRITE, CREATE_ALWAYS);
  }

  std::unique_ptr<PlatformFile> OpenForReading(const std::string& name) override {
    return OpenFile(name, GENERIC_READ, OPEN_EXISTING);
  }

  PlatformFile& StandardOutput() override { return stdout_; }
  PlatformFile& StandardError() override { return stderr_; }

  bool StandardOutputIsConsole() override {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  }

  std::string LastErrorText() override {
    DWORD error = GetLastError();
    if (error == 0) return {};
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 ? std::string(text, n) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
      message.pop_back();
    }
    return message;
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
    int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return result - CSTR_EQUAL;
  }

  std::string ToConsoleText(std::string_view text) override {
    return Recode(text, CP_ACP, CP_OEMCP);
  }

  // The command interpreter reads a batch file in the OEM code page, not the ANSI one of the
  // names: a character the OEM code page lacks cannot be written.
  bool ToBatchText(std::string_view path, std::string& text) override {
    if (path.empty()) return true;
    int size = static_cast<int>(path.size());
    int wide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (wide <= 0) return false;
    std::wstring w(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), size, w.data(), wide);
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), wide, nullptr, 0, nullptr,
                                &lossy);
    if (n <= 0 || lossy) return false;
    size_t start = text.size();
    text.resize(start + static_cast<size_t>(n));
    WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, w.data(), wide, text.data() + start, n,
                        nullptr, &lossy);
    return !lossy;
  }

 protected:
  void ExitProcess(int code) override { ::ExitProcess(static_cast<UINT>(code)); }

 private:
  std::unique_ptr<PlatformFile> OpenFile(const std::string& name, DWORD access, DWORD how) {
    HANDLE handle = CreateFileA(name.c_str(), access, FILE_SHARE_READ, nullptr, how,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32File>(handle, true);
  }

  std::vector<std::string> params_;
  Win32File stdout_;
  Win32File stderr_;
};

}  // namespace

std::unique_ptr<Platform> CreateOsPlatform(int, char**) {
  return std::make_unique<Win32Platform>();
}

// Large pages need a privilege few users hold: the blocks are of small pages.
void* AllocateLargeBlock() {
  return VirtualAlloc(nullptr, kLargeBlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void ReleaseLargeBlock(void* block) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

}  // namespace veltrix
