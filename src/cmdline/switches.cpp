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
// The form of a day, yyyy-mm-dd; whether the calendar has it is asked where it is used.
bool Day(std::string_view value) {
  if (value.size() != 10) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    if ((i == 4 || i == 7) ? value[i] != '-' : (value[i] < '0' || value[i] > '9')) return false;
  }
  return true;
}
bool MediaCount(std::string_view value) {
  return NumberIn(value, 2, 99);
}
bool Medium(std::string_view value) {
  return value.empty() || NumberIn(value, 1, 99);
}

struct TSwitch {
  char Letter;
  bool Run;      // a run uses it
  bool Verify;   // /V uses it
  bool LookUp;   // /W uses it
  bool Restore;  // /R uses it
  bool (*Takes)(std::string_view value);
  // For the usage text: the switch as typed, and what it does; the Linux build's form where it
  // reads another. Empty for the two the usage text's first lines tell (/S<megabytes>, /H).
  std::string_view Form;
  std::string_view Does;
  std::string_view LinuxForm;
};

constexpr TSwitch kSwitches[] = {
    {'S', true, false, false, false, Capacity, "", "",
     ""},  // the capacity: megabytes, or a disc's name
    {'N', true, false, false, false, MediaCount, "/Nk", "make up to k media (2 to 99) in one run",
     ""},
    {'F', true, false, false, false, Empty, "/F",
     "fill each medium with every later file that fits", ""},
    {'G', true, false, false, false, Empty, "/G", "also write each medium's ISO path list (Linux)",
     ""},
    {'C', true, false, false, false, Cluster, "/C<KiB>",
     "count each file and directory in clusters of that many KiB", ""},
    {'I', true, false, false, false, Empty, "/I",
     "plan only the files no medium of the catalog holds", ""},
    {'B', true, false, false, false, Text, "/B<device>",
     "with /G, the drive the printed burn commands write to (/dev/sr0 without it)", ""},
    {'L', true, true, false, false, Text, "/L<label>",
     "the media's label (with /N, each one's number after it)", ""},
    {'K', true, true, true, true, Text, "/K<path>",
     "the catalog; VeltrixCatalog.txt here without it", "-K/path"},
    {'V', false, true, false, false, Medium, "/V[m] [root]",
     "check medium m (1 without m) against its source, and record it in the catalog; where no "
     "plan is here, the medium at root against its own record",
     ""},
    {'W', false, false, true, false, Text, "/W<text>",
     "list the catalog's files whose path holds text", ""},
    {'R', false, false, false, true, Empty, "/R <target> [text]",
     "restore the newest version of the catalog's files (whose path holds text) into target", ""},
    {'T', false, false, false, true, Day, "/T<yyyy-mm-dd>",
     "with /R: the newest version last written on or before that day", ""},
    {'H', true, true, true, true, Any, "", "", ""},  // the usage text
    {'?', true, true, true, true, Any, "/? /Help", "this help, as /H", ""},
};

// name, padded to the column where the first lines of the usage text tell what /H does.
std::string HelpLine(std::string_view form, std::string_view does) {
  std::string line(form);
  line.append(line.size() < 6 ? 6 - line.size() : 1, ' ');
  line += "-  ";
  line += does;
  return line;
}

std::string HelpLineOf(const TSwitch& s, bool linuxForms) {
  if (s.Form.empty()) return {};
  std::string form(s.Form);
  if (linuxForms && !s.LinuxForm.empty()) form += " or " + std::string(s.LinuxForm);
  return HelpLine(form, s.Does);
}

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
                    : command == TCommand::kLookUp ? s->LookUp
                                                   : s->Restore;
  if (!uses) return false;
  // A switch's value is what follows its letter, as GetSwitchValueText reads it.
  return s->Takes(param.substr(2, 255));
}

std::string TextSwitchLetters() {
  std::string letters;
  for (const TSwitch& s : kSwitches) {
    if (s.Takes == Text) letters += s.Letter;
  }
  return letters;
}

std::vector<std::string> SwitchHelpLines(bool linuxForms) {
  std::vector<std::string> lines;
  std::string names;
  for (const TNamedCapacity& named : NamedCapacities()) {
    names += names.empty() ? "/S" : " /S";
    names += named.Name;
  }
  lines.push_back(HelpLine(names, "the capacity of that disc, less its file systems' records"));
  lines.push_back(
      HelpLine("/SFREE", "the free space of the destination's volume, in its clusters"));
  for (const TSwitch& s : kSwitches) {
    if (!s.Form.empty()) lines.push_back(HelpLineOf(s, linuxForms));
  }
  return lines;
}

std::string SwitchHelpLine(std::string_view param, bool linuxForms) {
  const TSwitch* s = Find(param);
  return s == nullptr ? std::string() : HelpLineOf(*s, linuxForms);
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
