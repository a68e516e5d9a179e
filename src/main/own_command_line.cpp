/*
 * Each query forwards to the cmdline function of the same name, reading the parameters of whatever
 * platform is installed at call time, so callers name only a switch letter or a parameter number.
 */
#include "main/own_command_line.h"

#include "platform/platform.h"

namespace veltrix {

int32_t FindSwitch(char letter) {
  return FindSwitch(Platform::Current().CommandLineParams(), letter);
}
bool IsSwitchSet(char letter) {
  // A switch counts as set whenever FindSwitch gives any nonzero result.
  return FindSwitch(letter) != 0;
}
int32_t GetSwitchValue(char letter) {
  return GetSwitchValue(Platform::Current().CommandLineParams(), letter);
}
std::string GetSwitchText(char letter) {
  return GetSwitchText(Platform::Current().CommandLineParams(), letter);
}
std::string GetSwitchValueText(char letter) {
  return GetSwitchValueText(Platform::Current().CommandLineParams(), letter);
}
bool SwitchValueIsNumber(char letter) {
  return SwitchValueIsNumber(Platform::Current().CommandLineParams(), letter);
}
std::string GetParam(int32_t n) {
  return GetParam(Platform::Current().CommandLineParams(), n);
}
int32_t NonSwitchCount() {
  return NonSwitchCount(Platform::Current().CommandLineParams());
}

}  // namespace veltrix
