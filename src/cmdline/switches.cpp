#include "cmdline/switches.h"

#include "cmdline/capacity.h"
#include "cmdline/cmdline.h"
#include "platform/ascii.h"

namespace veltrix {

namespace {

bool Empty(std::string_view value) {
  return value.empty();
}
bool Any(std::string_view) {
  return true;
}
bool Text(std::string_view value) {
  return !value.empty();
}
bool NumberIn(std::string_view value, int32_t low, int32_t high) {
  int32_t n = 0;
  return StrToInt32(value, n) && n >= low && n <= high;
}
bool Capacity(std::string_view value) {
  return FindNamedCapacity(value) != nullptr || IsFreeSpaceCapacity(value) ||
         NumberIn(value, 1, INT32_MAX);
}
bool Cluster(std::string_view value) {
  return ClusterKiB(value) > 0;
}
bool MediaCount(std::string_view value) {
  return NumberIn(value, 2, 99);
}
bool Medium(std::string_view value) {
  return value.empty() || NumberIn(value, 1, 99);
}

struct TSwitch {
  char Letter;
  bool Run;     // a run uses it
  bool Verify;  // /V uses it
  bool LookUp;  // /W uses it
  bool (*Takes)(std::string_view value);
};

constexpr TSwitch kSwitches[] = {
    {'S', true, false, false, Capacity},    // the capacity: megabytes, or a disc's name
    {'N', true, false, false, MediaCount},  // how many media
    {'F', true, false, false, Empty},       // fill each medium
    {'G', true, false, false, Empty},       // the ISO path lists
    {'C', true, false, false, Cluster},     // the allocation unit, KiB
    {'I', true, false, false, Empty},       // only what no medium of the catalog holds
    {'L', true, true, false, Text},         // the medium's label
    {'K', true, true, true, Text},          // the catalog
    {'V', false, true, false, Medium},      // check a medium
    {'W', false, false, true, Text},        // which medium holds a file
    {'H', true, true, true, Any},           // the usage text
    {'?', true, true, true, Any},
};

const TSwitch* Find(std::string_view param) {
  if (param.size() < 2) return nullptr;
  for (const TSwitch& s : kSwitches) {
    if (UpperAz(param[1]) == s.Letter) return &s;
  }
  return nullptr;
}

bool IsSwitchParam(std::string_view param) {
  return !param.empty() && (param[0] == '/' || param[0] == '-');
}

}  // namespace

bool IsUsableSwitch(std::string_view param, TCommand command) {
  const TSwitch* s = Find(param);
  if (s == nullptr) return false;
  const bool uses = command == TCommand::kRun      ? s->Run
                    : command == TCommand::kVerify ? s->Verify
                                                   : s->LookUp;
  if (!uses) return false;
  // A switch's value is what follows its letter, as GetSwitchValueText reads it.
  return s->Takes(param.substr(2, 255));
}

std::vector<std::string> UnknownSwitches(const std::vector<std::string>& params) {
  std::vector<std::string> unknown;
  for (size_t i = 1; i < params.size(); ++i) {
    if (IsSwitchParam(params[i]) && Find(params[i]) == nullptr) unknown.push_back(params[i]);
  }
  return unknown;
}

std::vector<std::string> UnusableSwitches(const std::vector<std::string>& params,
                                          TCommand command) {
  std::vector<std::string> unusable;
  for (size_t i = 1; i < params.size(); ++i) {
    if (IsSwitchParam(params[i]) && !IsUsableSwitch(params[i], command)) {
      unusable.push_back(params[i]);
    }
  }
  return unusable;
}

}  // namespace veltrix
