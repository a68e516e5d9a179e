// The switches VeltrixDate knows: each letter, whether a run or a check (/V) uses it, and the
// values it takes. A switch the program does not know is never ignored without a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// Whether a run (verify false) or /V (verify true) can use param, a switch parameter (/S700): a
// letter it knows, with a value that letter takes.
bool IsUsableSwitch(std::string_view param, bool verify);

// The switch parameters of params whose letter no switch has (/Q, /X5), or that have none ("/"
// alone), in their order; params[0], the program's name, is not looked at.
std::vector<std::string> UnknownSwitches(const std::vector<std::string>& params);
// The switch parameters of params that a run (verify false) or /V (verify true) cannot use.
std::vector<std::string> UnusableSwitches(const std::vector<std::string>& params, bool verify);

}  // namespace veltrix
