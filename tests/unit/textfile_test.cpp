#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fault_platform.h"
#include "support/fixture_tree.h"
#include "support/memory_file_system.h"
#include "util/failure.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::TempDir;

// Each test works in a directory of its own, the current one, like a run.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr);
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(oldCwd_), 0); }

  std::vector<std::string> ReadLines(const std::string& content) {
    testing::MakeFileWithText("in.txt", content);
    TTextFile file("in.txt");
    EXPECT_TRUE(file.TryOpenRead(os_, os_));
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLn());
    file.Close();
    return lines;
  }

  TempDir dir_;
  char oldCwd_[4096];
  Platform& os_ = Platform::Current();  // the system's files, and its texts
};

TEST_F(TextFileTest, LineReadingRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string content;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // last line without a line end
      {"a\rb\r\n", {"ab"}},    // a lone CR is dropped
      {"a\r", {"a"}},
      {"\r\n\r\n", {"", ""}},
      {"a\x1a"
       "b\r\nc",
       {"a"}},  // Ctrl-Z ends the file
      {"\x1a"
       "a",
       {}},
      {"a\r\n\x1a", {"a"}},
      {"a\n\rb", {"a", "b"}},
      {std::string(200000, 'x') + "\r\ny", {std::string(200000, 'x'), "y"}},  // no length limit
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.content), c.lines);
}

TEST_F(TextFileTest, CrLfEverywhereAndABufferOf128Bytes) {
  // Files that write what they are handed at once, so that the disk shows each hand-over.
  testing::FaultPlatform atOnce(Platform::Current(), {});
  TTextFile file("out.txt");
  file.Create(atOnce, atOnce);
  file.Write("abc");
  file.WriteLn("def");
  EXPECT_EQ(testing::ReadFile("out.txt"), "");  // still in the buffer
  file.Flush();
  EXPECT_EQ(testing::ReadFile("out.txt"), "abcdef\r\n");
  file.Write(std::string(130, 'y'));
  EXPECT_EQ(testing::ReadFile("out.txt").size(), 8u + 128u);  // one full buffer written out
  file.WriteLn();
  file.Close();
  EXPECT_EQ(testing::ReadFile("out.txt"), "abcdef\r\n" + std::string(130, 'y') + "\r\n");
}

TEST_F(TextFileTest, FlushAndCloseWaitForTheBuffersHandedOver) {
  // Buffers that take a while to write, filled exactly: at the flush the file's own buffer is
  // empty, and only the buffer handed over is left to wait for. The size is looked at at once.
  constexpr size_t kBuffer = 4 << 20;
  const std::string line(kBuffer / 2 - 2, 'x');  // half a buffer with its line end
  for (int round = 0; round < 4; ++round) {
    TTextFile file("out.txt", kBuffer);
    file.Create(os_, os_);
    file.WriteLn(line);
    file.WriteLn(line);
    file.Flush();
    EXPECT_EQ(std::filesystem::file_size("out.txt"), kBuffer) << round;
    file.WriteLn(line);
    file.WriteLn(line);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size("out.txt"), 2 * kBuffer) << round;
  }
}

TEST_F(TextFileTest, CreateReplacesAnExistingFile) {
  testing::MakeFileWithText("out.txt", "old content that is longer");
  TTextFile file("out.txt");
  file.Create(os_, os_);
  file.WriteLn("new");
  file.Close();
  EXPECT_EQ(testing::ReadFile("out.txt"), "new\r\n");
}

TEST_F(TextFileTest, MisuseRaisesInputOutputFailures) {
  TTextFile missing("missing.txt");
  EXPECT_FALSE(missing.TryOpenRead(os_, os_));
  EXPECT_THROW(missing.Eof(), EInOutError);  // never opened: not open for input
  EXPECT_THROW(missing.ReadLn(), EInOutError);
  EXPECT_THROW(missing.Write("x"), EInOutError);
  EXPECT_THROW(missing.Close(), EInOutError);

  TTextFile file("out.txt");
  file.Create(os_, os_);
  EXPECT_THROW(file.Eof(), EInOutError);  // open for output only
  file.Close();
  EXPECT_THROW(file.Flush(), EInOutError);

  TTextFile inDirectory("sub");
  testing::MakeDir("sub");
  try {
    inDirectory.Create(os_, os_);
    FAIL() << "a directory was opened as a file";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("sub"), std::string::npos) << e.what();
  }
}

// The form of a Windows machine's files and console: é is one byte in each, another in each.
class CodePageTexts : public LocaleTexts {
 public:
  TLocaleSettings LocaleSettings() override { return {}; }
  int CompareTextIgnoreCase(std::string_view a, std::string_view b) override {
    return a.compare(b);
  }
  bool TextNeedsConversion() override { return true; }
  void AppendFileText(std::string& out, std::string_view text) override {
    out += Replaced(text, "\xc3\xa9", "\xe9");
  }
  std::string FromFileText(std::string_view text) override {
    return Replaced(text, "\xe9", "\xc3\xa9");
  }
  bool ToBatchText(std::string_view path, std::string& text) override {
    text += path;
    return true;
  }
  static std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
      if (text.substr(at, from.size()) == from) {
        out += to;
        at += from.size();
      } else {
        out += text[at++];
      }
    }
    return out;
  }
};

// A console whose standard output is kept, in the OEM code page's é.
class KeptConsole : public ConsoleStreams, public PlatformFile {
 public:
  PlatformFile& StandardOutput() override { return *this; }
  PlatformFile& StandardError() override { return *this; }
  bool StandardOutputIsConsole() override { return true; }
  std::string ToConsoleText(std::string_view text) override {
    return CodePageTexts::Replaced(text, "\xc3\xa9", "\x82");
  }
  std::string LastErrorText() override { return "the reader has gone"; }
  bool Write(std::string_view data) override {
    if (gone) return false;
    shown += data;
    return true;
  }
  bool Read(char*, size_t, size_t&) override { return false; }
  bool Close() override { return true; }

  std::string shown;
  bool gone = false;
};

// Each file converts by the texts it was opened with, the console by its own form; bytes never.
TEST(TextFileOnMemory, TextTakesTheFormOfWhereItIsWrittenAndReadsBack) {
  testing::MemoryFileSystem fs;
  fs.AddDirectory("C:\\RUN");
  CodePageTexts texts;
  TTextFile text("C:\\RUN\\text.txt");
  text.Create(fs, texts);
  text.WriteLn("caf\xc3\xa9");
  text.Close();
  EXPECT_EQ(fs.Contents("C:\\RUN\\text.txt"), "caf\xe9\r\n");
  TTextFile bytes("C:\\RUN\\bytes.txt", TTextFile::kOutputBufferSize, TTextForm::kBytes);
  bytes.Create(fs, texts);
  bytes.WriteLn("caf\xc3\xa9");
  bytes.Close();
  EXPECT_EQ(fs.Contents("C:\\RUN\\bytes.txt"), "caf\xc3\xa9\r\n");

  TTextFile back("C:\\RUN\\text.txt");
  ASSERT_TRUE(back.TryOpenRead(fs, texts));
  EXPECT_EQ(back.ReadLn(), "caf\xc3\xa9");
  EXPECT_TRUE(back.Eof());
  back.Close();

  KeptConsole console;
  TTextFile out("standard output");
  out.AttachStandardOutput(console, texts, true);
  out.WriteLn("caf\xc3\xa9");
  EXPECT_EQ(console.shown, "caf\x82\r\n");
  // A reader that has gone fails the console once, with the console's reason; then nothing more.
  console.gone = true;
  try {
    out.WriteLn("x");
    FAIL() << "a failed console write was taken for written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write standard output: the reader has gone");
  }
  EXPECT_NO_THROW(out.WriteLn("y"));
}

// A write or a read that fails half way is raised with the file system's words: a file cut short
// is never closed as whole, nor read as one that ends early.
TEST(TextFileOnMemory, AFailureHalfWayIsRaisedNeverTakenForTheEnd) {
  testing::MemoryFileSystem fs;
  fs.AddDirectory("C:\\RUN");
  CodePageTexts texts;
  fs.FailWriting("C:\\RUN\\out.txt", "the disk is full");
  TTextFile file("C:\\RUN\\out.txt", 16);
  file.Create(fs, texts);
  file.WriteLn("0123456789");  // within the buffer
  try {
    file.WriteLn("0123456789");
    FAIL() << "a failed write was taken for written";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write C:\\RUN\\out.txt: the disk is full");
  }
  EXPECT_THROW(file.Close(), EInOutError);

  fs.AddFile("C:\\RUN\\in.txt", "first line\r\nsecond line\r\n");
  fs.FailReadingAfter("C:\\RUN\\in.txt", 5, "a bad sector");
  TTextFile in("C:\\RUN\\in.txt");
  ASSERT_TRUE(in.TryOpenRead(fs, texts));
  try {
    const std::string line = in.ReadLn();
    FAIL() << "a failed read ended the file at \"" << line << "\"";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read C:\\RUN\\in.txt: a bad sector");
  }
}

}  // namespace
}  // namespace veltrix
