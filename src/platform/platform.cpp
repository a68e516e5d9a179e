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

void Platform::Exit(int code) {
  ExitProcess(code);
  std::abort();
}

}  // namespace veltrix
