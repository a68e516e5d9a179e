/*
 * Checks the text form of a medium record. MediumRecordText writes a TMediumRecord with its file
 * lines, TMediumRecordWriter builds the same text piece by piece, and ParseMediumRecord reads it
 * back as kRead, kDamaged or kOtherFormat, with a reason in its string. The tests cover round
 * trips with LF and CR LF line ends, every cut and single-byte change, foreign headers, the
 * planned size of a file line against the written one, and fresh ids.
 */
#include "records/medium_record_text.h"
#include "records/tab_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrix {
namespace {

// The fields hold tabs, a percent sign, a newline and multibyte text, so escaping must survive a
// round trip; only the second file carries a digest.
TMediumRecord SampleRecord() {
  TMediumRecord record;
  record.Id = "0123456789abcdef0123456789abcdef";
  record.Number = 2;
  record.Media = 3;
  record.Label = "Photos\tweek 50 100%";
  record.Planned = "2026-12-13 21:40";
  record.SourceRoot = "C:\\DATA\\";
  record.Destination = "E:\\backup";
  record.Files.push_back({"DATA\\a\xE2\x80\x99s.txt",
                          "C:\\DATA\\a\xE2\x80\x99s.txt",
                          5,
                          133000000000000000,
                          0x5B8D6000,
                          {},
                          false});
  record.Files.push_back({"DATA\\line\nfeed.bin",
                          "C:\\DATA\\line\nfeed.bin",
                          0,
                          133000000000000001,
                          0x5B8D6001,
                          {1, 2},
                          true});
  return record;
}

void ExpectSame(const TMediumRecord& a, const TMediumRecord& b) {
  EXPECT_EQ(a.Id, b.Id);
  EXPECT_EQ(a.Number, b.Number);
  EXPECT_EQ(a.Media, b.Media);
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.Planned, b.Planned);
  EXPECT_EQ(a.SourceRoot, b.SourceRoot);
  EXPECT_EQ(a.Destination, b.Destination);
  ASSERT_EQ(a.Files.size(), b.Files.size());
  for (size_t i = 0; i < a.Files.size(); ++i) {
    EXPECT_EQ(a.Files[i].Relative, b.Files[i].Relative);
    EXPECT_EQ(a.Files[i].Source, b.Files[i].Source);
    EXPECT_EQ(a.Files[i].Bytes, b.Files[i].Bytes);
    EXPECT_EQ(a.Files[i].WriteTime, b.Files[i].WriteTime);
    EXPECT_EQ(a.Files[i].Time, b.Files[i].Time);
    EXPECT_EQ(a.Files[i].Digested, b.Files[i].Digested);
    // A digest is compared only when the file is marked as digested.
    if (a.Files[i].Digested) {
      EXPECT_EQ(a.Files[i].Digest, b.Files[i].Digest);
    }
  }
}

TEST(MediumRecordText, ReadsBackWhatItWrites) {
  const TMediumRecord record = SampleRecord();
  const std::string text = MediumRecordText(record);
  TMediumRecord read;
  std::string why;
  ASSERT_EQ(ParseMediumRecord(text, read, why), TMediumRecordRead::kRead) << why;
  ExpectSame(record, read);

  // Saved by an editor with CR LF: the same record.
  std::string crlf;
  // Every LF of the text becomes CR LF.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_EQ(ParseMediumRecord(crlf, read, why), TMediumRecordRead::kRead) << why;
  ExpectSame(record, read);
  // The first nine bytes of the CR LF text are enough for MayBeMediumRecord to accept it.
  EXPECT_TRUE(MayBeMediumRecord(crlf.substr(0, 9)));
}

TEST(MediumRecordText, PieceByPieceIsTheWholeText) {
  const TMediumRecord record = SampleRecord();
  TMediumRecordWriter writer;
  std::string text = writer.Begin(record);
  // Begin, one File call for each file, then End must join into exactly the whole text.
  for (const TFileRecord& file : record.Files) text += writer.File(file);
  text += writer.End();
  EXPECT_EQ(text, MediumRecordText(record));
}

TEST(MediumRecordText, ACutOrAChangedByteIsNeverARecord) {
  const std::string text = MediumRecordText(SampleRecord());
  TMediumRecord read;
  std::string why;
  // Every proper prefix, from one byte up, is kDamaged with a reason, and the parse leaves no
  // files in read.
  for (size_t cut = 1; cut < text.size(); ++cut) {
    EXPECT_EQ(ParseMediumRecord(text.substr(0, cut), read, why), TMediumRecordRead::kDamaged)
        << "cut at " << cut;
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(read.Files.empty());
  }
  // Each byte after the header is changed on its own, to 'x' or to 'y' where it already is 'x';
  // any result but kRead passes.
  for (size_t at = kMediumRecordHeader.size(); at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == 'x' ? 'y' : 'x';
    EXPECT_NE(ParseMediumRecord(changed, read, why), TMediumRecordRead::kRead) << "byte " << at;
  }
  // A file line after the end line makes the whole text damaged.
  EXPECT_EQ(ParseMediumRecord(text + "F\t1\n", read, why), TMediumRecordRead::kDamaged);
}

TEST(MediumRecordText, OtherFilesAreOtherFormats) {
  TMediumRecord read;
  std::string why;
  for (const char* other : {"", "VeltrixCatalog 1\n", "hello\n", "VeltrixMedium 2\n"}) {
    EXPECT_EQ(ParseMediumRecord(other, read, why), TMediumRecordRead::kOtherFormat) << other;
    // MayBeMediumRecord accepts only the empty text, the one prefix these share with a record.
    EXPECT_EQ(MayBeMediumRecord(other), std::string_view(other).empty()) << other;
  }
}

// What a plan counts of a file's line before it writes one is what the line takes, and the end
// line's most is never passed.
TEST(MediumRecordText, APlannedLineTakesWhatItsLineTakes) {
  struct Case {
    TFileRecord file;
  } cases[] = {
      {{"a", "C:\\a", 0, 0, 0, {}, false}},
      {{"DATA\\50%\ttab\nline.txt",
        "C:\\DATA\\50%\ttab\nline.txt",
        4500000000,
        -1,
        1569565974,
        {},
        false}},
      {{"x\\caf\xc3\xa9",
        "\\\\SRV\\SHARE\\x\\caf\xc3\xa9",
        123,
        133527490000000000,
        -5,
        {},
        false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.Relative);
    TMediumRecordWriter writer;
    writer.Begin(TMediumRecord());
    // The planned size, built from the numbers and the escaped lengths of both paths, must equal
    // the written line, even with tabs, newlines, a size above 32 bits, negative times and a UNC
    // source.
    EXPECT_EQ(writer.File(c.file).size(),
              PlannedFileLineBytes(c.file.Bytes, c.file.WriteTime, c.file.Time,
                                   EscapedSize(c.file.Relative), EscapedSize(c.file.Source)));
  }
  TMediumRecordWriter writer;
  writer.Begin(TMediumRecord());
  for (int i = 0; i < 1000; ++i) writer.File(cases[1].file);
  // After a thousand files the end line still fits within MostEndLineBytes.
  EXPECT_LE(writer.End().size(), MostEndLineBytes());
}

TEST(MediumRecordText, IdsDiffer) {
  const std::string a = NewMediumId();
  const std::string b = NewMediumId();
  // An id has 32 characters, and two calls give different ids.
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace veltrix
