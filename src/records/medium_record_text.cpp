#include "records/medium_record_text.h"

#include <chrono>
#include <random>

#include "records/tab_fields.h"
#include "util/datetime.h"

namespace veltrix {

namespace {

constexpr int32_t kMostMedia = 99;
// The dash is compared before FromHex is tried, so it always means "no digest" and is never read
// as hex.
constexpr std::string_view kNoDigest = "-";

bool IsId(std::string_view text) {
  TDigest ignored;
  return TDigest::FromHex(text, ignored);
}

void AppendField(std::string& out, std::string_view text) {
  out += '\t';
  AppendEscaped(out, text);
}

// A record read line by line; false with why at the first line it cannot hold.
class TRecordParser {
 public:
  TRecordParser(TMediumRecord& record, std::string& why, TRecordFiles files)
      : r_(record), why_(why), keep_(files == TRecordFiles::kKept) {}

  // Here at is the line's byte offset in the whole text. So text.substr(0, at) is everything
  // before this line, header included, which is exactly what the writer digested before End.
  bool Line(std::string_view line, size_t number, size_t at, std::string_view text) {
    if (line.find('\0') != std::string_view::npos) return Fail(number, "holds a NUL byte");
    if (ended_) return Fail(number, "follows the record's end");
    // A kind is taken only where a tab follows the first byte; otherwise the kind is '\0', and the
    // line fails below.
    const char kind = line.size() >= 2 && line[1] == '\t' ? line[0] : '\0';
    const std::string_view rest = kind == '\0' ? line : line.substr(2);
    if (number == 2)
      return kind == 'I' ? Medium(rest, number) : Fail(number, "is not the medium's line");
    if (kind == 'F') return File(rest, number);
    if (kind == 'E') return End(rest, number, text.substr(0, at));
    return Fail(number, "is none of a record's lines");
  }

  bool Ended(size_t lines) {
    if (ended_) return true;
    return Fail(lines, "is the last, and the record has no end: it is cut short");
  }

 private:
  bool Fail(size_t number, std::string_view what) {
    why_ = "line " + std::to_string(number) + " " + std::string(what);
    return false;
  }

  bool Medium(std::string_view rest, size_t number) {
    std::string_view f[7];
    size_t found = 0;
    // The line needs exactly seven fields, 1 ≤ Number ≤ Media ≤ kMostMedia, and a label that is
    // not empty. For example, number 3 of 2 media fails.
    if (!SplitFields(rest, f, 7, 7, found) || !IsId(f[0]) || !ParseNumber(f[1], r_.Number) ||
        !ParseNumber(f[2], r_.Media) || r_.Number < 1 || r_.Media < r_.Number ||
        r_.Media > kMostMedia || f[3].empty()) {
      return Fail(number, "is not a medium's line");
    }
    r_.Id = std::string(f[0]);
    r_.Label = Unescape(f[3]);
    r_.Planned = Unescape(f[4]);
    r_.SourceRoot = Unescape(f[5]);
    r_.Destination = Unescape(f[6]);
    return true;
  }

  bool File(std::string_view rest, size_t number) {
    std::string_view f[6];
    size_t found = 0;
    TFileRecord file;
    // Exactly six fields, bytes not negative, Time accepted by IsDosDateTime, and a path and
    // source that are not empty.
    if (!SplitFields(rest, f, 6, 6, found) || !ParseNumber(f[0], file.Bytes) ||
        !ParseNumber(f[1], file.WriteTime) || !ParseNumber(f[2], file.Time) || file.Bytes < 0 ||
        !IsDosDateTime(file.Time) || f[4].empty() || f[5].empty()) {
      return Fail(number, "is not a file's line");
    }
    file.Digested = f[3] != kNoDigest;
    if (file.Digested && !TDigest::FromHex(f[3], file.Digest)) {
      return Fail(number, "is not a file's line");
    }
    // Counted even when not kept, so that End's count check holds under kCounted too.
    ++files_;
    if (!keep_) return true;
    file.Relative = Unescape(f[4]);
    file.Source = Unescape(f[5]);
    r_.Files.push_back(std::move(file));
    return true;
  }

  bool End(std::string_view rest, size_t number, std::string_view before) {
    std::string_view f[2];
    size_t found = 0;
    size_t files = 0;
    TDigest digest;
    if (!SplitFields(rest, f, 2, 2, found) || !ParseNumber(f[0], files) ||
        !TDigest::FromHex(f[1], digest)) {
      return Fail(number, "is not the record's end");
    }
    // Dropping, adding or editing any line before E changes the digest, and dropping or adding an
    // F line also changes the count.
    if (files != files_ || DigestOf(before) != digest) {
      return Fail(number, "does not match the lines before it: the record was changed or cut");
    }
    // After this, Line refuses any further line, so nothing may follow the end.
    ended_ = true;
    return true;
  }

  TMediumRecord& r_;
  std::string& why_;
  bool keep_;
  size_t files_ = 0;  // the files' lines read, kept or not
  bool ended_ = false;
};

}  // namespace

std::string TMediumRecordWriter::Added(std::string text) {
  digest_.Add(text.data(), text.size());
  return text;
}

// Begin resets the digest and the count, so one writer can write several records in turn. The
// header goes into the digest, as the reader's check includes it.
std::string TMediumRecordWriter::Begin(const TMediumRecord& medium) {
  digest_.Reset();
  files_ = 0;
  std::string text(kMediumRecordHeader);
  text += "I\t";
  text += medium.Id;
  text += '\t';
  text += std::to_string(medium.Number);
  text += '\t';
  text += std::to_string(medium.Media);
  AppendField(text, medium.Label);
  AppendField(text, medium.Planned);
  AppendField(text, medium.SourceRoot);
  AppendField(text, medium.Destination);
  text += '\n';
  return Added(std::move(text));
}

// AppendFile adds its line to the digest itself, so the text is not passed through Added.
std::string TMediumRecordWriter::File(const TFileRecord& file) {
  std::string text;
  AppendFile(text, file.Relative, file.Source, file.Bytes, file.WriteTime, file.Time,
             file.Digested ? &file.Digest : nullptr);
  return text;
}

void TMediumRecordWriter::AppendFile(std::string& out, std::string_view relative,
                                     std::string_view source, int64_t bytes, int64_t writeTime,
                                     int32_t time, const TDigest* digest) {
  ++files_;
  // The line's start is marked because out may already hold other text, and only this line may be
  // digested.
  const size_t at = out.size();
  out += "F\t";
  out += std::to_string(bytes);
  out += '\t';
  out += std::to_string(writeTime);
  out += '\t';
  out += std::to_string(time);
  out += '\t';
  if (digest != nullptr) {
    out += digest->Hex();
  } else {
    out += kNoDigest;
  }
  AppendField(out, relative);
  AppendField(out, source);
  out += '\n';
  digest_.Add(out.data() + at, out.size() - at);
}

// E itself is left out of the digest, matching the reader, which digests only the text before E.
std::string TMediumRecordWriter::End() {
  return "E\t" + std::to_string(files_) + "\t" + digest_.Value().Hex() + "\n";
}

namespace {

// A minus sign counts as one more digit: -45 starts at 2, then -4 makes 3, then 0 stops, giving 3.
// Zero gives 1.
size_t Digits(int64_t n) {
  size_t digits = n < 0 ? 2 : 1;
  for (n /= 10; n != 0; n /= 10) ++digits;
  return digits;
}

}  // namespace

size_t PlannedFileLineBytes(int64_t bytes, int64_t writeTime, int32_t time, size_t relative,
                            size_t source) {
  // "F", the six fields with a tab before each, the line's end.
  return 1 + 6 + Digits(bytes) + Digits(writeTime) + Digits(time) + kNoDigest.size() + relative +
         source + 1;
}

size_t MostEndLineBytes() {
  // "E\t", the most digits files_ can have, a tab, the digest's hex and LF: 23 bytes plus the hex
  // length.
  return 2 + Digits(INT64_MAX) + 1 + TDigest().Hex().size() + 1;
}

std::string MediumRecordText(const TMediumRecord& record) {
  TMediumRecordWriter writer;
  std::string text = writer.Begin(record);
  for (const TFileRecord& file : record.Files) text += writer.File(file);
  return text + writer.End();
}

TMediumRecordRead ParseMediumRecord(std::string_view text, TMediumRecord& record, std::string& why,
                                    TRecordFiles files) {
  // Cleared first, and cleared again on damage below, so a failed read never leaves part of a
  // record behind.
  record = TMediumRecord();
  why.clear();
  std::string lf;
  if (text.find('\r') != std::string_view::npos) {
    // A copy an editor or a transfer saved with CR LF is the same record.
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // A CR at the very end is a line end cut short: the record is cut there.
      if (text[i] != '\r' || (i + 1 < text.size() && text[i + 1] != '\n')) lf += text[i];
    }
    text = lf;
  }
  if (!text.starts_with(kMediumRecordHeader)) {
    if (kMediumRecordHeader.starts_with(text) && !text.empty()) {
      why = "line 1 is cut short";
      return TMediumRecordRead::kDamaged;
    }
    return TMediumRecordRead::kOtherFormat;
  }
  TRecordParser parser(record, why, files);
  size_t number = 1;
  size_t pos = kMediumRecordHeader.size();
  bool read = true;
  while (read && pos < text.size()) {
    const size_t end = text.find('\n', pos);
    // A last line without LF never reaches the parser: the record is cut short there.
    if (end == std::string_view::npos) {
      why = "line " + std::to_string(number + 1) + " is cut short";
      read = false;
      break;
    }
    read = parser.Line(text.substr(pos, end - pos), ++number, pos, text);
    pos = end + 1;
  }
  // Reached only when every line was read, so a missing E is reported with the last line's number.
  if (read) read = parser.Ended(number);
  if (read) return TMediumRecordRead::kRead;
  record = TMediumRecord();
  return TMediumRecordRead::kDamaged;
}

bool MayBeMediumRecord(std::string_view head) {
  std::string lf;
  // Only as many bytes as the header are rebuilt, with the same CR rule. A CR at the end of head
  // is dropped because its LF may lie just past head. Empty head gives true.
  for (size_t i = 0; i < head.size() && lf.size() < kMediumRecordHeader.size(); ++i) {
    if (head[i] != '\r' || (i + 1 < head.size() && head[i + 1] != '\n')) lf += head[i];
  }
  return kMediumRecordHeader.starts_with(lf);
}

std::string DefaultMediumLabel(std::string_view planned, int32_t number) {
  std::string label(planned);
  label += " #";
  label += std::to_string(number);
  return label;
}

std::string NewMediumId() {
  std::random_device device;
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string seed;
  // The id is the hex of a digest over four random_device draws and the system and steady clock
  // counts, separated by spaces.
  for (int i = 0; i < 4; ++i) seed += std::to_string(device()) + ' ';
  seed += std::to_string(now) + ' ' + std::to_string(tick);
  return DigestOf(seed).Hex();
}

}  // namespace veltrix
