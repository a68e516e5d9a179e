// The command line as the POSIX build reads it: the parameters as the shell split them, a Linux
// path (/home/me/photos, /mnt) made a path on Z:.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix::posix {

// The parameters of argv, the program's name first; an empty parameter is none. A parameter that
// begins with '/' and holds a second '/', or names what exists, is a path on Z:, but for a switch's
// letter alone or with a number (/V, /V2, /S700), which stays a switch whatever the root holds.
// A parameter whose letter is one of textLetters (the switches whose value is text: /K/tmp/cat.txt,
// /Winclude/stdio.h) is a path only where its first component exists at the root (/work/src):
// its value may be a Linux path or hold '/' of its own.
std::vector<std::string> CommandParams(int argc, char** argv, std::string_view textLetters);

// How param, which the command line reads as a switch, is typed to be read as a path: a second '/'
// makes a Linux path of /data; /./ in front of a switch that takes text (/./Kdata/x), and ./ in
// front of -data, name it where it lies.
std::string PathSpelling(const std::string& param, std::string_view textLetters);

}  // namespace veltrix::posix
