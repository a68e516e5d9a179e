// An open handle as the platform's file.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace veltrix::win32 {

class Win32File : public PlatformFile {
 public:
  // owned says whether Close and the destructor close the handle; the standard handles are wrapped
  // unowned, so they stay open.
  Win32File(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~Win32File() override {
    if (owned_ && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  bool Write(std::string_view data) override {
    while (!data.empty()) {
      // WriteFile takes a DWORD count, so a view over 1 GiB goes out in several calls.
      DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
      DWORD written = 0;
      // A write that succeeds with nothing taken counts as a failure, or the loop would never end.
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

  bool Sync() override { return FlushFileBuffers(handle_) != 0; }

  HANDLE Handle() const { return handle_; }

  bool Close() override {
    if (!owned_) return true;
    HANDLE handle = handle_;
    // The handle is marked invalid before closing, so the destructor never closes it a second
    // time.
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
  bool owned_;
};

}  // namespace veltrix::win32
