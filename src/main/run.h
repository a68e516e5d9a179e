// The run sequence: start-up, the phases in their fixed order, the summary.
#pragma once

#include <string>
#include <string_view>

namespace veltrix {

// Checks the command line and the paths, and loads the exclude list; returns only when the run
// goes on.
void StartUp();
// Says that param was read as a switch that user (VeltrixDate, /V) cannot use, and how to type it
// as a path.
void RefuseSwitchRead(const std::string& param, std::string_view user);
// Where a path is missing: says of each switch whose value is text in Linux form (/Kdata/x, where
// the root holds no Kdata) that it was read as that switch, and how to type it as a path. True
// when it named any.
bool NameLinuxValuesReadAsSwitches();
// Whether the command line's paths and values may be typed in the system's own form (Linux).
bool SystemForms();
// Plans the media of what the scan found, newest first, writes the selection's lines and each
// medium's scripts; refuses the run when not even one file fits the first medium.
void SelectNewest();
// The closing line of logfile.txt, the final console message, the files closed.
void WriteSummary();
// The whole run on the installed platform, from a fresh run state; returns the exit code of a
// complete run. Every other end leaves the process from inside.
int RunVeltrixDate();

}  // namespace veltrix
