// The script's forms for a path its code page cannot write: each name it cannot write is reached
// through a pattern that picks that one entry of its directory, in its file name or, for a
// directory, through for /d from the nearest directory above it that the script can name:
//
//   rem Z:\DATA\Guns N? Roses\song?s.mp3
//   pushd "Z:\DATA\" && (
//     for /d %%A in (Guns?N??Roses) do (
//       copy "%%A\song?s.mp3"    "E:\OUT\DATA\%%A\"
//     )
//     popd
//   )
//
// cmd keeps the names it finds in UTF-16, so %%A and a copy's wildcard reach them whole. A set of
// for /d is not quoted (a quoted one matches nothing under Wine), so blanks and the characters cmd
// acts on stand as '?' there too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/locale_texts.h"
#include "winnames/script_syntax.h"
#include "winnames/wildcard.h"

namespace veltrix {

// Where the script's lines lead: the source (with its separator) and the destination of the run,
// and the listings of the source's directories that hold a name the script's code page lacks.
struct TScriptPlace {
  std::string SourceRoot;
  std::string DestPath;
  const TWildcardListings* Listings = nullptr;
  // The file system the source is on, asked how many entries a pattern matches where it can tell
  // (FileSystem::CountPatternMatches); none: the listings alone tell.
  FileSystem* Files = nullptr;
};

// Each function below writes batch text in the interpreter's code page, as texts converts to it.

inline constexpr std::string_view kNoExactPattern =
    "the command interpreter cannot read its path back, and no wildcard picks it alone";

// The pattern path of dir (a directory of the scan's, with its separator) below the source. Empty,
// with path filled, when every name below root that the script cannot write has a pattern that
// picks it alone; otherwise why not.
std::string_view MakePatternPath(LocaleTexts& texts, std::string_view dir,
                                 const TScriptPlace& place, TPatternPath& path);

// The pattern in batch text that stands for name, a file of dir, when it picks that file alone;
// empty, with the reason, when none does. inBlock: the name stands in a for block, where a '%'
// stands as '?' too.
std::string_view MakeFilePattern(LocaleTexts& texts, std::string_view dir, std::string_view name,
                                 bool inBlock, const TScriptPlace& place, std::string& pattern);

// The pattern MakeFilePattern makes of name, in batch text, without asking whether it picks name
// alone: for a file it has already answered for.
std::string FilePatternText(LocaleTexts& texts, std::string_view name, bool inBlock);

// The block that copies a file: its comment line and its command, with one CR LF between them.
// dir is the file's directory in batch text when it needs no pattern (dirPath null); file is its
// name in batch text, a pattern or not; xcopy for a hidden or system file.
std::string PatternCopyBlock(LocaleTexts& texts, std::string_view comment,
                             const TPatternPath* dirPath, std::string_view dir,
                             std::string_view dest, std::string_view file, bool xcopy);
// The block that makes the destination directory of dirPath.
std::string PatternMakeDirBlock(LocaleTexts& texts, std::string_view comment,
                                const TPatternPath& dirPath);

}  // namespace veltrix
