#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/fault_platform.h"
#include "support/fixture_tree.h"
#include "util/failure.h"
#include "util/textfile.h"

namespace veltrix {
namespace {

using testing::TempDir;

// The platform in use for as long as it lives; the one before is put back however the test ends.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& platform) : previous_(Platform::Install(&platform)) {}
  ~ScopedPlatform() { Platform::Install(previous_); }
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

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
    EXPECT_TRUE(file.TryOpenRead());
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLn());
    file.Close();
    return lines;
  }

  TempDir dir_;
  char oldCwd_[4096];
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
  ScopedPlatform installed(atOnce);
  TTextFile file("out.txt");
  file.Create();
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
    file.Create();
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
  file.Create();
  file.WriteLn("new");
  file.Close();
  EXPECT_EQ(testing::ReadFile("out.txt"), "new\r\n");
}

TEST_F(TextFileTest, MisuseRaisesInputOutputFailures) {
  TTextFile missing("missing.txt");
  EXPECT_FALSE(missing.TryOpenRead());
  EXPECT_THROW(missing.Eof(), EInOutError);  // never opened: not open for input
  EXPECT_THROW(missing.ReadLn(), EInOutError);
  EXPECT_THROW(missing.Write("x"), EInOutError);
  EXPECT_THROW(missing.Close(), EInOutError);

  TTextFile file("out.txt");
  file.Create();
  EXPECT_THROW(file.Eof(), EInOutError);  // open for output only
  file.Close();
  EXPECT_THROW(file.Flush(), EInOutError);

  TTextFile inDirectory("sub");
  testing::MakeDir("sub");
  try {
    inDirectory.Create();
    FAIL() << "a directory was opened as a file";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("sub"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace veltrix
