#include "catalog/catalog_text.h"

#include <charconv>

#include "util/datetime.h"
#include "util/tab_fields.h"

namespace veltrix {

namespace {

std::string LineText(size_t line) {
  return "line " + std::to_string(line) + ": ";
}

class TParser {
 public:
  explicit TParser(TCatalogText& catalog) : c_(catalog) {}

  void Parse() {
    const std::string_view text = c_.Text;
    size_t pos = kCatalogHeader.size();
    size_t lineNumber = 1;
    while (pos < text.size() && c_.Damage.empty()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) {
        end = text.size();
        c_.EndsInLineEnd = false;
      }
      ++lineNumber;
      Line(text.substr(pos, end - pos), pos, lineNumber);
      pos = end + 1;
    }
    if (open_ && c_.Damage.empty()) {
      LeaveOut(recordLine_, "the medium recorded from this line is cut short, no end");
    }
  }

 private:
  void Line(std::string_view line, size_t at, size_t number) {
    const char kind = line.size() >= 2 && line[1] == '\t' ? line[0] : '\0';
    if (kind == 'M') {
      if (open_) LeaveOut(recordLine_, "the medium recorded from this line is cut short, no end");
      Begin(line.substr(2), at, number);
    } else if (kind == 'S' && !open_) {
      Check(line, number);
    } else if (!open_) {
      if (!line.empty()) {
        c_.Warnings.push_back(LineText(number) + "is no line of a recorded medium; left out");
      }
    } else if (kind == 'F') {
      if (badLine_ == 0 && !File(line.substr(2))) badLine_ = number;
    } else if (kind == 'E') {
      End(line.substr(2), at, number);
    } else if (badLine_ == 0) {
      badLine_ = number;
    }
  }

  void Begin(std::string_view rest, size_t at, size_t number) {
    open_ = true;
    recordStart_ = at;
    recordLine_ = number;
    badLine_ = 0;
    filesStart_ = c_.Files.size();
    recordBytes_ = 0;
    std::string_view f[6];
    size_t found = 0;
    medium_ = TCatalogMedium();
    if (!SplitFields(rest, f, 6, 6, found) || !TDigest::FromHex(f[2], medium_.Plan) ||
        rest.find('\0') != std::string_view::npos) {
      badLine_ = number;
      return;
    }
    medium_.Label = Unescape(f[0]);
    medium_.Recorded = Unescape(f[1]);
    medium_.SourceRoot = Unescape(f[3]);
    medium_.RelativeRoot = Unescape(f[4]);
    medium_.Destination = Unescape(f[5]);
  }

  bool File(std::string_view rest) {
    std::string_view f[6];
    size_t found = 0;
    TCatalogFile file;
    if (!SplitFields(rest, f, 5, 6, found) || !ParseNumber(f[0], file.Bytes) ||
        !ParseNumber(f[1], file.WriteTime) || !ParseNumber(f[2], file.Time) ||
        !TDigest::FromHex(f[3], file.Digest) || f[4].empty() || file.Bytes < 0 ||
        !IsDosDateTime(file.Time) || (found == 6 && f[5].empty()) ||
        rest.find('\0') != std::string_view::npos) {
      return false;
    }
    // A check adds the sizes of a medium's files: they add up within 64 bits, as a disc's do.
    if (file.Bytes > INT64_MAX - recordBytes_) return false;
    recordBytes_ += file.Bytes;
    file.Path = f[4];
    if (found == 6) file.Source = f[5];
    file.Medium = static_cast<uint32_t>(c_.Media.size());
    c_.Files.push_back(file);
    return true;
  }

  void End(std::string_view rest, size_t at, size_t number) {
    open_ = false;
    std::string_view f[2];
    size_t found = 0;
    size_t files = 0;
    TDigest digest;
    const bool holds =
        SplitFields(rest, f, 2, 2, found) && ParseNumber(f[0], files) &&
        TDigest::FromHex(f[1], digest) &&
        DigestOf(std::string_view(c_.Text).substr(recordStart_, at - recordStart_)) == digest;
    if (holds && badLine_ != 0) {
      Drop();
      // Its digest matches: no write cut short, but lines written so.
      c_.Damage = "line " + std::to_string(badLine_) +
                  " is none of its lines, in the medium recorded whole from line " +
                  std::to_string(recordLine_);
      return;
    }
    if (badLine_ != 0) {
      Drop();
      c_.Warnings.push_back(LineText(badLine_) + "is damaged; the medium recorded from line " +
                            std::to_string(recordLine_) + " is left out");
      return;
    }
    if (!holds || files != c_.Files.size() - filesStart_) {
      Drop();
      c_.Warnings.push_back(LineText(number) +
                            "does not match the lines before it; the medium recorded from line " +
                            std::to_string(recordLine_) + " is left out");
      return;
    }
    medium_.First = filesStart_;
    medium_.End = c_.Files.size();
    c_.Media.push_back(std::move(medium_));
  }

  void Check(std::string_view line, size_t number) {
    std::string_view f[4];
    size_t found = 0;
    TDigest digest;
    const size_t digestAt = line.rfind('\t');
    if (!SplitFields(line.substr(2), f, 4, 4, found) || !TDigest::FromHex(f[3], digest) ||
        DigestOf(line.substr(0, digestAt)) != digest || (f[2] != "whole" && f[2] != "not whole")) {
      c_.Warnings.push_back(LineText(number) + "is damaged; the check it tells of is left out");
      return;
    }
    const std::string label = Unescape(f[0]);
    for (TCatalogMedium& medium : c_.Media) {
      if (medium.Label != label) continue;
      medium.NotWhole = f[2] == "not whole";
      medium.Checked = Unescape(f[1]);
      return;
    }
    c_.Warnings.push_back(LineText(number) + "tells of a check of no medium recorded before it");
  }

  void LeaveOut(size_t line, const std::string& why) {
    Drop();
    open_ = false;
    c_.Warnings.push_back(LineText(line) + why + "; left out");
  }
  void Drop() { c_.Files.resize(filesStart_); }

  TCatalogText& c_;
  bool open_ = false;
  size_t recordStart_ = 0;
  size_t recordLine_ = 0;
  size_t badLine_ = 0;
  size_t filesStart_ = 0;
  int64_t recordBytes_ = 0;  // the sizes of the record's files so far
  TCatalogMedium medium_;
};

}  // namespace

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// text without a byte order mark and with LF line ends, as the catalog's digests read it; what it
// had instead goes to catalog.
std::string LfText(std::string text, TCatalogText& catalog) {
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  const size_t headerEnd = text.find('\n');
  catalog.EndsInCarriageReturn = text.ends_with('\r');
  if ((headerEnd != std::string::npos && headerEnd > 0 && text[headerEnd - 1] == '\r') ||
      (headerEnd == std::string::npos && catalog.EndsInCarriageReturn)) {
    catalog.LineEnd = "\r\n";
  }
  if (text.find('\r') == std::string::npos) return text;
  std::string lf;
  lf.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] == '\n')) continue;
    lf += text[i];
  }
  return lf;
}

}  // namespace

TCatalogRead ParseCatalog(std::string text, TCatalogText& catalog) {
  catalog = TCatalogText();
  text = LfText(std::move(text), catalog);
  if (!text.starts_with(kCatalogHeader)) {
    if (!kCatalogHeader.starts_with(text)) return TCatalogRead::kOtherFormat;
    if (!text.empty()) {
      catalog.Warnings.push_back(LineText(1) + "is cut short; the catalog holds no medium yet");
      catalog.EndsInLineEnd = false;
    }
    catalog.Text = std::move(text);
    return TCatalogRead::kEmpty;
  }
  catalog.Text = std::move(text);
  TParser(catalog).Parse();
  if (!catalog.Damage.empty()) {
    catalog.Media.clear();
    catalog.Files.clear();
    catalog.Warnings.clear();
    return TCatalogRead::kDamaged;
  }
  return TCatalogRead::kRead;
}

bool MayBeCatalog(std::string_view head) {
  TCatalogText probe;
  return ParseCatalog(std::string(head), probe) != TCatalogRead::kOtherFormat;
}

namespace {

// The part of file's paths below the roots, where both are below them.
bool BelowRoots(const TFileRecord& file, const std::string& sourceRoot,
                const std::string& relativeRoot, std::string_view& rest) {
  if (!file.Source.starts_with(sourceRoot) || !file.Relative.starts_with(relativeRoot)) {
    return false;
  }
  rest = std::string_view(file.Source).substr(sourceRoot.size());
  return !rest.empty() && std::string_view(file.Relative).substr(relativeRoot.size()) == rest;
}

}  // namespace

std::string RecordText(const TMediumRecord& record) {
  const std::string& sourceRoot = record.SourceRoot;
  // The copies lie below the destination as their sources below the source root, under a
  // directory for the source's own path: that directory is the relative root.
  std::string relativeRoot;
  for (const TFileRecord& file : record.Files) {
    if (!sourceRoot.empty() && file.Source.starts_with(sourceRoot) &&
        file.Relative.size() > file.Source.size() - sourceRoot.size()) {
      const std::string_view rest = std::string_view(file.Source).substr(sourceRoot.size());
      if (std::string_view(file.Relative).ends_with(rest)) {
        relativeRoot = file.Relative.substr(0, file.Relative.size() - rest.size());
        break;
      }
    }
  }
  std::string text = "M\t";
  AppendEscaped(text, record.Label);
  text += '\t';
  AppendEscaped(text, record.Recorded);
  text += '\t';
  text += record.Plan.Hex();
  text += '\t';
  AppendEscaped(text, sourceRoot);
  text += '\t';
  AppendEscaped(text, relativeRoot);
  text += '\t';
  AppendEscaped(text, record.Destination);
  text += '\n';
  for (const TFileRecord& file : record.Files) {
    text += "F\t";
    text += std::to_string(file.Bytes);
    text += '\t';
    text += std::to_string(file.WriteTime);
    text += '\t';
    text += std::to_string(file.Time);
    text += '\t';
    text += file.Digest.Hex();
    text += '\t';
    std::string_view rest;
    if (BelowRoots(file, sourceRoot, relativeRoot, rest)) {
      AppendEscaped(text, rest);
    } else {
      AppendEscaped(text, file.Relative);
      text += '\t';
      AppendEscaped(text, file.Source);
    }
    text += '\n';
  }
  const TDigest digest = DigestOf(text);
  text += "E\t";
  text += std::to_string(record.Files.size());
  text += '\t';
  text += digest.Hex();
  text += '\n';
  return text;
}

void AppendSourceOf(std::string& out, const TCatalogText& catalog, const TCatalogFile& file) {
  if (file.Source.empty()) {
    out += catalog.Media[file.Medium].SourceRoot;
    AppendUnescaped(out, file.Path);
  } else {
    AppendUnescaped(out, file.Source);
  }
}

std::string CheckText(const std::string& label, const std::string& when, bool whole) {
  std::string text = "S\t";
  AppendEscaped(text, label);
  text += '\t';
  AppendEscaped(text, when);
  text += whole ? "\twhole" : "\tnot whole";
  const TDigest digest = DigestOf(text);
  text += '\t';
  text += digest.Hex();
  text += '\n';
  return text;
}

std::string TextToAppend(const TCatalogText& catalog, std::string_view lines) {
  std::string out;
  if (!catalog.Text.starts_with(kCatalogHeader)) {
    // New, or cut short within its header (any other first line was refused): the rest of it.
    out = kCatalogHeader.substr(catalog.Text.size());
  } else if (!catalog.EndsInLineEnd) {
    // A record cut short within a line: its line ends here, and that record stays left out.
    out = "\n";
  }
  out += lines;
  if (catalog.LineEnd == "\n") return out;
  std::string crlf;
  crlf.reserve(out.size() + out.size() / 32);
  for (size_t i = 0; i < out.size(); ++i) {
    // A CR the file ends with has its LF still to come.
    if (out[i] == '\n' && !(i == 0 && catalog.EndsInCarriageReturn)) crlf += '\r';
    crlf += out[i];
  }
  return crlf;
}

std::string SourceOf(const TCatalogText& catalog, const TCatalogFile& file) {
  std::string out;
  AppendSourceOf(out, catalog, file);
  return out;
}

std::string RelativeOf(const TCatalogText& catalog, const TCatalogFile& file) {
  if (!file.Source.empty()) return Unescape(file.Path);
  return catalog.Media[file.Medium].RelativeRoot + Unescape(file.Path);
}

TMediumRecord MediumRecordOf(const TCatalogText& catalog, size_t m, bool sources) {
  const TCatalogMedium& medium = catalog.Media[m];
  TMediumRecord record;
  record.Label = medium.Label;
  record.Recorded = medium.Recorded;
  record.Plan = medium.Plan;
  record.SourceRoot = medium.SourceRoot;
  record.Destination = medium.Destination;
  record.Files.reserve(medium.End - medium.First);
  for (size_t i = medium.First; i < medium.End; ++i) {
    const TCatalogFile& file = catalog.Files[i];
    record.Files.push_back({RelativeOf(catalog, file),
                            sources ? SourceOf(catalog, file) : std::string(), file.Bytes,
                            file.WriteTime, file.Time, file.Digest});
  }
  return record;
}

}  // namespace veltrix
