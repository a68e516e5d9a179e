#include "select/wildcard_script.h"

#include "platform/utf8.h"
#include "util/destination.h"
#include "util/text.h"
#include "winnames/batchtext.h"
#include "winnames/wildcard.h"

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
std::string Pattern(LocaleTexts& texts, std::string_view text, Special special) {
  std::string pattern;
  std::string written;
  for (size_t i = 0, length = 1; i < text.size(); i += length) {
    char32_t c = DecodeUtf8At(text, i, length);
    std::string_view character = text.substr(i, length);
    written.clear();
    bool keep = c < 0x80 ? !special(text[i]) : texts.ToBatchText(character, written);
    if (keep) {
      pattern += character;
    } else {
      // A character beyond 16 bits is two UTF-16 units; a byte that is no UTF-8 is one.
      pattern += c >= 0x10000 && c != kNotUtf8 ? "??" : "?";
    }
  }
  return pattern;
}

// pattern (UTF-8, with '?') in the interpreter's code page, % doubled.
std::string PatternBatchText(LocaleTexts& texts, std::string_view pattern) {
  std::string text;
  for (char c : pattern) {
    text += c;
    if (c == '%') text += '%';
  }
  std::string out;
  texts.ToBatchText(text, out);
  return out;
}

// Whether pattern picks name alone among everything the command interpreter sees in dir that is
// of its kind: for /d matches directories, copy and xcopy files. The file system is asked too
// where it can tell. for /d passes over hidden and system directories, so no pattern reaches one.
bool PicksAlone(const TScriptPlace& place, std::string_view dir, std::string_view pattern,
                std::string_view name, bool directory) {
  if (place.Listings == nullptr) return false;
  auto found = place.Listings->find(std::string(dir));
  if (found == place.Listings->end() || !found->second.Complete()) return false;
  const TPatternListing& listing = found->second;
  if (directory) {
    for (const TNameEntry& entry : listing.Entries()) {
      if (entry.HiddenOrSystem && entry.Name == name) return false;
    }
  }
  if (!listing.PicksOnly(pattern, name, directory)) return false;
  if (place.Files == nullptr) return true;
  int matches =
      place.Files->CountPatternMatches(std::string(dir) + std::string(pattern), directory);
  return matches < 0 || matches == 1;
}

}  // namespace

std::string_view MakePatternPath(LocaleTexts& texts, std::string_view dir,
                                 const TScriptPlace& place, TPatternPath& path) {
  const std::string_view root = place.SourceRoot;
  std::string rootText;
  if (!dir.starts_with(root) || !AppendBatchText(texts, rootText, root)) return kCannotReadBack;
  path = {};
  std::string prefix(root);
  bool patterned = false;
  for (size_t start = root.size(); start < dir.size();) {
    size_t end = dir.find('\\', start);
    if (end == std::string_view::npos) end = dir.size();
    std::string_view name = dir.substr(start, end - start);
    std::string text;
    // Inside a for block a '%' would stand next to the block's variables (%%A), where cmd could
    // read it as one: there a name with one is reached through its pattern as well.
    bool plain = AppendBatchText(texts, text, name) &&
                 !(patterned && name.find('%') != std::string_view::npos);
    if (!plain && !patterned) {
      patterned = true;
      std::string dest = DestinationDirectory(place.DestPath, prefix);
      if (!AppendBatchText(texts, path.Base, prefix) ||
          !AppendBatchText(texts, path.DestBase, dest)) {
        return kCannotReadBack;
      }
      if (dest.find('%') != std::string::npos) return kNoExactPattern;
    }
    if (patterned) {
      if (plain) {
        path.Parts.push_back({text, false});
      } else {
        std::string pattern = Pattern(texts, name, IsSpecialInForSet);
        if (!PicksAlone(place, prefix, pattern, name, true)) return kNoExactPattern;
        path.Parts.push_back({PatternBatchText(texts, pattern), true});
      }
    }
    prefix.append(name);
    prefix += '\\';
    start = end + 1;
  }
  return patterned ? std::string_view() : kCannotReadBack;
}

std::string_view MakeFilePattern(LocaleTexts& texts, std::string_view dir, std::string_view name,
                                 bool inBlock, const TScriptPlace& place, std::string& pattern) {
  std::string raw = Pattern(texts, name, [inBlock](char c) { return inBlock && c == '%'; });
  if (!PicksAlone(place, dir, raw, name, false)) return kNoExactPattern;
  pattern = PatternBatchText(texts, raw);
  return {};
}

std::string FilePatternText(LocaleTexts& texts, std::string_view name, bool inBlock) {
  return PatternBatchText(texts,
                          Pattern(texts, name, [inBlock](char c) { return inBlock && c == '%'; }));
}

std::string PatternCopyBlock(LocaleTexts& texts, std::string_view comment,
                             const TPatternPath* dirPath, std::string_view dir,
                             std::string_view dest, std::string_view file, bool xcopy) {
  std::string out;
  AppendCommentLine(out, PatternBatchText(texts, Pattern(texts, comment, IsSpecialInComment)));
  const TCopyKind kind = xcopy ? TCopyKind::kXcopy : TCopyKind::kCopyInto;
  if (dirPath == nullptr) {
    AppendCopyCommand(out, kind, std::string(dir) + std::string(file), dest);
    return out;
  }
  struct TCopy {
    std::string_view File;
    TCopyKind Kind;
  } copy{file, kind};
  AppendPatternBlock(
      out, *dirPath,
      [](std::string_view source, std::string_view destination, const void* context) {
        const auto& c = *static_cast<const TCopy*>(context);
        std::string line;
        AppendCopyCommand(line, c.Kind, std::string(source) + std::string(c.File), destination);
        return line;
      },
      &copy);
  return out;
}

std::string PatternMakeDirBlock(LocaleTexts& texts, std::string_view comment,
                                const TPatternPath& dirPath) {
  std::string out;
  AppendCommentLine(out, PatternBatchText(texts, Pattern(texts, comment, IsSpecialInComment)));
  AppendPatternBlock(
      out, dirPath,
      [](std::string_view, std::string_view destination, const void*) {
        std::string line;
        AppendMdLine(line, destination);
        return line;
      },
      nullptr);
  return out;
}

}  // namespace veltrix
