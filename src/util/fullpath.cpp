#include "util/fullpath.h"

#include <vector>

#include "platform/ascii.h"

namespace veltrix {

namespace {

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A full path as its root (X: or \\SERVER\SHARE, without a separator after it) and the components
// below that root.
struct TFullPath {
  std::string Root;
  std::vector<std::string> Parts;
};

// Adds the components of text, from its offset from on, to parts: . is dropped and .. removes the
// component before it, never the root.
void AddComponents(std::vector<std::string>& parts, std::string_view text, size_t from) {
  size_t start = from;
  while (start <= text.size()) {
    size_t end = text.find('\\', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

// text with backslashes only, and without a \\?\ or \\.\ prefix (\\?\UNC\ becomes \\).
std::string Canonical(std::string_view typed) {
  std::string text(typed);
  for (char& c : text) {
    if (IsPathSeparator(c)) c = '\\';
  }
  if (text.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + text.substr(8);
  if (text.rfind("\\\\?\\", 0) == 0 || text.rfind("\\\\.\\", 0) == 0) return text.substr(4);
  return text;
}

// The root of a canonical text that has one, and the offset where its components begin; false for
// a path relative to a current directory.
bool SplitRoot(const std::string& text, std::string& root, size_t& rest) {
  if (text.rfind("\\\\", 0) == 0) {
    // \\SERVER\SHARE: the first two components below the double separator.
    size_t server = text.find('\\', 2);
    size_t share = server == std::string::npos ? std::string::npos : text.find('\\', server + 1);
    root = text.substr(0, share);
    rest = share == std::string::npos ? text.size() : share;
    return true;
  }
  if (text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == ':' && text[2] == '\\') {
    root = text.substr(0, 2);
    rest = 2;
    return true;
  }
  return false;
}

// The current directory of drive (0: the current one) as a root and components.
TFullPath CurrentDirectoryOf(FileSystem& files, char drive) {
  TFullPath dir;
  std::string text = Canonical(files.CurrentDirectory(drive));
  size_t rest = 0;
  if (!SplitRoot(text, dir.Root, rest)) {
    // The system could not tell: the drive's root, as good a guess as any.
    dir.Root = drive != 0 ? std::string(1, drive) + ":" : std::string("C:");
    return dir;
  }
  AddComponents(dir.Parts, text, rest);
  return dir;
}

}  // namespace

std::string FullPathName(FileSystem& files, std::string_view typed) {
  std::string text = Canonical(typed);
  // A drive alone names its root, as the scan and the copies read it.
  if (text.size() == 2 && IsDriveLetter(text[0]) && text[1] == ':') return text;

  TFullPath full;
  size_t rest = 0;
  if (!SplitRoot(text, full.Root, rest)) {
    if (text.size() >= 2 && IsDriveLetter(text[0]) && text[1] == ':') {
      full = CurrentDirectoryOf(files, text[0]);  // C:photos
      rest = 2;
    } else {
      full = CurrentDirectoryOf(files, 0);
      if (!text.empty() && text[0] == '\\') full.Parts.clear();  // \photos
    }
  }
  AddComponents(full.Parts, text, rest);

  std::string result = full.Root;
  for (const std::string& part : full.Parts) {
    result += '\\';
    result += part;
  }
  bool trailing = !text.empty() && text.back() == '\\';
  bool driveRoot = full.Parts.empty() && full.Root.size() == 2;
  if (driveRoot || trailing) result += '\\';
  return result;
}

std::string InProgramForm(std::string_view systemForm) {
  std::string form;
  if (systemForm.starts_with('/')) form = "Z:";
  for (char c : systemForm) {
    if (c != '/') {
      form += c;
    } else if (form.empty() || form.back() != '\\') {
      form += '\\';
    }
  }
  return form;
}

}  // namespace veltrix
