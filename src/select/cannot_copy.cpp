#include "select/cannot_copy.h"

#include <array>

#include "select/wildcard_script.h"
#include "winnames/batchtext.h"

namespace veltrix {

namespace {

struct TReasonText {
  TCannotCopy Reason;
  std::string_view Text;
};

constexpr std::array kReasonTexts{
    TReasonText{TCannotCopy::kCannotReadBack, kCannotReadBack},
    TReasonText{TCannotCopy::kNoExactPattern, kNoExactPattern},
    TReasonText{TCannotCopy::kPathTooLong, kPathTooLong},
    TReasonText{TCannotCopy::kDestinationTooLong, kDestinationTooLong},
    TReasonText{TCannotCopy::kNameEndsInDotOrBlank, kNameEndsInDotOrBlank},
    TReasonText{TCannotCopy::kDeviceName, kDeviceName},
    TReasonText{TCannotCopy::kSameFileName,
                "another file of this medium or one before has the same name but for letter case"},
    TReasonText{TCannotCopy::kSameDirectoryName,
                "a directory of this medium or one before has the same name but for letter case"},
    TReasonText{TCannotCopy::kDirectorySameAsFile,
                "a directory in its path has the same name as another file of this medium or one "
                "before but for letter case"},
    TReasonText{TCannotCopy::kImageNameTooLong,
                "a name in its path is longer than the disc image's Joliet tree takes (103 "
                "characters, a file's 104 with a dot)"},
    TReasonText{TCannotCopy::kImageNameCharacter,
                "a name in its path holds a character the disc image's Joliet tree cannot hold "
                "(one beyond the Basic Multilingual Plane, *, /, :, ; or ?)"},
    TReasonText{TCannotCopy::kImageDirectoryFull,
                "its directory on the disc image holds as many long names as the image maker "
                "writes right"},
    TReasonText{TCannotCopy::kImageLineTooLong,
                "its line in the ISO path list is longer than the image maker reads"},
    TReasonText{TCannotCopy::kTooLargeForFat,
                "it is 4 GiB or more, and the destination's FAT file system holds no such file"},
    TReasonText{TCannotCopy::kNoEntryLeft,
                "the volume has no entry (inode) left for it and the directories its copy makes"},
};

}  // namespace

std::string_view CannotCopyText(TCannotCopy reason) {
  for (const TReasonText& r : kReasonTexts) {
    if (r.Reason == reason) return r.Text;
  }
  return {};
}

TCannotCopy CannotCopyOf(std::string_view text) {
  if (text.empty()) return TCannotCopy::kNone;
  for (const TReasonText& r : kReasonTexts) {
    if (r.Text == text) return r.Reason;
  }
  return TCannotCopy::kCannotReadBack;  // no reason the script's rules give: it cannot read it
}

}  // namespace veltrix
