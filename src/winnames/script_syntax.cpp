#include "winnames/script_syntax.h"

namespace veltrix {

namespace {

constexpr std::string_view kArgumentGap = "\"    \"";
// More levels than a block has whose path the command interpreter can name: a path of 259 UTF-16
// units holds at most 129 names. A block read back is walked level by level, so this bounds how
// deep that goes.
constexpr size_t kMostLevels = 130;
constexpr std::string_view kXcopySwitches = " /h /k /y";

// The levels from parts[from] on, at indent; see AppendPatternBlock.
void AppendLevels(std::string& out, const std::vector<TPatternPath::TPart>& parts, size_t from,
                  std::string rel, std::string dest, char variable, const std::string& indent,
                  TInnerCommand inner, const void* context) {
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

// The text between the first pair of double quotes from pos on; false when there is none.
bool Quoted(std::string_view line, size_t& pos, std::string& text) {
  size_t open = line.find('"', pos);
  if (open == std::string_view::npos) return false;
  size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return false;
  text.assign(line.substr(open + 1, close - open - 1));
  pos = close + 1;
  return true;
}

// text with %% read back as %: what the interpreter does to a line outside a block.
std::string Undoubled(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    size_t percent = text.find("%%", at);
    if (percent == std::string_view::npos) percent = text.size() - 1;
    out.append(text.substr(at, percent + 1 - at));
    at = percent + 2;
  }
  return out;
}

std::string_view Trimmed(std::string_view line) {
  size_t start = line.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

// A copy, xcopy or MD line as AppendCopyCommand and AppendMdLine make them.
bool ReadCommandLine(std::string_view line, bool inBlock, TScriptCommand& command) {
  size_t pos = 0;
  std::string source;
  std::string dest;
  if (line.starts_with("MD  \"")) {
    if (!Quoted(line, pos, dest) || pos != line.size()) return false;
    command.MakeDir = true;
  } else if (line.starts_with("copy \"") || line.starts_with("xcopy \"")) {
    command.Xcopy = line.starts_with("xcopy");
    size_t gap = line.find(kArgumentGap);
    if (gap == std::string_view::npos) return false;
    source.assign(line.substr(line.find('"') + 1, gap - line.find('"') - 1));
    pos = gap + kArgumentGap.size() - 1;
    if (!Quoted(line, pos, dest)) return false;
    std::string_view rest = line.substr(pos);
    if (rest != (command.Xcopy ? kXcopySwitches : std::string_view())) return false;
    if (!dest.empty() && dest.back() == '\\' && dest.size() > 3) dest.pop_back();
  } else {
    return false;
  }
  command.Source = inBlock ? source : Undoubled(source);
  command.Dest = inBlock ? dest : Undoubled(dest);
  return true;
}

}  // namespace

void AppendMdLine(std::string& line, std::string_view dir) {
  line += "MD  \"";
  line += dir;
  line += '"';
}

void AppendCopyCommand(std::string& line, TCopyKind kind, std::string_view source,
                       std::string_view dest) {
  AppendCopyCommand(line, kind, source, {}, dest);
}

void AppendCopyCommand(std::string& line, TCopyKind kind, std::string_view sourceDir,
                       std::string_view sourceName, std::string_view dest) {
  line += kind == TCopyKind::kXcopy ? "xcopy \"" : "copy \"";
  line += sourceDir;
  line += sourceName;
  line += kArgumentGap;
  line += dest;
  // xcopy takes a destination that ends with a separator as a directory, and asks nothing; /h
  // copies hidden and system files, /k keeps the attributes, /y replaces without asking.
  if (kind != TCopyKind::kCopy) line += '\\';
  line += '"';
  if (kind == TCopyKind::kXcopy) line += kXcopySwitches;
}

void AppendCommentLine(std::string& out, std::string_view comment) {
  out += "rem ";
  out += comment;
  out += "\r\n";
}

void AppendPatternBlock(std::string& out, const TPatternPath& path, TInnerCommand inner,
                        const void* context) {
  out += "pushd \"" + path.Base + "\" && (\r\n";
  AppendLevels(out, path.Parts, 0, "", path.DestBase, 'A', "  ", inner, context);
  out += "  popd\r\n)";
}

bool MayBeScriptLine(std::string_view line) {
  const std::string_view text = Trimmed(line);
  for (std::string_view start :
       {"rem ", "MD  \"", "copy \"", "xcopy \"", "pushd \"", "for /d %%"}) {
    if (text.starts_with(start)) return true;
  }
  return text == ")" || text == "popd";
}

bool ReadScript(const std::vector<std::string>& lines, std::vector<TScriptCommand>& commands,
                size_t& badLine) {
  for (size_t i = 0; i < lines.size(); ++i) {
    badLine = i + 1;
    std::string_view line = lines[i];
    if (line.starts_with("rem ")) continue;
    TScriptCommand command;
    if (!line.starts_with("pushd \"")) {
      if (!ReadCommandLine(line, false, command)) return false;
      command.Line = i + 1;
      commands.push_back(std::move(command));
      continue;
    }
    // A block: its pushd, its levels, one command, and as many closing lines as it opened.
    size_t pos = 0;
    if (!Quoted(line, pos, command.Base) || line.substr(pos) != " && (") return false;
    int open = 1;
    bool haveCommand = false;
    std::string enter;
    while (open > 0) {
      if (++i == lines.size()) return false;  // cut short
      badLine = i + 1;
      std::string_view inner = Trimmed(lines[i]);
      if (inner == ")") {
        --open;
      } else if (inner == "popd") {
        continue;
      } else if (inner.starts_with("pushd \"")) {
        pos = 0;
        // A pushd comes before each level at most, and so opens no more than they do.
        if (!Quoted(inner, pos, enter) || inner.substr(pos) != " && (" ||
            open > static_cast<int>(2 * kMostLevels)) {
          return false;
        }
        ++open;
      } else if (inner.starts_with("for /d %%") && inner.size() > 10 && inner.ends_with(") do (")) {
        size_t in = inner.find(" in (");
        if (in != 10) return false;
        if (command.Levels.size() == kMostLevels) return false;
        TScriptLevel level{enter, std::string(inner.substr(15, inner.size() - 6 - 15)),
                           std::string(inner.substr(7, 3))};
        command.Levels.push_back(std::move(level));
        enter.clear();
        ++open;
      } else if (!haveCommand && ReadCommandLine(inner, true, command)) {
        command.Line = i + 1;
        haveCommand = true;
      } else {
        return false;
      }
    }
    if (!haveCommand || command.Levels.empty()) return false;
    commands.push_back(std::move(command));
  }
  return true;
}

}  // namespace veltrix
