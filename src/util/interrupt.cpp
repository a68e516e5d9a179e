#include "util/interrupt.h"

#include "util/failure.h"

namespace veltrix {

namespace {

bool (*askInterrupted)() = nullptr;

}  // namespace

void WatchInterruptsWith(bool (*interrupted)()) {
  askInterrupted = interrupted;
}

void CheckInterrupt() {
  if (askInterrupted != nullptr && askInterrupted()) throw EControlC("Control-C hit");
}

}  // namespace veltrix
