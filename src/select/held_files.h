// An incremental run's account of the files it left out because a medium of the catalog holds
// them: named in the log up to a limit, counted in full, and said on the console by medium.
#pragma once

namespace veltrix {

// Writes the log's lines and makes the console's note (RunState.CatalogNotes); nothing without /I.
void ReportFilesAlreadyHeld();

}  // namespace veltrix
