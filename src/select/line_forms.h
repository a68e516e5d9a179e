// How the script writes each file it copies: a copy line, an xcopy line for a hidden or system
// file (which copy does not see), or a block that reaches it through wildcards where its code page
// lacks a character of the path; or why it cannot write one. Decided once for each entry that
// fits a medium, kept in the plan (TMediaPlan::Forms), and made into the .cmd's text from that
// decision.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/locale_texts.h"
#include "select/cannot_copy.h"
#include "select/planner.h"
#include "select/wildcard_script.h"
#include "util/filelist.h"

namespace veltrix {

// texts: the interpreter's code page, which every line is written in.
class TLineForms : public TCopyDecider {
 public:
  TLineForms(LocaleTexts& texts, const TList& list, TScriptPlace place);
  ~TLineForms() override;

  // Decides how the script writes entry i, or why it cannot.
  TCannotCopy Decide(size_t i, TLineForm& form) override;

  // The command that copies item, decided copyable, in the form the plan holds for it (its
  // Form), with a CR LF between its lines but none at its end.
  void AppendCommand(std::string& out, const TListItem& item);
  // The block that makes the destination of item's directory through wildcards; null where the
  // script names the directory itself.
  const TPatternPath* PatternPathOf(const TListItem& item);
  const TScriptPlace& Place() const { return place_; }
  LocaleTexts& Texts() const { return texts_; }

 private:
  struct TDirTexts;
  TDirTexts& DirTexts(const TListItem& item);

  LocaleTexts& texts_;
  const TList& list_;
  TScriptPlace place_;
  // Made once per source directory: by its number, and by its text for directories apart in the
  // list (the list's own text, which outlives this).
  std::unordered_map<std::string_view, std::unique_ptr<TDirTexts>> byText_;
  std::vector<TDirTexts*> byNumber_;
  std::string path_;    // room for an entry's path
  std::string source_;  // and for its source as the script writes it
};

}  // namespace veltrix
