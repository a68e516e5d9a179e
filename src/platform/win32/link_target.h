// Where a link (a symbolic link or a junction) leads, for a listing that follows links to files and
// names the others.
#pragma once

#include <windows.h>

#include <string>

namespace veltrix::win32 {

struct TLinkTarget {
  bool Reached = false;               // the system reaches what the link names
  bool Directory = false;             // Reached: what it reaches is a directory
  BY_HANDLE_FILE_INFORMATION Info{};  // Reached: its attributes, size and time
  // With wantText: where Reached, the full path of what it reaches; otherwise the link's own text,
  // empty where the system does not tell it (Wine). The program's text.
  std::string Text;
  DWORD Error = 0;  // not Reached: why
};

// What the link at path, a "\\?\" path, leads to, every link on the way followed.
TLinkTarget ReadLinkTarget(const std::wstring& path, bool wantText);

}  // namespace veltrix::win32
