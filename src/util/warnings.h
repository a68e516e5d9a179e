// The console's warnings, one line a kind, just before the final message or the selection's
// refusal: what the run did not do as asked, said where it cannot be missed. None changes the exit
// code.
#pragma once

namespace veltrix {

void WriteRunWarnings();

}  // namespace veltrix
