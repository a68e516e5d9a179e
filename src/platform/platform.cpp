#include "platform/platform.h"

#include <cstdlib>
#include <memory>

namespace veltrix {

namespace {
Platform* installed = nullptr;
}  // namespace

Platform& Platform::Current() {
  // Only a program that forgot to install its backend gets here without one.
  if (installed == nullptr) std::abort();
  return *installed;
}

Platform* Platform::Install(Platform* p) {
  Platform* previous = installed;
  installed = p;
  return previous;
}

bool Platform::ListNames(const std::string& dir, std::vector<TNameEntry>& entries) {
  entries.clear();
  std::string pattern = dir;
  if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '\\';
  std::unique_ptr<DirEnumeration> listing = OpenEnumeration(pattern + "*");
  if (!listing) return false;
  TSearchRec rec;
  while (listing->Next(rec)) {
    if (rec.Name == "." || rec.Name == "..") continue;
    entries.push_back({rec.Name, (rec.Attr & faDirectory) != 0});
  }
  return listing->FailureText().empty();
}

void Platform::Exit(int code) {
  ExitProcess(code);
  std::abort();
}

}  // namespace veltrix
