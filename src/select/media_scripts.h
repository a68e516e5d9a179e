// Every format of each medium's plan: its .cmd, and on a system with a shell of its own its .sh
// and, with /G, its ISO path list. Each is written whole under a name of its own, for
// PublishScripts to give it its name.
#pragma once

#include "select/line_forms.h"

namespace veltrix {

// Writes the scripts of every medium of RunState.Media, once the plan stands and the list is
// newest first, with forms as the selection decided them.
void WriteMediaScripts(TLineForms& forms);

}  // namespace veltrix
