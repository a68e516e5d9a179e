#include "select/wildcard_script.h"

#include "platform/platform.h"
#include "select/batchtext.h"
#include "select/selection.h"
#include "util/runstate.h"
#include "util/text.h"
#include "util/wildcard.h"

namespace veltrix {

namespace {

// The characters that end or split a word of a for set outside double quotes, or that the
// interpreter acts on there; in a pattern of a for set each stands as '?'.
bool IsSpecialInForSet(char c) {
  return std::string_view(" \t,;=()&|<>^%!\"").find(c) != std::string_view::npos;
}

// The characters a comment line must not hold: % is expanded even there, and ^ at its end would
// join the next line to it.
bool IsSpecialInComment(char c) {
  return std::string_view("^%&|<>\"").find(c) != std::string_view::npos;
}

// text (UTF-8) with every character the script cannot write as one '?' for each of its UTF-16
// units, and every ASCII character special says so as '?'.
template <typename Special>
std::string Pattern(std::string_view text, Special special) {
  std::string pattern;
  std::string written;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0xF0) {
      n = 4;
    } else if (b >= 0xE0) {
      n = 3;
    } else if (b >= 0xC0) {
      n = 2;
    }
    if (i + n > text.size()) n = 1;
    std::string_view character = text.substr(i, n);
    written.clear();
    bool keep = n == 1 && b < 0x80 ? !special(text[i])
                                   : Platform::Current().ToBatchText(character, written);
    if (keep) {
      pattern += character;
    } else {
      pattern += n == 4 ? "??" : "?";  // a character beyond 16 bits is two UTF-16 units
    }
    i += n;
  }
  return pattern;
}

// pattern (UTF-8, with '?') in the interpreter's code page, % doubled.
std::string PatternBatchText(std::string_view pattern) {
  std::string text;
  for (char c : pattern) {
    text += c;
    if (c == '%') text += '%';
  }
  std::string out;
  Platform::Current().ToBatchText(text, out);
  return out;
}

// Whether pattern picks name alone among the entries of dir of its kind: for /d matches
// directories, copy and xcopy files. The file system is asked too where it can tell. for /d passes
// over hidden and system directories, so no pattern reaches one.
bool PicksAlone(std::string_view dir, std::string_view pattern, std::string_view name,
                bool directory) {
  auto listing = RunState.WildcardListings.find(std::string(dir));
  if (listing == RunState.WildcardListings.end()) return false;
  std::vector<std::string> sameKind;
  for (const TListedName& entry : listing->second) {
    if (entry.Directory != directory) continue;
    if (directory && entry.HiddenOrSystem && entry.Name == name) return false;
    sameKind.push_back(entry.Name);
  }
  if (!PatternPicksOnly(pattern, name, sameKind)) return false;
  int matches =
      Platform::Current().CountPatternMatches(std::string(dir) + std::string(pattern), directory);
  return matches < 0 || matches == 1;
}

using TInner = std::string (*)(std::string_view rel, std::string_view dest, const void* context);

// Appends, at indent, the lines that run inner in each directory parts[from] on lead to, from the
// current directory, where rel leads to parts[from]'s directory; dest is that directory's
// destination. Each level is a block of its own, so that what ends it cannot be read as part of
// the command before.
void AppendLevels(std::string& out, const std::vector<TPatternPath::TPart>& parts, size_t from,
                  std::string rel, std::string dest, char variable, const std::string& indent,
                  TInner inner, const void* context) {
  size_t next = from;
  while (next < parts.size() && !parts[next].Pattern) {
    rel += parts[next].Text + "\\";
    dest += "\\" + parts[next].Text;
    ++next;
  }
  if (next == parts.size()) {
    out += indent + inner(rel, dest, context) + "\r\n";
    return;
  }
  std::string inside = indent;
  bool enter = !rel.empty();
  if (enter) {
    rel.pop_back();
    out += indent + "pushd \"" + rel + "\" && (\r\n";
    inside += "  ";
  }
  std::string var = std::string("%%") + variable;
  out += inside + "for /d " + var + " in (" + parts[next].Text + ") do (\r\n";
  AppendLevels(out, parts, next + 1, var + "\\", dest + "\\" + var, static_cast<char>(variable + 1),
               inside + "  ", inner, context);
  out += inside + ")\r\n";
  if (enter) out += inside + "popd\r\n" + indent + ")\r\n";
}

// The lines that run inner in the directory path leads to, from the current directory, which
// they leave as it was.
void AppendBlock(std::string& out, const TPatternPath& path, TInner inner, const void* context) {
  out += "pushd \"" + path.Base + "\" && (\r\n";
  AppendLevels(out, path.Parts, 0, "", path.DestBase, 'A', "  ", inner, context);
  out += "  popd\r\n)";
}

struct TCopyContext {
  std::string_view File;
  bool Xcopy;
};

std::string CopyCommand(std::string_view source, std::string_view dest, bool xcopy) {
  std::string line = xcopy ? "xcopy \"" : "copy \"";
  line += source;
  line += "\"    \"";
  line += dest;
  line += xcopy ? "\\\" /h /k /y" : "\\\"";
  return line;
}

}  // namespace

std::string_view MakePatternPath(std::string_view dir, std::string_view root, TPatternPath& path) {
  std::string rootText;
  if (!dir.starts_with(root) || !AppendBatchText(rootText, root)) return kCannotReadBack;
  path = {};
  std::string prefix(root);
  bool patterned = false;
  for (size_t start = root.size(); start < dir.size();) {
    size_t end = dir.find('\\', start);
    if (end == std::string_view::npos) end = dir.size();
    std::string_view name = dir.substr(start, end - start);
    std::string text;
    bool plain = AppendBatchText(text, name);
    if (!plain && !patterned) {
      patterned = true;
      if (!AppendBatchText(path.Base, prefix) ||
          !AppendBatchText(path.DestBase, MapToDestDir(prefix))) {
        return kCannotReadBack;
      }
    }
    if (patterned) {
      if (plain) {
        path.Parts.push_back({text, false});
      } else {
        std::string pattern = Pattern(name, IsSpecialInForSet);
        if (!PicksAlone(prefix, pattern, name, true)) return kNoExactPattern;
        path.Parts.push_back({PatternBatchText(pattern), true});
      }
    }
    prefix.append(name);
    prefix += '\\';
    start = end + 1;
  }
  return patterned ? std::string_view() : kCannotReadBack;
}

std::string_view MakeFilePattern(std::string_view dir, std::string_view name,
                                 std::string& pattern) {
  std::string raw = Pattern(name, [](char) { return false; });
  if (!PicksAlone(dir, raw, name, false)) return kNoExactPattern;
  pattern = PatternBatchText(raw);
  return {};
}

std::string PatternCopyBlock(std::string_view comment, const TPatternPath* dirPath,
                             std::string_view dir, std::string_view dest, std::string_view file,
                             bool xcopy) {
  std::string out = "rem " + PatternBatchText(Pattern(comment, IsSpecialInComment)) + "\r\n";
  if (dirPath == nullptr) {
    out += CopyCommand(std::string(dir) + std::string(file), dest, xcopy);
    return out;
  }
  TCopyContext context{file, xcopy};
  AppendBlock(
      out, *dirPath,
      [](std::string_view rel, std::string_view destination, const void* c) {
        const auto& copy = *static_cast<const TCopyContext*>(c);
        return CopyCommand(std::string(rel) + std::string(copy.File), destination, copy.Xcopy);
      },
      &context);
  return out;
}

std::string PatternMakeDirBlock(std::string_view comment, const TPatternPath& dirPath) {
  std::string out = "rem " + PatternBatchText(Pattern(comment, IsSpecialInComment)) + "\r\n";
  AppendBlock(
      out, dirPath,
      [](std::string_view, std::string_view destination, const void*) {
        return "MD \"" + std::string(destination) + "\"";
      },
      nullptr);
  return out;
}

}  // namespace veltrix
