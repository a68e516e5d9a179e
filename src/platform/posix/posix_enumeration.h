// Directory listings in the order and form the program expects of a Windows file system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace veltrix::posix {

// Lists the entries of posixDir whose names match namePattern: with * and ?, as Windows matches
// them; without, the name itself, its letter case ignored as Windows ignores it. Entries come
// sorted by name with a to z upper-cased, as NTFS lists them; times are local with the UTC offset
// given. nullptr (and errno set) when the directory cannot be opened.
std::unique_ptr<DirEnumeration> OpenDirectory(const std::string& posixDir,
                                              const std::string& namePattern, long utcOffset);

// Every entry of posixDir, whatever its kind (TEntryKind): the kind from the directory's own
// records where they tell it, from the entry's attributes where they leave it open (a link, a file
// system that does not keep kinds). False when posixDir cannot be listed to its end (errno set),
// with the entries read before kept.
bool ListEveryEntry(const std::string& posixDir, std::vector<TNameEntry>& entries);

// The kind of the entry name of the open directory dirFd, from its attributes.
TEntryKind KindOf(int dirFd, const char* name);

}  // namespace veltrix::posix
