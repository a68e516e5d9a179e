#include "catalog/catalog_text.h"

#include <charconv>

#include "records/tab_fields.h"
#include "util/datetime.h"

namespace veltrix {

namespace {

std::string LineText(size_t line) {
  return "line " + std::to_string(line) + ": ";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// An id as a record holds it: 32 lowercase hexadecimal digits, or empty.
bool IsIdOrNone(std::string_view text) {
  TDigest ignored;
  return text.empty() || TDigest::FromHex(text, ignored);
}

// The version a header line names, where line (with its line end, if it has one) is one; 0 where
// it is none, -1 where it is one of a version this one does not read.
int HeaderVersion(std::string_view line) {
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  if (line == kCatalogHeader) return 2;
  if (line == kCatalogHeaderOfIdlessMedia) return 1;
  constexpr std::string_view kName = "VeltrixCatalog ";
  if (!line.starts_with(kName) || !line.ends_with('\n') || line.size() == kName.size() + 1) {
    return 0;
  }
  for (char c : line.substr(kName.size(), line.size() - kName.size() - 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return -1;
}

class TParser {
 public:
  TParser(TCatalogText& catalog, int version) : c_(catalog), version_(version) {}

  void Parse(size_t pos) {
    const std::string_view text = c_.Text;
    size_t lineNumber = 1;
    while (pos < text.size() && c_.Damage.empty()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) {
        end = text.size();
        c_.EndsInLineEnd = false;
      }
      ++lineNumber;
      const int header = HeaderVersion(text.substr(pos, end + 1 - pos));
      if (header != 0) {
        Header(header, lineNumber);
      } else if (version_ > 0) {
        Line(text.substr(pos, end - pos), pos, lineNumber);
      }
      pos = end + 1;
    }
    CutShort();
    c_.Version = version_;
  }

 private:
  // A header line between records: what follows is of its version, and belongs to no record
  // before it.
  void Header(int version, size_t number) {
    CutShort();
    version_ = version;
    segmentStart_ = c_.Media.size();
    if (version < 0) {
      c_.Warnings.push_back(LineText(number) +
                            "begins lines of a catalog version this one does not read; they are "
                            "left out");
    }
  }

  void CutShort() {
    if (open_ && c_.Damage.empty()) {
      LeaveOut(recordLine_, "the medium recorded from this line is cut short, no end");
    }
  }

  void Line(std::string_view line, size_t at, size_t number) {
    const char kind = line.size() >= 2 && line[1] == '\t' ? line[0] : '\0';
    if (kind == 'M') {
      CutShort();
      Begin(line.substr(2), at, number);
    } else if (kind == 'S') {
      // A check added after a record cut short (a full disk, a crash) ends it, and holds.
      CutShort();
      if (version_ == 1) {
        LabelCheck(line, number);
      } else {
        Check(line, number);
      }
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
    std::string_view f[7];
    size_t found = 0;
    medium_ = TCatalogMedium();
    // Version 1 has no id: its fields begin where version 2's label does.
    const size_t n = version_ == 1 ? 6 : 7;
    std::string_view* g = version_ == 1 ? f + 1 : f;
    if (!SplitFields(rest, g, n, n, found) || !IsIdOrNone(f[0]) ||
        !TDigest::FromHex(f[3], medium_.Plan) || rest.find('\0') != std::string_view::npos) {
      badLine_ = number;
      return;
    }
    medium_.Id = std::string(f[0]);
    medium_.Label = Unescape(f[1]);
    medium_.Recorded = Unescape(f[2]);
    medium_.SourceRoot = Unescape(f[4]);
    medium_.RelativeRoot = Unescape(f[5]);
    medium_.Destination = Unescape(f[6]);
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

  // The fields of an S line whose digest holds, count of them before it, f[state] whole or not;
  // false, with a warning, where it is damaged.
  bool CheckFields(std::string_view line, std::string_view* f, size_t count, size_t state,
                   size_t number) {
    size_t found = 0;
    TDigest digest;
    const size_t digestAt = line.rfind('\t');
    if (!SplitFields(line.substr(2), f, count + 1, count + 1, found) ||
        !TDigest::FromHex(f[count], digest) || DigestOf(line.substr(0, digestAt)) != digest ||
        (f[state] != "whole" && f[state] != "not whole")) {
      c_.Warnings.push_back(LineText(number) + "is damaged; the check it tells of is left out");
      return false;
    }
    return true;
  }

  // S <id> <plan> <label> <when> <state> <root> <volume> <digest>: of every medium of that id,
  // or, without one, of every medium without one recorded from that plan (one medium recorded
  // in two catalogs joined since).
  void Check(std::string_view line, size_t number) {
    std::string_view f[8];
    if (!CheckFields(line, f, 7, 4, number)) return;
    TMediumKey key;
    if (!IsIdOrNone(f[0]) || !TDigest::FromHex(f[1], key.Plan) || f[5].empty()) {
      c_.Warnings.push_back(LineText(number) + "is damaged; the check it tells of is left out");
      return;
    }
    key.Id = std::string(f[0]);
    const TCopyPlace place{Unescape(f[5]), Unescape(f[6])};
    bool any = false;
    for (TCatalogMedium& medium : c_.Media) {
      if (!IsMedium(medium, key)) continue;
      Apply(medium, place, Unescape(f[3]), f[4] == "whole");
      any = true;
    }
    if (!any) {
      c_.Warnings.push_back(LineText(number) + "tells of a check of no medium recorded before it");
    }
  }

  // S <label> <when> <state> <digest>, of a catalog of version 1: its one medium of that label,
  // among those since its header line.
  void LabelCheck(std::string_view line, size_t number) {
    std::string_view f[4];
    if (!CheckFields(line, f, 3, 2, number)) return;
    const std::string label = Unescape(f[0]);
    TCatalogMedium* found = nullptr;
    for (size_t m = segmentStart_; m < c_.Media.size(); ++m) {
      if (c_.Media[m].Label != label) continue;
      if (found != nullptr) {
        c_.Warnings.push_back(LineText(number) + "tells of a check of \"" + label +
                              "\", which two media are labelled; it is left out");
        return;
      }
      found = &c_.Media[m];
    }
    if (found == nullptr) {
      c_.Warnings.push_back(LineText(number) + "tells of a check of no medium recorded before it");
      return;
    }
    Apply(*found, TCopyPlace(), Unescape(f[1]), f[2] == "whole");
  }

  // A check of medium's copy at place: whole, it clears that copy, and a damage of no known
  // place; not whole, that copy is damaged.
  static void Apply(TCatalogMedium& medium, const TCopyPlace& place, std::string when, bool whole) {
    std::vector<TDamagedCopy>& damaged = medium.Damaged;
    const TCopyPlace unknown;
    std::erase_if(damaged, [&](const TDamagedCopy& copy) {
      return copy.Place == place || (whole && copy.Place == unknown);
    });
    if (!whole) damaged.push_back({place, std::move(when)});
    medium.NotWhole = !damaged.empty();
    medium.Checked = damaged.empty() ? std::string() : damaged.back().Checked;
  }

  void LeaveOut(size_t line, const std::string& why) {
    Drop();
    open_ = false;
    c_.Warnings.push_back(LineText(line) + why + "; left out");
  }
  void Drop() { c_.Files.resize(filesStart_); }

  TCatalogText& c_;
  int version_ = 0;          // of the lines read now; -1: of a version this one does not read
  size_t segmentStart_ = 0;  // the first medium since the last header line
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
  const bool idless = text.starts_with(kCatalogHeaderOfIdlessMedia);
  const std::string_view header = idless ? kCatalogHeaderOfIdlessMedia : kCatalogHeader;
  const int version = idless ? 1 : 2;
  if (!text.starts_with(header)) {
    if (!kCatalogHeader.starts_with(text) && !kCatalogHeaderOfIdlessMedia.starts_with(text)) {
      return TCatalogRead::kOtherFormat;
    }
    if (!text.empty()) {
      catalog.Warnings.push_back(LineText(1) + "is cut short; the catalog holds no medium yet");
      catalog.EndsInLineEnd = false;
    }
    catalog.Text = std::move(text);
    return TCatalogRead::kEmpty;
  }
  catalog.Text = std::move(text);
  TParser(catalog, version).Parse(header.size());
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
  text += record.Id;
  text += '\t';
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

TMediumKey KeyOf(const TCatalogMedium& medium) {
  return {medium.Id, medium.Plan, medium.Label};
}

TMediumKey KeyOf(const TMediumRecord& record) {
  return {record.Id, record.Plan, record.Label};
}

bool IsMedium(const TCatalogMedium& medium, const TMediumKey& key) {
  // A medium recorded before media had ids is known by its plan alone, whatever key's id.
  return medium.Id.empty() ? medium.Plan == key.Plan : medium.Id == key.Id;
}

std::string CheckText(const TMediumKey& medium, const std::string& when, bool whole,
                      const TCopyPlace& where) {
  std::string text = "S\t";
  text += medium.Id;
  text += '\t';
  text += medium.Plan.Hex();
  text += '\t';
  AppendEscaped(text, medium.Label);
  text += '\t';
  AppendEscaped(text, when);
  text += whole ? "\twhole\t" : "\tnot whole\t";
  AppendEscaped(text, where.Root);
  text += '\t';
  AppendEscaped(text, where.Volume);
  const TDigest digest = DigestOf(text);
  text += '\t';
  text += digest.Hex();
  text += '\n';
  return text;
}

std::string TextToAppend(const TCatalogText& catalog, std::string_view lines) {
  std::string out;
  const std::string_view text = catalog.Text;
  if (kCatalogHeader.starts_with(text)) {
    // New, or cut short within its header (any other first line was refused): the rest of it.
    out = kCatalogHeader.substr(text.size());
  } else if (kCatalogHeaderOfIdlessMedia.starts_with(text)) {
    out = kCatalogHeaderOfIdlessMedia.substr(text.size());
    out += kCatalogHeader;
  } else {
    // A line cut short ends here; a record cut short stays left out.
    if (!catalog.EndsInLineEnd) out = "\n";
    // The lines at the end are of a catalog of version 1: what follows says it is of this one.
    if (catalog.Version != 2) out += kCatalogHeader;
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
  std::string relative;
  AppendRelativeOf(relative, catalog, file);
  return relative;
}
void AppendRelativeOf(std::string& out, const TCatalogText& catalog, const TCatalogFile& file) {
  if (file.Source.empty()) out += catalog.Media[file.Medium].RelativeRoot;
  AppendUnescaped(out, file.Path);
}

TMediumRecord MediumRecordOf(const TCatalogText& catalog, size_t m, bool sources) {
  const TCatalogMedium& medium = catalog.Media[m];
  TMediumRecord record;
  record.Id = medium.Id;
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
