// The queries of cmdline on the process's own command line, the platform in use's.
#pragma once

#include <cstdint>
#include <string>

#include "cmdline/cmdline.h"

namespace veltrix {

int32_t FindSwitch(char letter);
bool IsSwitchSet(char letter);
int32_t GetSwitchValue(char letter);
std::string GetSwitchText(char letter);
std::string GetSwitchValueText(char letter);
bool SwitchValueIsNumber(char letter);
std::string GetParam(int32_t n);
int32_t NonSwitchCount();

}  // namespace veltrix
