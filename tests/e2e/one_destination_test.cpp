// Every medium of a run copies into the one destination, which the command interpreter finds with
// letter case ignored: names that are one to it are one place for every medium and every format,
// and /V finds each copy where the scripts put it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

namespace fs = std::filesystem;

// Docs and docs are one directory to the .cmd, which makes it as its first MD line spells it; the
// .sh puts both files there too, and /V finds them there.
TEST(OneDestination, TwoSpellingsOfADirectoryAreOnePlaceToVerify) {
  TempDir dir;
  MakeDir(dir / "src/Docs");
  MakeDir(dir / "src/docs");
  MakeFileWithText(dir / "src/Docs/a.txt", "a");
  MakeFileWithText(dir / "src/docs/b.txt", "b");
  MakeDir(dir / "run");
  ASSERT_EQ(RunProgram({dir / "src", dir / "out"}, dir / "run").ExitCode, 0);
  ASSERT_EQ(RunExecutable({"/bin/sh", "VeltrixCopy.sh"}, dir / "run", {}).ExitCode, 0);
  RunResult v = RunProgram({"/V"}, dir / "run");
  EXPECT_EQ(v.ExitCode, 0) << v.Out << ReadFile(dir / "run/verifyfile.txt");
  EXPECT_NE(v.Out.find("2 equal, 0 missing"), std::string::npos) << v.Out;

  // A copy that did split them is not the one the script makes.
  const std::string copied = dir / ("out/" + Upper(dir.Path().substr(1)) + "/SRC");
  const std::string twin = fs::exists(copied + "/Docs") ? "docs" : "Docs";
  const std::string made = twin == "docs" ? "Docs" : "docs";
  MakeDir(copied + "/" + twin);
  fs::rename(copied + "/" + made + "/b.txt", copied + "/" + twin + "/b.txt");
  EXPECT_EQ(RunProgram({"/V"}, dir / "run").ExitCode, 1);
}

// Names that are one to Windows on two media: the later medium would overwrite the earlier's
// copy in the destination both copy into, or put a directory where it put a file.
TEST(OneDestination, NamesOneToWindowsAreTakenOnceAcrossMedia) {
  struct Case {
    const char* newer;  // medium 1
    const char* older;  // would be medium 2
    const char* reason;
  } cases[] = {
      {"Index.html", "index.html",
       "another file of this medium or one before has the same name but for letter case"},
      {"x", "X/in.txt",
       "a directory in its path has the same name as another file of this medium or one before "
       "but for letter case"},
      {"Data/in.txt", "data", "a directory of this medium or one before has the same name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.older);
    TempDir dir;
    MakeDir(dir / "src");
    for (const char* name : {c.newer, c.older}) {
      fs::create_directories(fs::path(dir / "src/" + name).parent_path());
    }
    MakeFile(dir / ("src/" + std::string(c.newer)), 700 * 1024, "2021-01-02 00:00:00");
    MakeFile(dir / ("src/" + std::string(c.older)), 700 * 1024, "2021-01-01 00:00:00");
    MakeDir(dir / "run");
    RunResult r = RunProgram({dir / "src", dir / "out", "/S1", "/N3"}, dir / "run");
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_FALSE(Exists(dir / "run/VeltrixCopy2.cmd")) << r.Out;
    const std::string log = ReadFile(dir / "run/logfile.txt");
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_NE(
        r.Out.find("1 file is on no medium: Windows and its discs cannot hold its name or path"),
        std::string::npos)
        << r.Out;
  }
}

// The ISO path list names the source's files and the places below the destination: it is written
// where the destination is no path of the system, and the console says the .sh is not.
TEST(OneDestination, PathListsWithoutANativeDestination) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeFile(dir / "src/a.bin", 700 * 1024, "2021-01-02 00:00:00");
  MakeFile(dir / "src/b.bin", 700 * 1024, "2021-01-01 00:00:00");
  MakeDir(dir / "run");
  RunResult r = RunProgram({dir / "src", "E:\\backup", "/S1", "/N2", "/G"}, dir / "run");
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(ReadFile(dir / "run/VeltrixCopy.graft").find("/a.bin="), std::string::npos);
  EXPECT_NE(ReadFile(dir / "run/VeltrixCopy2.graft").find("/b.bin="), std::string::npos);
  EXPECT_FALSE(Exists(dir / "run/VeltrixCopy.sh"));
  EXPECT_NE(r.Out.find("Warning: no VeltrixCopy.sh was written for any medium: the destination "
                       "\"E:\\backup\" is no path of this system"),
            std::string::npos)
      << r.Out;
}

// The .cmd makes the destination below the directory the interpreter finds, with letter case
// ignored; the .sh below the one spelled so. Where those may differ, or the destination exists
// spelled otherwise, the run is refused.
TEST(OneDestination, ADestinationTheInterpreterFindsOtherwiseIsRefused) {
  TempDir dir;
  MakeDir(dir / "src");
  MakeFileWithText(dir / "src/a.txt", "a");
  MakeDir(dir / "Out");
  MakeDir(dir / "out");
  MakeDir(dir / "run");
  RunResult both = RunProgram({dir / "src", dir / "OUT/dest"}, dir / "run");
  EXPECT_EQ(both.ExitCode, 1);
  EXPECT_NE(both.Out.find("Error: Destination Path is below more than one directory when letter "
                          "case is ignored"),
            std::string::npos)
      << both.Out;
  EXPECT_FALSE(Exists(dir / "run/VeltrixCopy.cmd"));

  fs::remove(dir / "Out");
  RunResult exists = RunProgram({dir / "src", dir / "OUT"}, dir / "run");
  EXPECT_EQ(exists.ExitCode, 1);
  EXPECT_NE(exists.Out.find("Error: Destination Path Exists."), std::string::npos) << exists.Out;
  EXPECT_EQ(RunProgram({dir / "src", dir / "OUT/dest"}, dir / "run").ExitCode, 0);
}

}  // namespace
}  // namespace veltrix::testing
