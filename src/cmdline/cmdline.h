// What the program asks of a command line: switches, their values and positional parameters.
//
// Each query walks the parameters afresh from number 1; number 0, the program's name, is never
// looked at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// The signed 32-bit value of text by the platform's integer rules; false when text is none.
bool StrToInt32(std::string_view text, int32_t& value);

// The queries, on the given parameters.
int32_t FindSwitch(const std::vector<std::string>& params, char letter);
bool IsSwitchSet(const std::vector<std::string>& params, char letter);
int32_t GetSwitchValue(const std::vector<std::string>& params, char letter);
// The first switch with this letter as typed (/S700MB); empty when there is none.
std::string GetSwitchText(const std::vector<std::string>& params, char letter);
// Its value text: what follows the letter (700MB), at most 255 characters.
std::string GetSwitchValueText(const std::vector<std::string>& params, char letter);
// Whether the first switch with this letter has a value text the integer rules read, as
// GetSwitchValue reads it.
bool SwitchValueIsNumber(const std::vector<std::string>& params, char letter);
std::string GetParam(const std::vector<std::string>& params, int32_t n);
int32_t NonSwitchCount(const std::vector<std::string>& params);

}  // namespace veltrix
