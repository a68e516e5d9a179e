// Every kind of line the program writes in VeltrixCopy.cmd is read back to the same source and
// destination, and what is none of its lines is refused with its number.
#include <gtest/gtest.h>

#include "util/text.h"
#include "winnames/script_syntax.h"

namespace veltrix {
namespace {

// The lines of text, split at CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string CopyInto(std::string_view source, std::string_view dest, const void* context) {
  std::string line;
  AppendCopyCommand(line, *static_cast<const TCopyKind*>(context),
                    std::string(source) + "song?s.mp3", dest);
  return line;
}

TEST(ScriptSyntax, EveryKindOfLineIsReadBackToItsSourceAndDestination) {
  std::string script;
  auto add = [&script](const std::string& line) { script += line + "\r\n"; };
  std::string line;
  AppendMdLine(line, "E:\\OUT\\DATA");
  add(line);
  line.clear();
  AppendCopyCommand(line, TCopyKind::kCopy, "C:\\DATA\\100%%.txt", "E:\\OUT\\DATA");
  add(line);
  line.clear();
  AppendCopyCommand(line, TCopyKind::kXcopy, "C:\\DATA\\.hidden", "E:\\OUT\\DATA");
  add(line);
  line.clear();
  AppendCommentLine(line, "C:\\DATA\\John?s.txt");
  AppendCopyCommand(line, TCopyKind::kCopyInto, "C:\\DATA\\John?s.txt", "E:\\OUT\\DATA");
  add(line);
  // Two levels of for /d, with a plain name between them, and one level for an MD block.
  TPatternPath nested{
      "C:\\DATA\\", "E:\\OUT\\DATA", {{"Guns?N??Roses", true}, {"live", false}, {"?ód?", true}}};
  line.clear();
  const TCopyKind xcopy = TCopyKind::kXcopy;
  AppendPatternBlock(line, nested, CopyInto, &xcopy);
  add(line);
  TPatternPath one{"C:\\DATA\\", "E:\\OUT\\DATA", {{"??", true}}};
  line.clear();
  AppendPatternBlock(
      line, one,
      [](std::string_view, std::string_view dest, const void*) {
        std::string md;
        AppendMdLine(md, dest);
        return md;
      },
      nullptr);
  add(line);

  std::vector<TScriptCommand> commands;
  size_t bad = 0;
  ASSERT_TRUE(ReadScript(Lines(script), commands, bad)) << "line " << bad << "\n" << script;
  ASSERT_EQ(commands.size(), 6u);
  EXPECT_TRUE(commands[0].MakeDir);
  EXPECT_EQ(commands[0].Dest, "E:\\OUT\\DATA");
  EXPECT_EQ(commands[1].Source, "C:\\DATA\\100%.txt");  // %% read back as %
  EXPECT_EQ(commands[1].Dest, "E:\\OUT\\DATA");
  EXPECT_FALSE(commands[1].Xcopy);
  EXPECT_TRUE(commands[2].Xcopy);
  EXPECT_EQ(commands[2].Dest, "E:\\OUT\\DATA");
  EXPECT_EQ(commands[3].Source, "C:\\DATA\\John?s.txt");
  EXPECT_EQ(commands[3].Dest, "E:\\OUT\\DATA");
  const TScriptCommand& block = commands[4];
  EXPECT_TRUE(block.Xcopy);
  EXPECT_EQ(block.Base, "C:\\DATA\\");
  ASSERT_EQ(block.Levels.size(), 2u);
  EXPECT_EQ(block.Levels[0].Enter, "");
  EXPECT_EQ(block.Levels[0].Pattern, "Guns?N??Roses");
  EXPECT_EQ(block.Levels[0].Variable, "%%A");
  EXPECT_EQ(block.Levels[1].Enter, "%%A\\live");
  EXPECT_EQ(block.Levels[1].Pattern, "?ód?");
  EXPECT_EQ(block.Levels[1].Variable, "%%B");
  EXPECT_EQ(block.Source, "%%B\\song?s.mp3");
  EXPECT_EQ(block.Dest, "E:\\OUT\\DATA\\%%A\\live\\%%B");
  EXPECT_TRUE(commands[5].MakeDir);
  EXPECT_EQ(commands[5].Dest, "E:\\OUT\\DATA\\%%A");

  // A block cut short, and lines the program never writes.
  std::vector<std::string> lines = Lines(script);
  std::vector<std::string> cut(lines.begin(), lines.end() - 3);
  commands.clear();
  EXPECT_FALSE(ReadScript(cut, commands, bad));
  EXPECT_EQ(bad, cut.size());
  for (const char* foreign : {"del /s /q C:\\", "copy \"a\" \"b\"", "MD  \"x\" extra",
                              "xcopy \"a\"    \"b\\\"", "@echo off"}) {
    commands.clear();
    EXPECT_FALSE(ReadScript({lines[0], foreign}, commands, bad)) << foreign;
    EXPECT_EQ(bad, 2u) << foreign;
  }
}

}  // namespace
}  // namespace veltrix
