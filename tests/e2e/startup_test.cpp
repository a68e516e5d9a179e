// The program's start: usage text, capacity, and the refusals that leave every file untouched.
#include <gtest/gtest.h>
#include <unistd.h>

#include "cmdline/switches.h"
#include "support/fixture_tree.h"

namespace veltrix::testing {
namespace {

const char kUsage[] =
    "\r\n"
    "VeltrixDate V1.20 12-31-2007\r\n"
    "Usage: VeltrixDate <sourcepath> <destpath> [excludelist] [/Snnn]\r\n"
    "Source Path must exist; Dest Path must _not_ exist\r\n"
    "Exclude list is a text file of paths on the source that are not to be included\r\n"
    "/Snnnn - specify media capacity as nnnn Mbytes. Default is 4570\r\n"
    "/H    -  This Help.\r\n";

// What the usage text tells after its first lines, in the Linux build's forms: every other switch.
const std::string kHelp =
    std::string(kUsage) +
    "/SCD /SDVD /SDVD9 /SBD /SBD50 /SBD100 -  the capacity of that disc, less its file systems' "
    "records\r\n"
    "/SFREE -  the free space of the destination's volume, in its clusters\r\n"
    "/Nk   -  make up to k media (2 to 99) in one run\r\n"
    "/F    -  fill each medium with every later file that fits\r\n"
    "/G    -  also write each medium's ISO path list (Linux)\r\n"
    "/C<KiB> -  count each file and directory in clusters of that many KiB\r\n"
    "/I    -  plan only the files no medium of the catalog holds\r\n"
    "/B<device> -  with /G, the drive the printed burn commands write to (/dev/sr0 without it)\r\n"
    "/L<label> -  the media's label (with /N, each one's number after it)\r\n"
    "/K<path> or -K/path -  the catalog; VeltrixCatalog.txt here without it\r\n"
    "/V[m] [root] -  check medium m (1 without m) against its source, and record it in the "
    "catalog; where no plan is here, the medium at root against its own record\r\n"
    "/W<text> -  list the catalog's files whose path holds text\r\n"
    "/R <target> [text] -  restore the newest version of the catalog's files (whose path holds "
    "text) into target\r\n"
    "/T<yyyy-mm-dd> -  with /R: the newest version last written on or before that day\r\n"
    "/? /Help -  this help, as /H\r\n";

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "src");
    MakeFile(dir_ / "src/a.txt", 100, "2007-03-02 10:30:00");
    MakeDir(dir_ / "run");
    MakeDir(dir_ / "exists");
    source_ = WinPath(dir_ / "src");
    dest_ = WinPath(dir_ / "out");
  }
  RunResult Run(const std::vector<std::string>& args) { return RunProgram(args, dir_ / "run"); }
  std::vector<std::string> RunDirFiles() { return ListDir(dir_ / "run"); }

  TempDir dir_;
  std::string source_;
  std::string dest_;
};

TEST_F(StartUpTest, UsageTextEndsTheRunWithNothingTouched) {
  std::vector<std::vector<std::string>> calls = {
      {},
      {source_},
      {source_, dest_, "/?"},
      {"/h", source_, dest_},
      {source_, dest_, "-H"},
      {"Z:\\no\\such", WinPath(dir_ / "exists"), "/Help"},  // even with wrong paths
      {source_, "/S700", "/H"},
      {source_, "/S700"},  // one path too few, and a switch that is one
      {"/data", "/H"},     // a switch that may be a path, with the help asked for
  };
  for (const auto& args : calls) {
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, kHelp);
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(RunDirFiles().empty());
  }
}

TEST_F(StartUpTest, ASwitchWhereAPathIsMissingIsNamedAndTheRunRefused) {
  // In cron, the usage text with exit code 0 would pass for a plan made.
  const std::string gone = "/zz-gone-" + std::to_string(getpid());
  auto readAsSwitch = [](const std::string& param, const std::string& path) {
    return "Error: \"" + param +
           "\" is read as a switch, one VeltrixDate cannot use; typed as a "
           "path it is \"" +
           path + "\".\r\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{gone, dest_}, kHelp + readAsSwitch(gone, gone + "/")},
      {{source_, "/nonexistent" + gone.substr(1)},  // /N, with no number of media
       kHelp +
           readAsSwitch("/nonexistent" + gone.substr(1), "/nonexistent" + gone.substr(1) + "/")},
      {{source_, "-data", "/Q"},
       kHelp + readAsSwitch("-data", "./-data") + readAsSwitch("/Q", "/Q/")},
      // A switch that takes text, with a value in Linux form, where no such directory is at the
      // root: a switch, and where a path is missing, named with the path's spelling.
      {{source_, "/Kdata" + gone.substr(1) + "/x"},
       kHelp + "Error: \"/Kdata" + gone.substr(1) +
           "/x\" is read as the switch /K; typed as a path "
           "it is \"/./Kdata" +
           gone.substr(1) + "/x\".\r\n"},
      {{source_, "/Wbackup" + gone.substr(1) + "/new"},  // a look-up, which takes no path
       "Error: /W looks up the catalog alone, and takes no path: \"" + source_ +
           "\".\r\nError: \"/Wbackup" + gone.substr(1) +
           "/new\" is read as the switch /W; typed as a path it is \"/./Wbackup" + gone.substr(1) +
           "/new\".\r\n"},
      {{source_, "/videos" + gone.substr(1)},  // /V with no medium's number: no check either
       readAsSwitch("/videos" + gone.substr(1), "/videos" + gone.substr(1) + "/")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, c.out);
    EXPECT_TRUE(RunDirFiles().empty());
  }
}

TEST_F(StartUpTest, ASwitchLetterAloneOrWithANumberIsASwitchWhateverTheRootHolds) {
  // /V98 checks medium 98 even where the root holds a directory of that name.
  if (Exists("/V98")) GTEST_SKIP() << "/V98 is this machine's own";
  RootDirectory exists("V98", false);
  RunResult r = Run({"/V98"});
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Out,
            "Error: VeltrixCopy98.cmd is not here: run VeltrixDate /V in the directory where the "
            "run left its files.\r\n");
}

TEST_F(StartUpTest, TheHelpNamesEverySwitchTheProgramKnows) {
  const RunResult help = Run({"/H"});
  ASSERT_EQ(help.ExitCode, 0);
  ASSERT_EQ(help.Out.rfind(kUsage, 0), 0u) << "the first lines stay as they are";
  const std::vector<std::string> lines = CrLfLines(help.Out.substr(std::string(kUsage).size()));
  // Whether a line of its own begins with the switch, or names it among the forms before its "-".
  auto named = [&](const std::string& form) {
    for (const std::string& line : lines) {
      const std::string forms = line.substr(0, line.find(" -  "));
      if ((" " + forms + " ").find(" " + form) != std::string::npos) return true;
    }
    return false;
  };
  // The switches and forms the README documents.
  for (const char* form :
       {"/N", "/F", "/G", "/C", "/I", "/L", "/K", "-K/", "/V", "/W", "/SFREE", "/SCD", "/SDVD ",
        "/SDVD9", "/SBD ", "/SBD50", "/SBD100", "/?", "/Help"}) {
    EXPECT_TRUE(named(form)) << form << " is missing from /H:\n" << help.Out;
  }
  // And any letter the command line takes as a switch's, known to its reader.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string form = std::string("/") + letter;
    if (!UnknownSwitches({"VeltrixDate", form}).empty() || letter == 'S' || letter == 'H') continue;
    EXPECT_TRUE(named(form)) << form << " is known to the reader but missing from /H";
  }
}

TEST_F(StartUpTest, ASwitchValueTheRunCannotUseIsRefusedNotIgnored) {
  const std::string missing = dir_ / "missing.txt";
  struct Case {
    std::vector<std::string> switches;
    std::string out;
  } cases[] = {
      {{"/I", "/K"},
       "Error: \"/K\" cannot be used: /K<path> or -K/path -  the catalog; VeltrixCatalog.txt here "
       "without it.\r\n"},
      {{"/Fill", "/L"},
       "Error: \"/Fill\" cannot be used: /F    -  fill each medium with every later file that "
       "fits.\r\n"
       "Error: \"/L\" cannot be used: /L<label> -  the media's label (with /N, each one's number "
       "after it).\r\n"},
      {{"/C3"},
       "Error: \"/C3\" cannot be used: /C<KiB> -  count each file and directory in clusters of "
       "that many KiB.\r\n"},
      {{"/Iall"},
       "Error: \"/Iall\" cannot be used: /I    -  plan only the files no medium of the catalog "
       "holds.\r\n"},
      // A catalog named by hand that is not there: a mistyped path, never a first week.
      {{"/I", "/K" + missing},
       "Error: /I: there is no catalog \"" + WinPath(missing) + "\", which /K" + missing +
           " names; /V records there each medium it finds equal.\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{source_, dest_};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    RunResult r = Run(args);
    EXPECT_EQ(r.ExitCode, 1) << c.switches[0];
    EXPECT_EQ(r.Out, c.out);
    EXPECT_TRUE(RunDirFiles().empty());
  }
}

TEST_F(StartUpTest, RefusalsWithTheirMessages) {
  const std::string missing = WinPath(dir_ / "missing");
  const std::string existing = WinPath(dir_ / "exists");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{missing, dest_}, "Error: Source Path does not exist.\r\n"},
      {{missing, existing}, "Error: Source Path does not exist.\r\n"},
      {{missing, dest_, "/S700"},
       "Collecting files of size 700Mbytes, 358400 blocks\r\nError: Source Path does not "
       "exist.\r\n"},
      {{source_, existing},
       "Error: Destination Path Exists. (Should be created by this program)\r\n"},
      {{source_, "z:" + existing.substr(2) + "\\"},
       "Error: Destination Path Exists. (Should be created by this program)\r\n"},
      {{WinPath(dir_ / "src/a.txt"), dest_}, "Error: Source Path does not exist.\r\n"},
      // A destination the script cannot name, refused before the exclude list is read (it is
      // missing here, and would be refused too).
      {{source_, dest_ + "\" & echo X & \"", "missing.txt"},
       "Error: Destination Path cannot be used by VeltrixCopy.cmd: the command interpreter "
       "cannot read its path back.\r\n"},
      {{source_, dest_ + "\\\xe2\x80\x93"},  // a dash code page 437 lacks
       "Error: Destination Path cannot be used by VeltrixCopy.cmd: the command interpreter "
       "cannot read its path back.\r\n"},
      {{source_, dest_ + "\\" + std::string(247 - dest_.size(), 'd')},
       "Error: Destination Path cannot be used by VeltrixCopy.cmd: its path is longer than the "
       "command interpreter takes.\r\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.ExitCode, 1) << c.args[0];
    EXPECT_EQ(r.Out, c.out);
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(RunDirFiles().empty());
  }
}

TEST_F(StartUpTest, CapacitySwitch) {
  struct Case {
    std::vector<std::string> switches;
    std::string line;       // the console's capacity line, if any
    std::string available;  // the summary's last figure
  } cases[] = {
      {{"/S700"}, "Collecting files of size 700Mbytes, 358400 blocks\r\n", "716,800K"},
      {{"-s700", "/S800"}, "Collecting files of size 700Mbytes, 358400 blocks\r\n", "716,800K"},
      {{"/S0"}, "", "4,570,958K"},
      {{"/S-5"}, "", "4,570,958K"},
      {{"/Sabc"}, "", "4,570,958K"},
      {{"/S"}, "", "4,570,958K"},
      {{}, "", "4,570,958K"},
      // Beyond what 32 bits of blocks or kilobytes hold: the arithmetic is 64 bits wide.
      {{"/S2097152"},
       "Collecting files of size 2097152Mbytes, 1073741824 blocks\r\n",
       "2,147,483,648K"},
      {{"/S4194304"},
       "Collecting files of size 4194304Mbytes, 2147483648 blocks\r\n",
       "4,294,967,296K"},
      {{"/S$7FFFFFFF"},
       "Collecting files of size 2147483647Mbytes, 1099511627264 blocks\r\n",
       "2,199,023,254,528K"},
      // A medium by its name, letter case ignored: its sectors less those of a disc burned from
      // the destination (ISO 9660, Joliet and UDF) that no file or directory adds to; with /G,
      // less those of the image its path list makes.
      {{"/SCD"},
       "Collecting files for an 80-minute CD-R, 359437 blocks for its files and the records of its "
       "file systems\r\n",
       "718,874K"},
      {{"/SCD", "/G"},
       "Collecting files for an 80-minute CD-R, 359679 blocks for its files and the records of its "
       "file systems\r\n",
       "719,358K"},
      {{"/Sdvd"},
       "Collecting files for a single-layer DVD-R or DVD+R, 2294692 blocks for its files and the "
       "records of its file systems\r\n",
       "4,589,384K"},
      {{"-sDvD9", "/SCD"},
       "Collecting files for a dual-layer DVD-R or DVD+R, 4171300 blocks for its files and the "
       "records of its file systems\r\n",
       "8,342,600K"},
      {{"/SBD"},
       "Collecting files for a single-layer BD-R (25 GB), 12218980 blocks for its files and the "
       "records of its file systems\r\n",
       "24,437,960K"},
      {{"/SBD50"},
       "Collecting files for a dual-layer BD-R (50 GB), 24438372 blocks for its files and the "
       "records of its file systems\r\n",
       "48,876,744K"},
      {{"/sbd100"},
       "Collecting files for a triple-layer BD-R XL (100 GB), 48878180 blocks for its files and "
       "the records of its file systems\r\n",
       "97,756,360K"},
      {{"/SDVD5"}, "", "4,570,958K"},  // no name: the default, with its warning
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{source_, dest_};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    RunResult r = Run(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_EQ(r.Out.substr(0, c.line.size() + 17), c.line + "Scanning Files...");
    std::vector<std::string> log = CrLfLines(ReadFile(dir_ / "run/logfile.txt"));
    EXPECT_EQ(
        log.back(),
        "Alloc:0   max: 0  Total Blocks: 1   Total Kbytes: 2K  Available Kbytes: " + c.available);
  }
}

TEST_F(StartUpTest, SourceIsUpperCasedDestinationKeptAsTypedAndExtraParametersIgnored) {
  MakeFileWithText(dir_ / "exists/file", "x");
  std::string lowerSource = "z:" + source_.substr(2);
  for (char& c : lowerSource) c = static_cast<char>(std::tolower(c));
  std::string dest = WinPath(dir_ / "exists/file");  // an existing file passes the check
  MakeFileWithText(dir_ / "run/excl.txt", "NOTHING-MATCHES\r\n");
  RunResult r = Run({lowerSource, dest, "excl.txt", "fourth", "fifth"});
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  std::string script = ReadFile(dir_ / "run/VeltrixCopy.cmd");
  EXPECT_NE(script.find("copy \"" + Upper(lowerSource) + "\\a.txt\"    \"" + dest),
            std::string::npos)
      << script;
}

}  // namespace
}  // namespace veltrix::testing
