// The media's scripts taking their names on a file system in memory: all of a run's or none,
// whatever stops the publishing or the run before it.
#include "select/script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/run_files.h"
#include "support/memory_file_system.h"
#include "util/failure.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;

const char* const kRun = "C:\\RUN\\";

// Two media, each with its .cmd written under its partial name and its .sh written whole beside
// it, in C:\RUN.
struct TwoMedia {
  TwoMedia() {
    fs_.AddDirectory("C:\\RUN");
    fs_.SetCurrentDirectory("C:\\RUN");
    for (int32_t m = 1; m <= 2; ++m) {
      TMedium& medium = *scripts_.Media.emplace_back(std::make_unique<TMedium>(m));
      medium.ScriptFile.Create(fs_);
      medium.ScriptFile.WriteLn("copy medium " + std::to_string(m));
      medium.ScriptWhole = true;
      const std::string sh = MediumFileName(kShellScriptName, m);
      fs_.AddFile(kRun + sh + ".partial", "sh of medium " + std::to_string(m));
      scripts_.SideFiles.push_back({m, sh + ".partial", sh});
    }
  }

  // Every script and side file of both media, published or partial: which of them stand.
  std::vector<std::string> Standing() {
    std::vector<std::string> standing;
    for (int32_t m = 1; m <= 2; ++m) {
      for (const char* format : {kScriptName, kShellScriptName}) {
        const std::string name = MediumFileName(format, m);
        for (const std::string& file : {name, name + ".partial"}) {
          if (fs_.Exists(kRun + file)) standing.push_back(file);
        }
      }
    }
    return standing;
  }

  MemoryFileSystem fs_;
  TRunScripts scripts_;
};

class PublishTest : public ::testing::Test, public TwoMedia {};

TEST_F(PublishTest, EveryScriptTakesItsNameWithItsOwnContents) {
  PublishScripts(scripts_, fs_);
  EXPECT_EQ(Standing(), (std::vector<std::string>{"VeltrixCopy.cmd", "VeltrixCopy.sh",
                                                  "VeltrixCopy2.cmd", "VeltrixCopy2.sh"}));
  EXPECT_EQ(fs_.Contents("C:\\RUN\\VeltrixCopy2.cmd"), "copy medium 2\r\n");
  EXPECT_EQ(fs_.Contents("C:\\RUN\\VeltrixCopy2.sh"), "sh of medium 2");
  EXPECT_TRUE(scripts_.SideFiles.empty());
}

// The second medium's .sh is gone before it takes its name: the first medium's scripts, already
// published, go too, and the failure is raised.
TEST_F(PublishTest, OneThatCannotTakeItsNameLeavesNone) {
  ASSERT_TRUE(fs_.RemoveFile("C:\\RUN\\VeltrixCopy2.sh.partial"));
  EXPECT_THROW(PublishScripts(scripts_, fs_), EInOutError);
  EXPECT_EQ(Standing(), std::vector<std::string>{});
}

TEST(Publish, AfterAFailureScriptsStandOnlyWhereEveryOneWasWhole) {
  struct Case {
    const char* what;
    bool interrupted;
    bool secondWhole;
    std::vector<std::string> standing;
  } cases[] = {
      {"every medium whole",
       false,
       true,
       {"VeltrixCopy.cmd", "VeltrixCopy.sh", "VeltrixCopy2.cmd", "VeltrixCopy2.sh"}},
      {"a stop", true, true, {}},
      {"the second medium cut short", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoMedia run;
    run.scripts_.Media[1]->ScriptWhole = c.secondWhole;
    SettleScripts(run.scripts_, c.interrupted, run.fs_);
    EXPECT_EQ(run.Standing(), c.standing);
  }
}

}  // namespace
}  // namespace veltrix
