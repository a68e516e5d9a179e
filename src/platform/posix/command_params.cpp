#include "platform/posix/command_params.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/ascii.h"

namespace veltrix::posix {

namespace {

// "/X" or "/X" followed by digits: a switch's letter, with a number or without.
bool IsLetterAndNumber(const std::string& p) {
  const char letter = UpperAz(p.size() >= 2 ? p[1] : '\0');
  if (!(letter >= 'A' && letter <= 'Z') && letter != '?') return false;
  return std::all_of(p.begin() + 2, p.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether p, which begins with '/', has for its letter one of textLetters.
bool TakesText(const std::string& p, std::string_view textLetters) {
  return p.size() >= 2 && textLetters.find(UpperAz(p[1])) != std::string_view::npos;
}

// Whether p, a Linux path, names what exists, or (holding a second '/') is below a directory of the
// root, as /home/me/new is, and is a path whatever its last components hold.
bool IsLinuxPath(const std::string& p, std::string_view textLetters) {
  struct stat st;
  if (TakesText(p, textLetters)) return lstat(p.substr(0, p.find('/', 1)).c_str(), &st) == 0;
  return p.find('/', 1) != std::string::npos ||
         (!IsLetterAndNumber(p) && lstat(p.c_str(), &st) == 0);
}

}  // namespace

std::vector<std::string> CommandParams(int argc, char** argv, std::string_view textLetters) {
  std::vector<std::string> params;
  for (int i = 0; i < argc; ++i) {
    if (i == 0 || argv[i][0] != '\0') params.emplace_back(argv[i]);
  }
  for (size_t i = 1; i < params.size(); ++i) {
    std::string& p = params[i];
    if (p[0] == '/' && p.size() > 1 && IsLinuxPath(p, textLetters)) p.insert(0, "Z:");
  }
  if (params.empty()) params.emplace_back("VeltrixDate");
  return params;
}

std::string PathSpelling(const std::string& param, std::string_view textLetters) {
  if (param[0] != '/') return "./" + param;
  return TakesText(param, textLetters) ? "/." + param : param + "/";
}

}  // namespace veltrix::posix
