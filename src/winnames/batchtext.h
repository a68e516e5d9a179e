// Paths as the command interpreter must read them from a batch file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/locale_texts.h"

namespace veltrix {

// The longest paths the command interpreter's commands take, in UTF-16 units: a file's path
// within the system's 260 with its terminating null, and a directory's within 248, which leaves
// room for a short file name below it (what MD can create).
inline constexpr size_t kMaxScriptPath = 259;
inline constexpr size_t kMaxScriptDirectory = 247;

// Why the script cannot copy a file, as its log line says.
inline constexpr std::string_view kCannotReadBack =
    "the command interpreter cannot read its path back";
inline constexpr std::string_view kPathTooLong =
    "its path is longer than the command interpreter takes";
inline constexpr std::string_view kDestinationTooLong =
    "its destination path is longer than the command interpreter takes";

inline constexpr std::string_view kNameEndsInDotOrBlank =
    "a name in its path ends in a dot or a blank, which the command interpreter drops";
inline constexpr std::string_view kDeviceName =
    "a name in its path is a device name to the command interpreter";

// Why the command interpreter cannot reach a file or directory of this name, whatever its code
// page: it drops a trailing dot or blank (notes. is notes to it), and takes a device name, with any
// extension (nul.txt, com1), for the device. Empty when it can.
std::string_view WhyCannotAddressName(std::string_view name);
// The same for every component of a path; a drive (C:) is no name.
std::string_view WhyCannotAddressPath(std::string_view path);

// Why the script cannot name dir as a directory it creates and copies into; empty when it can.
// texts: the interpreter's code page, as every function here that writes batch text is handed it.
std::string_view WhyScriptCannotNameDirectory(LocaleTexts& texts, std::string_view dir);

// Appends path (or a piece of one that starts a component) to line in the interpreter's code page,
// with every % doubled (the interpreter expands %...% even between double quotes and reads %% back
// as one %) and every / written as \. The other characters it treats specially (& | < > ^ ( ) , ;)
// are plain text between double quotes, and so is ! while delayed expansion is off, its default.
// False, with the line as it was, when the text cannot be written so that the interpreter reads it
// back: a character a Windows path may not hold (IsWindowsPath), or one the interpreter's code page
// lacks.
bool AppendBatchText(LocaleTexts& texts, std::string& line, std::string_view path);

// Whether path holds only what a Windows path may: no control character, none of "*<>?| (a '?' is
// also what the ANSI functions show for a character the ANSI code page lacks), and a colon only
// after a drive letter. A name a Windows file cannot have cannot be copied by the script.
bool IsWindowsPath(std::string_view path);

}  // namespace veltrix
