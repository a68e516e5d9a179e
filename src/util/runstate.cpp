#include "util/runstate.h"

#include <memory>
#include <unordered_set>

#include "util/text.h"

namespace veltrix {

TRunState RunState;

TMedium::TMedium(int32_t number)
    : Number(number),
      ScriptFile(MediumFileName(kScriptName, number) + ".partial", kRunFileBufferSize,
                 TTextForm::kBytes) {}

void ResetRunState() {
  std::destroy_at(&RunState);
  std::construct_at(&RunState);
}

}  // namespace veltrix
