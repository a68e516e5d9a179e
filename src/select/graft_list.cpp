#include "select/graft_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "records/medium_record_text.h"
#include "records/run_files.h"
#include "util/interrupt.h"

namespace veltrix {

namespace {

void AppendEscaped(std::string& line, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '=') line += '\\';
    line += c;
  }
}

class TGraftListWriter : public TFormatWriter {
 public:
  TGraftListWriter(const TMediumFiles& medium, const TNativeRoots& roots, TTextFile& file)
      : medium_(medium), roots_(roots), file_(file) {}

  // The medium's record, at the image's root.
  void End() override {
    line_ = kMediumRecordName;
    line_ += '=';
    AppendEscaped(line_, roots_.Run + "/" + MediumFileName(kMediumRecordName, medium_.Number));
    line_ += '\n';
    file_.Write(line_);
  }

  void File(const TListItem& item) override {
    line_.clear();
    const std::string& below = medium_.Dirs.Below(item);
    for (char c : below) {
      if (c == '\\') {
        line_ += '/';
      } else {
        AppendEscaped(line_, std::string_view(&c, 1));
      }
    }
    if (!below.empty()) line_ += '/';
    AppendEscaped(line_, item.Name());
    line_ += '=';
    AppendEscaped(line_, NativeSourceDir(roots_, medium_.List, item));
    AppendEscaped(line_, item.Name());
    line_ += '\n';
    file_.Write(line_);
  }

 private:
  const TMediumFiles& medium_;
  const TNativeRoots& roots_;
  TTextFile& file_;
  std::string line_;
};

}  // namespace

std::unique_ptr<TFormatWriter> GraftListWriter(const TMediumFiles& medium,
                                               const TNativeRoots& roots, TTextFile& file) {
  return std::make_unique<TGraftListWriter>(medium, roots, file);
}

std::string GraftImageCommand(int32_t medium, const std::string& label) {
  return "xorriso -as mkisofs -o medium" + std::to_string(medium) +
         ".iso --md5 -R -J -joliet-long -iso-level 3 -f -input-charset UTF-8 -V " + label +
         " -graft-points -path-list " + MediumFileName(kGraftListName, medium);
}

std::string BurnCommand(int32_t medium, const std::string& device) {
  // The device as the shell reads one word: quoted where it holds anything but a path's plain
  // characters.
  // Appended, not joined with +: MinGW's GCC 12 warns falsely of an overlap in the joined form.
  const bool plain = std::all_of(device.begin(), device.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == ':' || c == ',';
  });
  std::string command = "xorriso -as cdrecord -v dev=";
  if (plain) {
    command.append(device);
  } else {
    command.push_back('\'');
    for (char c : device) {
      if (c == '\'') {
        command.append("'\\''");
      } else {
        command.push_back(c);
      }
    }
    command.push_back('\'');
  }
  command.append(" medium");
  command.append(std::to_string(medium));
  command.append(".iso");
  return command;
}

}  // namespace veltrix
