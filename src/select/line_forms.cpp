#include "select/line_forms.h"

#include "util/destination.h"
#include "util/text.h"
#include "winnames/batchtext.h"
#include "winnames/script_syntax.h"

namespace veltrix {

// What the script's lines need of one source directory, made once per directory rather than once
// per file: the texts of the directory and of its destination (empty when the script cannot name
// either), or the wildcards that reach it, and their lengths.
struct TLineForms::TDirTexts {
  // Why the script cannot copy a file of this directory, whatever its name; kNone when it can.
  TCannotCopy Unnameable = TCannotCopy::kNone;
  std::string Source;  // the directory part, as the script writes it
  std::string Dest;    // its destination directory, as the script writes it
  // Where the script reaches the directory through wildcards only: how.
  std::unique_ptr<TPatternPath> Patterns;
  size_t SourceLength = 0;
  size_t DestLength = 0;
};

TLineForms::TLineForms(LocaleTexts& texts, const TList& list, TScriptPlace place)
    : texts_(texts), list_(list), place_(std::move(place)), byNumber_(list.DirCount(), nullptr) {}

TLineForms::~TLineForms() = default;

TLineForms::TDirTexts& TLineForms::DirTexts(const TListItem& item) {
  TDirTexts*& known = byNumber_[item.DirNumber];
  if (known != nullptr) return *known;
  std::string_view dir = list_.DirectoryOf(item);
  std::unique_ptr<TDirTexts>& made = byText_[dir];
  if (!made) {
    made = std::make_unique<TDirTexts>();
    std::string dest = DestinationDirectory(place_.DestPath, dir);
    // The destination's components below the destination are those of the source below its root.
    made->Unnameable = CannotCopyOf(WhyCannotAddressPath(dir));
    if (made->Unnameable == TCannotCopy::kNone && !texts_.InterpreterSeesName(dir)) {
      made->Unnameable = TCannotCopy::kCannotReadBack;
    }
    if (made->Unnameable == TCannotCopy::kNone && (!AppendBatchText(texts_, made->Source, dir) ||
                                                   !AppendBatchText(texts_, made->Dest, dest))) {
      // Wildcards stand only for what the interpreter's code page lacks: a name no Windows path
      // holds (a line feed, a control character, a '|') would reach the script's lines as it is,
      // and end a line or begin a command there.
      if (!IsWindowsPath(dir)) {
        made->Unnameable = TCannotCopy::kCannotReadBack;
      } else {
        auto patterns = std::make_unique<TPatternPath>();
        made->Unnameable = CannotCopyOf(MakePatternPath(texts_, dir, place_, *patterns));
        if (made->Unnameable == TCannotCopy::kNone) made->Patterns = std::move(patterns);
      }
    }
    made->SourceLength = Utf16Length(dir);
    made->DestLength = Utf16Length(dest);
  }
  known = made.get();  // the map never moves what it holds
  return *known;
}

TCannotCopy TLineForms::Decide(size_t i, TLineForm& form) {
  const TListItem& item = *list_[i];
  const TDirTexts& dir = DirTexts(item);
  if (dir.Unnameable != TCannotCopy::kNone) return dir.Unnameable;
  if (TCannotCopy why = CannotCopyOf(WhyCannotAddressName(item.Name()));
      why != TCannotCopy::kNone) {
    return why;
  }
  size_t nameLength = Utf16Length(item.Name());
  if (dir.SourceLength + nameLength > kMaxScriptPath) return TCannotCopy::kPathTooLong;
  if (dir.DestLength > kMaxScriptDirectory || dir.DestLength + 1 + nameLength > kMaxScriptPath) {
    return TCannotCopy::kDestinationTooLong;
  }
  const bool inBlock = dir.Patterns != nullptr;
  std::string& name = source_;
  name.clear();
  // Inside a for block a '%' would stand next to the block's variables (%%A): a name with one is
  // reached through its pattern there.
  const bool namePattern = !AppendBatchText(texts_, name, item.Name()) ||
                           (inBlock && item.Name().find('%') != std::string_view::npos);
  if (namePattern) {
    if (!IsWindowsPath(item.Name()) || !texts_.InterpreterSeesName(item.Name())) {
      return TCannotCopy::kCannotReadBack;
    }
    std::string pattern;
    std::string_view dirText = list_.DirectoryOf(item);
    if (TCannotCopy why =
            CannotCopyOf(MakeFilePattern(texts_, dirText, item.Name(), inBlock, place_, pattern));
        why != TCannotCopy::kNone) {
      return why;
    }
  }
  form = namePattern || inBlock ? TLineForm::kBlock
         : item.HiddenOrSystem  ? TLineForm::kXcopy
                                : TLineForm::kCopy;
  return TCannotCopy::kNone;
}

void TLineForms::AppendCommand(std::string& out, const TListItem& item) {
  const TDirTexts& dir = DirTexts(item);
  if (static_cast<TLineForm>(item.Form) != TLineForm::kBlock) {
    const TCopyKind kind = item.HiddenOrSystem ? TCopyKind::kXcopy : TCopyKind::kCopy;
    source_.clear();
    AppendBatchText(texts_, source_, item.Name());  // it can: it was decided so
    AppendCopyCommand(out, kind, dir.Source, source_, dir.Dest);
    return;
  }
  const bool inBlock = dir.Patterns != nullptr;
  std::string name;
  if (!AppendBatchText(texts_, name, item.Name()) ||
      (inBlock && item.Name().find('%') != std::string_view::npos)) {
    name = FilePatternText(texts_, item.Name(), inBlock);
  }
  path_.clear();
  list_.AppendPathName(path_, item);
  out += PatternCopyBlock(texts_, path_, dir.Patterns.get(), dir.Source, dir.Dest, name,
                          item.HiddenOrSystem);
}

const TPatternPath* TLineForms::PatternPathOf(const TListItem& item) {
  return DirTexts(item).Patterns.get();
}

}  // namespace veltrix
