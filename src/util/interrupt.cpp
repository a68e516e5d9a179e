#include "util/interrupt.h"

#include "platform/platform.h"
#include "util/failure.h"

namespace veltrix {

void CheckInterrupt() {
  if (Platform::Current().Interrupted()) throw EControlC("Control-C hit");
}

}  // namespace veltrix
