// One medium's formats written on a file system in memory: a format that cannot be written leaves
// nothing of the medium once the run settles its scripts, and a whole medium's files stand beside
// its .cmd under their partial names.
#include "select/media_scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "select/script.h"
#include "select/selection.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/blocks.h"
#include "util/failure.h"
#include "winnames/wildcard.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;

// Every file of medium 1 the run writes in C:\RUN, published or partial, that stands.
std::vector<std::string> Standing(MemoryFileSystem& fs) {
  std::vector<std::string> standing;
  for (const char* format :
       {"VeltrixCopy.cmd", "VeltrixMedium.txt", "VeltrixCopy.sh", "VeltrixCopy.graft"}) {
    for (const std::string& name : {std::string(format), std::string(format) + ".partial"}) {
      if (fs.Exists("C:\\RUN\\" + name)) standing.push_back(name);
    }
  }
  return standing;
}

TEST(MediumFormats, AFormatThatCannotBeWrittenLeavesNothingOfItsMedium) {
  struct Case {
    const char* what;
    bool failOpening;  // otherwise writing fails, once the file is open
    std::string file;
  } cases[] = {
      {"none", false, ""},
      {"the .sh cannot be made", true, "VeltrixCopy.sh.partial"},
      {"the record cannot be written", false, "VeltrixMedium.txt.partial"},
      {"the path list, the last, cannot be written", false, "VeltrixCopy.graft.partial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddDirectory("C:\\RUN");
    fs.SetCurrentDirectory("C:\\RUN");
    if (!c.file.empty() && c.failOpening) fs.FailOpening("C:\\RUN\\" + c.file, "no room");
    if (!c.file.empty() && !c.failOpening) fs.FailWriting("C:\\RUN\\" + c.file, "no room");

    TList list;
    list.Add("C:\\SRC\\", "a.txt", 0x3A5C5000, 1);
    list.Add("C:\\SRC\\SUB\\", "b.txt", 0x3A5B5000, 1);
    const TWildcardListings listings;
    testing::MemoryTexts texts;
    TLineForms forms(texts, list, {"C:\\SRC\\", "E:\\OUT", &listings, &fs});
    TSelectionPolicy policy;
    policy.CapacityBlocks = DEFAULT_CAPACITY_BLOCKS;
    const TMediaPlan plan = PlanSelection(list, policy, forms);
    std::vector<TDestinations> dirs = PlaceFilesOnMedia(list, plan, "E:\\OUT", 1, texts);
    dirs[0].Settle();
    TMediumRecord head;
    head.Number = 1;
    head.Media = 1;
    head.SourceRoot = "C:\\SRC\\";
    head.Destination = "E:\\OUT";
    const TNativeRoots roots{"/src", "/out", "/run", true, 7};
    TRunScripts scripts;
    TMedium& medium = *scripts.Media.emplace_back(std::make_unique<TMedium>(1));
    const TMediumFiles files{1, plan.Media[0], list, dirs[0], "label"};
    const TMediumWriteJob job{files, head, &roots, true, medium.ScriptFile, scripts.SideFiles};
    if (c.file.empty()) {
      WriteMediumFormats(job, forms, fs);
      EXPECT_EQ(Standing(fs),
                (std::vector<std::string>{"VeltrixCopy.cmd.partial", "VeltrixMedium.txt.partial",
                                          "VeltrixCopy.sh.partial", "VeltrixCopy.graft.partial"}));
      EXPECT_EQ(scripts.SideFiles.size(), 3u);
      continue;
    }
    EXPECT_THROW(WriteMediumFormats(job, forms, fs), EInOutError);
    // Whatever failed, each side file stands only where the run knows of it, to remove.
    for (const TSideFile& side : scripts.SideFiles) {
      EXPECT_TRUE(fs.Exists("C:\\RUN\\" + side.PartialName)) << side.PartialName;
    }
    SettleScripts(scripts, false, fs);
    EXPECT_EQ(Standing(fs), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace veltrix
