// The switches VeltrixDate knows: each letter, whether a run, a check (/V), a look-up in the
// catalog (/W) or a restore (/R) uses it, and the values it takes. A switch the program does not
// know is never ignored without a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// What the program is asked to do.
enum class TCommand { kRun, kVerify, kLookUp, kRestore };

// Whether command can use param, a switch parameter (/S700): a letter it knows, with a value that
// letter takes.
bool IsUsableSwitch(std::string_view param, TCommand command);

// The switch parameters of params whose letter no switch has (/Q, /X5), or that have none ("/"
// alone), in their order; params[0], the program's name, is not looked at.
std::vector<std::string> UnknownSwitches(const std::vector<std::string>& params);
// The switch parameters of params that command cannot use.
std::vector<std::string> UnusableSwitches(const std::vector<std::string>& params, TCommand command);

// The letters, upper case, of the switches whose value is text (/K<path>, /L<label>, /W<text>),
// which may be a path in the system's own form and hold '/'.
std::string TextSwitchLetters();

// What the usage text adds to its first lines: one line for each switch, or each form of one, the
// program knows beyond /S<megabytes> and /H, with a few words on what it does. linuxForms gives the
// forms the Linux build reads (-K/path).
std::vector<std::string> SwitchHelpLines(bool linuxForms);
// The help line of the switch with param's letter (as SwitchHelpLines gives it); empty for a letter
// no switch has.
std::string SwitchHelpLine(std::string_view param, bool linuxForms);

}  // namespace veltrix
