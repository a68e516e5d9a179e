#include "util/wildcard.h"

#include "platform/case_fold.h"
#include "util/text.h"

namespace veltrix {

namespace {

constexpr char16_t kDosQm = u'>';   // stands for '?' once converted
constexpr char16_t kDosDot = u'"';  // stands for a '.' before a '?'

bool SameUnit(char16_t a, char16_t b) {
  return a == b || UpperCaseUnit(a) == UpperCaseUnit(b);
}

// FsRtlIsNameInExpression's rules for the DOS wildcards, on what is left of each side.
bool MatchDos(std::u16string_view p, std::u16string_view n) {
  while (!p.empty()) {
    char16_t c = p.front();
    if (c == kDosQm) {
      if (n.empty() || n.front() == u'.') {
        // At a dot or at the end, the run of DOS_QMs matches nothing.
        while (!p.empty() && p.front() == kDosQm) p.remove_prefix(1);
        continue;
      }
      p.remove_prefix(1);
      n.remove_prefix(1);
      continue;
    }
    if (c == kDosDot) {
      p.remove_prefix(1);
      if (n.empty()) continue;
      if (n.front() != u'.') return false;
      n.remove_prefix(1);
      continue;
    }
    if (n.empty() || !SameUnit(c, n.front())) return false;
    p.remove_prefix(1);
    n.remove_prefix(1);
  }
  return n.empty();
}

}  // namespace

bool MatchesWindowsPattern(std::u16string_view pattern, std::u16string_view name) {
  std::u16string converted(pattern);
  for (size_t i = 0; i < converted.size(); ++i) {
    if (converted[i] == u'?') {
      converted[i] = kDosQm;
    } else if (converted[i] == u'.' && i + 1 < converted.size() && converted[i + 1] == u'?') {
      converted[i] = kDosDot;
    }
  }
  return MatchDos(converted, name);
}

bool MatchesOneUnitPattern(std::u16string_view pattern, std::u16string_view name) {
  if (pattern.size() != name.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != u'?' && !SameUnit(pattern[i], name[i])) return false;
  }
  return true;
}

bool MatchesEitherRule(std::u16string_view pattern, std::u16string_view name) {
  return MatchesWindowsPattern(pattern, name) || MatchesOneUnitPattern(pattern, name);
}

bool PatternPicksOnly(std::string_view pattern, std::string_view name,
                      const std::vector<std::string>& names) {
  const std::u16string p = Utf16Units(pattern);
  bool found = false;
  for (const std::string& other : names) {
    const std::u16string n = Utf16Units(other);
    if (!MatchesEitherRule(p, n)) continue;
    if (other != name || found) return false;
    found = true;
  }
  return found;
}

bool SeenAsDirectory(TEntryKind kind) {
  return kind == TEntryKind::kDirectory || kind == TEntryKind::kLinkToDirectory ||
         kind == TEntryKind::kDanglingLink;
}

bool SeenAsFile(TEntryKind kind) {
  return kind != TEntryKind::kDirectory && kind != TEntryKind::kLinkToDirectory;
}

std::vector<std::string> MatchingNames(const std::vector<TNameEntry>& entries,
                                       std::string_view pattern, bool directories) {
  std::vector<std::string> found;
  const std::u16string p = Utf16Units(pattern);
  for (const TNameEntry& entry : entries) {
    if (directories ? !SeenAsDirectory(entry.Kind) : !SeenAsFile(entry.Kind)) continue;
    if (MatchesEitherRule(p, Utf16Units(entry.Name))) found.push_back(entry.Name);
  }
  return found;
}

}  // namespace veltrix
