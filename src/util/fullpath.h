// Paths made full as Windows makes them, on every build alike.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace veltrix {

// The full path that typed names to Windows: a relative path (photos), a drive-relative one
// (C:photos) and a rooted one (\photos) are taken from the current directory of files,
// slashes become backslashes, doubled separators one, and . and .. components are resolved as text
// (a link is never followed for them; .. stops at the root). A \\?\ or \\.\ prefix is dropped.
// What it keeps: a trailing separator as typed, a drive alone as typed (C:, its root), and the
// spelling of every component, with its trailing dots and blanks, which Windows would strip and the
// command interpreter cannot read back; so a path typed in full stays as it is. UNC paths keep
// their server and share as the root.
std::string FullPathName(FileSystem& files, std::string_view typed);

// Text typed in the form of a system with paths of its own (Linux), in the program's form: an
// absolute path (/home/me/.cache) is Z:\home\me\.cache, and a '/' elsewhere (Photos/2023) is '\',
// so that either form matches what the other does. A run of '/' is one separator.
std::string InProgramForm(std::string_view systemForm);

}  // namespace veltrix
