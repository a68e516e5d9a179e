// The syntax of VeltrixCopy.cmd in one place: how each kind of line the program writes is made, and
// how a script is read back into the directories it makes and the copies it runs. What writes a
// line and what reads it are side by side, so that a change to one is a change to the other.
//
// Written, every path is batch text (the interpreter's code page, % doubled outside blocks); read
// back, the caller has turned the script into the program's text first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrix {

// MD  "<dir>"
void AppendMdLine(std::string& line, std::string_view dir);

enum class TCopyKind {
  kCopy,      // copy "<source>"    "<dest>"
  kCopyInto,  // copy "<source>"    "<dest>\"   (the source a pattern: dest is a directory)
  kXcopy,     // xcopy "<source>"    "<dest>\" /h /k /y   (hidden and system files)
};
void AppendCopyCommand(std::string& line, TCopyKind kind, std::string_view source,
                       std::string_view dest);
// The same with the source in two pieces, its directory and its name.
void AppendCopyCommand(std::string& line, TCopyKind kind, std::string_view sourceDir,
                       std::string_view sourceName, std::string_view dest);

// A directory below the source reached through for /d: the part up to the first name that needs a
// pattern, its destination, and the names from there on, each as it is or as its pattern.
struct TPatternPath {
  std::string Base;
  std::string DestBase;
  struct TPart {
    std::string Text;
    bool Pattern = false;
  };
  std::vector<TPart> Parts;
};

// rem <comment>
void AppendCommentLine(std::string& out, std::string_view comment);
// The lines, each ended by CR LF but the last, that run the command inner makes in each directory
// path leads to: pushd "<Base>" && ( ... for /d %%A in (<pattern>) do ( ... ) ... popd ). inner
// is handed the source directory, relative to where the levels stand (%%A\...\), and the
// destination directory, both as the command must name them.
using TInnerCommand = std::string (*)(std::string_view source, std::string_view dest,
                                      const void* context);
void AppendPatternBlock(std::string& out, const TPatternPath& path, TInnerCommand inner,
                        const void* context);

// One level of a block read back: a pushd into Enter (relative; none when empty), then for /d over
// the directories Pattern matches there, each named by Variable (%%A, %%B, ...).
struct TScriptLevel {
  std::string Enter;
  std::string Pattern;
  std::string Variable;
};

// A command of a script read back: a directory made, or a file copied into Dest (a directory).
struct TScriptCommand {
  bool MakeDir = false;
  bool Xcopy = false;
  std::string Base;                  // where the levels begin (a block's pushd); empty for a line
  std::vector<TScriptLevel> Levels;  // none for a line
  // The source (a file's path, its name perhaps a pattern) and the destination directory; within
  // a block each may hold the levels' variables.
  std::string Source;
  std::string Dest;
  size_t Line = 0;  // the 1-based number of the line that holds the command itself
};

// Whether line may be a line of a script: false for one that every script's reading refuses
// (ReadScript fails at it), so that a reader can stop at it without reading further.
bool MayBeScriptLine(std::string_view line);

// Reads a script's lines (the program's text) into its commands, in their order. False, with the
// 1-based number of the line, at the first line that is none of the program's, at a block cut
// short, or at a level deeper than any path the interpreter can name.
bool ReadScript(const std::vector<std::string>& lines, std::vector<TScriptCommand>& commands,
                size_t& badLine);

}  // namespace veltrix
