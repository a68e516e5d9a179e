// A restore's scripts written on a file system in memory, in code pages a test chooses: the .cmd
// copies each file it can name, one its code page lacks through a wildcard, and says which it
// cannot; the .sh, where the system has paths of its own, copies every file.
#include "select/restore_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/restore_names.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "winnames/batchtext.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = text.find(end, start)) != std::string::npos; start = at + end.size()) {
    lines.push_back(text.substr(start, at - start));
  }
  return lines;
}

TEST(RestoreScriptsOnMemory, TheCmdCopiesWhatItCanNameAndSaysTheRestTheShCopiesEveryFile) {
  const std::vector<std::string_view> relatives = {"Docs\\a.txt", "Docs\\na\xC3\xAFve.txt",
                                                   "Docs\\a|b.txt", "100%.txt"};
  struct TCase {
    const char* What;
    std::vector<std::string> Lacking;  // what the .cmd's code page cannot write
    std::string NativeTarget;          // none: no .sh
    std::vector<std::string> Sources;  // what the .cmd's copies copy from, in order
  } cases[] = {
      {"a code page that writes every name, with a .sh",
       {},
       "/out",
       {"%root%Docs\\a.txt", "%root%Docs\\na\xC3\xAFve.txt", "%root%100%%.txt"}},
      {"a code page that lacks i with diaeresis, without a .sh",
       {"\xC3\xAF"},
       "",
       {"%root%Docs\\a.txt", "%root%Docs\\na?ve.txt", "%root%100%%.txt"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\RUN");
    fs.SetCurrentDirectory("C:\\RUN");
    MemoryTexts texts(c.Lacking);
    TRestoreScript script;
    script.Label = "Photos";
    script.Target = "C:\\OUT";
    script.NativeTarget = c.NativeTarget;
    script.Relatives = relatives;
    const std::vector<TCmdCannotRestore> cannot = WriteRestoreScripts(fs, texts, script);

    // A name no Windows file has is said, never passed over without a word.
    ASSERT_EQ(cannot.size(), 1u);
    EXPECT_EQ(cannot[0].File, 2u);
    EXPECT_EQ(cannot[0].Why, kCannotReadBack);
    std::vector<std::string> sources;
    for (const std::string& line : Lines(
             fs.Contents("C:\\RUN\\" + RestorePartialName(RestoreScriptName(1, ".cmd"))), "\r\n")) {
      if (!line.starts_with("copy \"")) continue;
      sources.push_back(line.substr(6, line.find('"', 6) - 6));
    }
    EXPECT_EQ(sources, c.Sources);

    const std::string sh = "C:\\RUN\\" + RestorePartialName(RestoreScriptName(1, ".sh"));
    EXPECT_EQ(fs.Exists(sh), !c.NativeTarget.empty());
    if (c.NativeTarget.empty()) continue;
    std::vector<std::string> copied;
    for (const std::string& line : Lines(fs.Contents(sh), "\n")) {
      if (line.starts_with("r '")) copied.push_back(line.substr(3, line.size() - 4));
    }
    EXPECT_EQ(copied, (std::vector<std::string>{"Docs/a.txt", "Docs/na\xC3\xAFve.txt",
                                                "Docs/a|b.txt", "100%.txt"}));
  }
}

}  // namespace
}  // namespace veltrix
