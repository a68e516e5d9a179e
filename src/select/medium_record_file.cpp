/*
 * Adapts the format-writer callbacks to one medium record text file: Begin writes the head, each
 * File call refills a single reused TFileRecord from the list item and writes its line at once,
 * and End writes the closing text.
 */
#include "select/medium_record_file.h"

#include <string>

#include "records/medium_record_text.h"

namespace veltrix {

namespace {

class TMediumRecordFileWriter : public TFormatWriter {
 public:
  TMediumRecordFileWriter(const TMediumFiles& medium, const TMediumRecord& head, TTextFile& file)
      : medium_(medium), head_(head), file_(file) {
    // Set once for every line, since File never touches it.
    line_.Digested = false;
  }

  void Begin() override { file_.Write(writer_.Begin(head_)); }

  void File(const TListItem& item) override {
    const std::string& below = medium_.Dirs.Below(item);
    line_.Relative = below;
    // A file at the destination root gets no separator: sub gives sub\a.txt, empty gives a.txt.
    if (!below.empty()) line_.Relative += '\\';
    line_.Relative += item.Name();
    // AppendPathName appends, so the reused Source is emptied first, or the previous file's path
    // would stay in front.
    line_.Source.clear();
    medium_.List.AppendPathName(line_.Source, item);
    line_.Bytes = item.Bytes();
    line_.WriteTime = item.WriteTime;
    line_.Time = item.FileTime;
    file_.Write(writer_.File(line_));
  }

  void End() override { file_.Write(writer_.End()); }

 private:
  const TMediumFiles& medium_;
  const TMediumRecord& head_;
  TTextFile& file_;
  TMediumRecordWriter writer_;
  TFileRecord line_;
};

}  // namespace

std::unique_ptr<TFormatWriter> MediumRecordFileWriter(const TMediumFiles& medium,
                                                      const TMediumRecord& head, TTextFile& file) {
  return std::make_unique<TMediumRecordFileWriter>(medium, head, file);
}

}  // namespace veltrix
