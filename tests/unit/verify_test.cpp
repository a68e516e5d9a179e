// A medium's check on trees held in memory: what it finds of each copy, what it reports, records
// and refuses, with faults no disk gives on demand (a read failing half way through a file, a
// copy that is its source reached through the root, a root holding another medium's record).
#include "verify/verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "records/medium_record_text.h"
#include "support/memory_file_system.h"
#include "support/memory_texts.h"
#include "util/digest.h"
#include "util/textfile.h"
#include "winnames/script_syntax.h"

namespace veltrix {
namespace {

using testing::MemoryFileSystem;
using testing::MemoryTexts;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TDigest DigestOf(const std::string& bytes) {
  TDigestStream stream;
  stream.Reset();
  stream.Add(bytes.data(), bytes.size());
  return stream.Value();
}

// A file of the source below C:\SRC, and what it holds.
struct TSourceFile {
  std::string Relative;
  std::string Contents;
};

// Longer than one read of the check (1 MiB): a fault in its second read is one the first never
// shows.
constexpr size_t kBigBytes = 1536 * 1024;

// Medium 1 of a plan made in C:\RUN: the files of C:\SRC copied into D:\BAK, the script and the
// plan's record beside each other, and every copy made as the script would make it.
class VerifyOnMemory : public ::testing::Test {
 protected:
  VerifyOnMemory() { MakeTree(); }

  // A new file system holding the sources, the copies and the plan, every copy whole.
  void MakeTree() {
    fs_ = std::make_unique<MemoryFileSystem>();
    fs_->AddDirectory("C:\\RUN");
    fs_->SetCurrentDirectory("C:\\RUN");
    big_.resize(kBigBytes);
    for (size_t i = 0; i < big_.size(); ++i) big_[i] = static_cast<char>('a' + i % 23);
    files_ = {{"a.txt", "hello"}, {"SUB\\b.txt", "world!"}, {"big.bin", big_}};
    for (const TSourceFile& file : files_) {
      fs_->AddFile("C:\\SRC\\" + file.Relative, file.Contents);
      fs_->AddFile("D:\\BAK\\SRC\\" + file.Relative, file.Contents);
    }
    WritePlan();
  }

  // The script (VeltrixCopy.cmd) and the plan's record (VeltrixMedium.txt) of files_, each
  // written by the writer of its format; extraLine, when given, is one more line of the script.
  void WritePlan(const std::string& extraLine = {}) {
    std::string script;
    auto line = [&](const std::function<void(std::string&)>& make) {
      std::string text;
      make(text);
      script += text + "\r\n";
    };
    for (const char* dir : {"D:\\BAK", "D:\\BAK\\SRC", "D:\\BAK\\SRC\\SUB"}) {
      line([&](std::string& text) { AppendMdLine(text, dir); });
    }
    TMediumRecord record;
    record.Id = "397d8d8867cfdb30f9cae894c90ef17a";
    record.Number = 1;
    record.Media = 1;
    record.Label = "2026-12-14 01:48 #1";
    record.Planned = "2026-12-14 01:48";
    record.SourceRoot = "C:\\SRC\\";
    record.Destination = "D:\\BAK";
    for (const TSourceFile& file : files_) {
      const std::string source = "C:\\SRC\\" + file.Relative;
      const size_t cut = file.Relative.rfind('\\');
      const std::string destDir =
          "D:\\BAK\\SRC" +
          (cut == std::string::npos ? std::string() : "\\" + file.Relative.substr(0, cut));
      line([&](std::string& text) { AppendCopyCommand(text, TCopyKind::kCopy, source, destDir); });
      const testing::TMemoryTime time;
      TFileRecord planned{"SRC\\" + file.Relative,
                          source,
                          static_cast<int64_t>(file.Contents.size()),
                          time.Utc,
                          time.Packed,
                          {},
                          false};
      record.Files.push_back(planned);
    }
    if (!extraLine.empty()) script += extraLine + "\r\n";
    fs_->AddFile("C:\\RUN\\VeltrixCopy.cmd", script);
    fs_->AddFile("C:\\RUN\\VeltrixMedium.txt", MediumRecordText(record));
  }

  TVerifyIo Io(TTextFile& console) { return {*fs_, texts_, console, "logfile.txt", {}, {}, {}}; }

  // Runs check (handed the io), keeping its console, its report and a refusal's line; the exit
  // code, or -1 where it was refused.
  int32_t Run(const std::function<int32_t(const TVerifyIo&)>& check) {
    TTextFile console("C:\\RUN\\console.txt");
    console.Create(*fs_, texts_);
    int32_t code = -1;
    refusal_.clear();
    try {
      code = check(Io(console));
    } catch (const EVerifyRefusal& refusal) {
      refusal_ = refusal.what();
    }
    console.Close();
    console_ = fs_->Contents("C:\\RUN\\console.txt");
    report_ = Lines(fs_->Contents("C:\\RUN\\verifyfile.txt"));
    return code;
  }

  // Checks medium 1 below root (the script's destination when empty); found_ gets its record.
  int32_t Verify(const std::string& root = {}) {
    found_ = TMediumRecord();
    return Run([&](const TVerifyIo& io) {
      records_ = TVerifyRecords();
      records_.Found = &found_;
      return VerifyMedium(1, root, records_, io);
    });
  }

  std::unique_ptr<MemoryFileSystem> fs_;
  // Every text as it is: the script's lines and the run's files in the program's own form.
  MemoryTexts texts_;
  std::string big_;
  std::vector<TSourceFile> files_;
  TVerifyRecords records_;
  TMediumRecord found_;
  std::string console_;
  std::vector<std::string> report_;
  std::string refusal_;
};

TEST_F(VerifyOnMemory, AMediumWhoseCopiesAreEqualIsRecordedWithTheDigestOfEachFile) {
  EXPECT_EQ(Verify(), 0) << refusal_;
  EXPECT_NE(console_.find("3 equal, 0 missing, 0 different, 0 unreadable"), std::string::npos)
      << console_;
  EXPECT_TRUE(report_.empty());
  ASSERT_EQ(found_.Files.size(), 3U);
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(found_.Files[i].Relative, "SRC\\" + files_[i].Relative);
    EXPECT_EQ(found_.Files[i].Source, "C:\\SRC\\" + files_[i].Relative);
    EXPECT_EQ(found_.Files[i].Bytes, static_cast<int64_t>(files_[i].Contents.size()));
    EXPECT_EQ(found_.Files[i].Digest, DigestOf(files_[i].Contents)) << files_[i].Relative;
  }
  EXPECT_EQ(found_.Destination, "D:\\BAK");
  EXPECT_EQ(found_.Id, "397d8d8867cfdb30f9cae894c90ef17a");
}

// What is done to the copies (or the sources), the line the report must hold, the summary's
// counts, and the exit code: 1, but for an extra file, which leaves every copy equal.
struct TDamage {
  const char* Name;
  std::function<void(MemoryFileSystem&, const std::string& big)> Do;
  std::string Line;
  std::string Counts;
  int32_t Code = 1;
};

TEST_F(VerifyOnMemory, EachCopyThatIsNotTheSourcesBytesIsReported) {
  const std::string a = "\"D:\\BAK\\SRC\\a.txt\" from \"C:\\SRC\\a.txt\"";
  const std::string big = "\"D:\\BAK\\SRC\\big.bin\" from \"C:\\SRC\\big.bin\"";
  const std::vector<TDamage> damages = {
      {"missing",
       [](MemoryFileSystem& fs, const std::string&) { fs.RemoveFile("D:\\BAK\\SRC\\SUB\\b.txt"); },
       "Missing: \"D:\\BAK\\SRC\\SUB\\b.txt\" from \"C:\\SRC\\SUB\\b.txt\"",
       "2 equal, 1 missing, 0 different, 0 unreadable"},
      {"in another letter case",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.RenameFile("D:\\BAK\\SRC\\a.txt", "D:\\BAK\\SRC\\A.TXT");
       },
       "Missing, found only as \"A.TXT\": " + a, "2 equal, 1 missing, 0 different, 0 unreadable"},
      {"different in its second read",
       [](MemoryFileSystem& fs, const std::string& bytes) {
         std::string changed = bytes;
         changed[1300000] ^= 1;
         fs.AddFile("D:\\BAK\\SRC\\big.bin", changed);
       },
       "Different at byte 1300000: " + big, "2 equal, 0 missing, 1 different, 0 unreadable"},
      {"shorter",
       [](MemoryFileSystem& fs, const std::string&) { fs.AddFile("D:\\BAK\\SRC\\a.txt", "hell"); },
       "Size differs (4 bytes, the source 5): " + a,
       "2 equal, 0 missing, 1 different, 0 unreadable"},
      {"a link to its source",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.AddLink("D:\\BAK\\SRC\\a.txt", "C:\\SRC\\a.txt");
       },
       "Not a copy (a link): " + a, "2 equal, 0 missing, 1 different, 0 unreadable"},
      {"no regular file",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.RemoveFile("D:\\BAK\\SRC\\a.txt");
         fs.AddOther("D:\\BAK\\SRC\\a.txt");
       },
       "Not a regular file: " + a, "2 equal, 0 missing, 1 different, 0 unreadable"},
      {"not to be opened",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.FailOpening("D:\\BAK\\SRC\\a.txt", "Permission denied");
       },
       "Destination unreadable (Permission denied): " + a,
       "2 equal, 0 missing, 0 different, 1 unreadable"},
      {"failing half way",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.FailReadingAfter("D:\\BAK\\SRC\\big.bin", (1 << 20) + 10, "Input/output error");
       },
       "Destination unreadable (Input/output error): " + big,
       "2 equal, 0 missing, 0 different, 1 unreadable"},
      {"its source failing half way",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.FailReadingAfter("C:\\SRC\\big.bin", (1 << 20) + 10, "Input/output error");
       },
       "Source missing or unreadable (Input/output error): " + big,
       "2 equal, 0 missing, 0 different, 1 unreadable"},
      {"beside an extra file",
       [](MemoryFileSystem& fs, const std::string&) {
         fs.AddFile("D:\\BAK\\SRC\\SUB\\new.txt", "x");
       },
       "Extra: \"D:\\BAK\\SRC\\SUB\\new.txt\"",
       "3 equal, 0 missing, 0 different, 0 unreadable; 1 extra", 0},
  };
  for (const TDamage& damage : damages) {
    SCOPED_TRACE(damage.Name);
    MakeTree();
    damage.Do(*fs_, big_);
    EXPECT_EQ(Verify(), damage.Code) << refusal_;
    EXPECT_TRUE(Holds(report_, damage.Line)) << ::testing::PrintToString(report_);
    EXPECT_NE(console_.find(damage.Counts), std::string::npos) << console_;
    // Only a medium whose every copy is equal is recorded.
    EXPECT_EQ(found_.Files.empty(), damage.Code != 0);
  }
}

TEST_F(VerifyOnMemory, ARootThatIsNoCopyOfTheMediumIsRefusedAndLeavesNoReport) {
  // The root is C:\, through which each copy's path is its source itself.
  EXPECT_EQ(Verify("C:\\"), -1);
  EXPECT_NE(refusal_.find("is that file itself, reached through the root"), std::string::npos)
      << refusal_;
  EXPECT_FALSE(fs_->Exists("C:\\RUN\\verifyfile.txt"));

  fs_->AddDirectory("E:\\EMPTY");
  EXPECT_EQ(Verify("E:\\EMPTY"), -1);
  EXPECT_EQ(refusal_, "\"E:\\EMPTY\": none of medium 1's files are here; is the disc mounted?");
  EXPECT_FALSE(fs_->Exists("C:\\RUN\\verifyfile.txt"));

  EXPECT_EQ(Verify("E:\\NOWHERE"), -1);
  EXPECT_EQ(refusal_, "The root \"E:\\NOWHERE\" is no directory that exists.");

  // Another medium's record at the root: its files may be equal, and it is still not this medium.
  TMediumRecord other;
  other.Id = "00000000000000000000000000000002";
  other.Number = 2;
  other.Media = 2;
  other.Label = "Other";
  other.Planned = "2026-12-01 10:00";
  other.Destination = "D:\\BAK";
  fs_->AddFile("D:\\BAK\\VeltrixMedium.txt", MediumRecordText(other));
  EXPECT_EQ(Verify(), -1);
  EXPECT_EQ(refusal_.rfind("\"D:\\BAK\": this is medium 2, \"Other\", of the run of "
                           "2026-12-01 10:00; this directory did not plan it",
                           0),
            0U)
      << refusal_;
}

TEST_F(VerifyOnMemory, AFileNotOpenedForWantOfDescriptorsStopsTheCheckWithNoVerdict) {
  // On either side: the file itself may be whole.
  for (const char* path : {"D:\\BAK\\SRC\\SUB\\b.txt", "C:\\SRC\\SUB\\b.txt"}) {
    SCOPED_TRACE(path);
    MakeTree();
    fs_->RunOutOfFilesAt(path);
    EXPECT_EQ(Verify(), -1);
    EXPECT_EQ(refusal_, "The check ran out of files it may open (Too many open files) at \"" +
                            std::string(path) +
                            "\": it stopped, and marked nothing. Let it open more (ulimit -n) and "
                            "check again.");
    EXPECT_FALSE(fs_->Exists("C:\\RUN\\verifyfile.txt"));
    EXPECT_TRUE(found_.Files.empty());
  }
}

TEST_F(VerifyOnMemory, AScriptThatCopiesWhatThePlanDidNotIsRefused) {
  std::string extra;
  AppendCopyCommand(extra, TCopyKind::kCopy, "C:\\SRC\\secret.txt", "D:\\BAK\\SRC");
  fs_->AddFile("C:\\SRC\\secret.txt", "not planned");
  WritePlan(extra);
  EXPECT_EQ(Verify(), -1);
  EXPECT_NE(refusal_.find("VeltrixCopy.cmd does not copy what the plan put on medium 1"),
            std::string::npos)
      << refusal_;
  EXPECT_NE(refusal_.find("copies \"C:\\SRC\\secret.txt\", a file the plan does not hold."),
            std::string::npos)
      << refusal_;
  EXPECT_FALSE(fs_->Exists("C:\\RUN\\verifyfile.txt"));
}

// The record a whole check makes stands for the sources once they are gone: the catalog's copy of
// it, and the one left at the medium's root, each find a copy changed since.
TEST_F(VerifyOnMemory, TheRecordOfAWholeCheckFindsACopyChangedOnceItsSourceIsGone) {
  ASSERT_EQ(Verify(), 0) << refusal_;
  TMediumRecord held = found_;
  found_.Label = "Photos";  // as the catalog labels it
  ASSERT_EQ(Run([&](const TVerifyIo& io) {
              LeaveRecordAtRoot(records_.OnRoot, found_, io);
              return 0;
            }),
            0);
  ASSERT_TRUE(fs_->Exists("D:\\BAK\\VeltrixMedium.txt")) << console_;

  fs_->RemoveFile("C:\\SRC\\big.bin");
  EXPECT_EQ(Run([&](const TVerifyIo& io) { return VerifyRecordedMedium(held, "", io); }), 0)
      << refusal_;
  EXPECT_NE(console_.find("3 equal"), std::string::npos) << console_;
  EXPECT_NE(console_.find("1 checked against the catalog's digests, their source gone or changed"),
            std::string::npos)
      << console_;

  std::string changed = big_;
  changed[kBigBytes - 1] ^= 1;  // the last byte of its last read
  fs_->AddFile("D:\\BAK\\SRC\\big.bin", changed);
  EXPECT_EQ(Run([&](const TVerifyIo& io) { return VerifyRecordedMedium(held, "", io); }), 1)
      << refusal_;
  EXPECT_TRUE(Holds(report_,
                    "Differs from the digest the catalog recorded: \"D:\\BAK\\SRC\\big.bin\" "
                    "recorded from \"C:\\SRC\\big.bin\""))
      << ::testing::PrintToString(report_);

  // By the record at the root alone, with no plan and no source.
  TRootRecord onRoot;
  EXPECT_EQ(Run([&](const TVerifyIo& io) {
              onRoot = RecordAtRoot("D:\\BAK", io);
              return VerifyMediumByItsRecord(onRoot, {}, io);
            }),
            1)
      << refusal_;
  EXPECT_EQ(onRoot.State, TRootRecordState::kRead) << onRoot.Why << "\n"
                                                   << fs_->Contents("D:\\BAK\\VeltrixMedium.txt");
  EXPECT_TRUE(Holds(report_,
                    "Differs from the digest the medium's record holds: \"D:\\BAK\\SRC\\big.bin\" "
                    "recorded from \"C:\\SRC\\big.bin\""))
      << ::testing::PrintToString(report_);
  EXPECT_NE(console_.find("2 equal, 0 missing, 1 different"), std::string::npos) << console_;
}

}  // namespace
}  // namespace veltrix
