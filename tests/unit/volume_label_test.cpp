// The volume label of a medium's image, as ISO 9660 takes it: d-characters alone, 32 at most.
#include <gtest/gtest.h>

#include <string>

#include "select/volume_label.h"

namespace veltrix {
namespace {

TEST(VolumeLabel, TheSourceFoldersNameOrTheUsersLabelAndTheMediumsNumberInDCharacters) {
  const std::string long40(40, 'a');
  const std::string a29(29, 'A');
  struct Case {
    std::string source;
    int32_t medium;
    std::string label;  // the user's, where given
    std::string expected;
  } cases[] = {
      {"Z:\\HOME\\ME\\PHOTOS", 1, "", "PHOTOS_1"},
      {"Z:\\HOME\\ME\\PHOTOS\\", 1, "", "PHOTOS_1"},
      {"C:\\Users\\me\\My Photos 2023", 2, "", "MY_PHOTOS_2023_2"},
      {"Z:\\DATA\\caf\xc3\xa9-Bilder (alt)", 1, "", "CAFE_BILDER_ALT_1"},
      {"Z:\\DATA\\Stra\xc3\x9f"
       "e \xc3\x86on",
       3, "", "STRASSE_AEON_3"},
      {"Z:\\DATA\\--x--", 1, "", "X_1"},  // no '_' at either end
      {"\\\\SRV\\SHARE\\photos", 1, "", "PHOTOS_1"},
      {"Z:\\DATA\\\xe5\x86\x99\xe7\x9c\x9f", 1, "", "VELTRIX_1"},  // 写真: no d-character
      {"Z:\\", 1, "", "VELTRIX_1"},
      {"C:", 7, "", "VELTRIX_7"},
      {"Z:\\" + long40, 12, "", std::string(29, 'A') + "_12"},  // 32, the number whole
      {"Z:\\" + a29 + " x", 1, "", a29 + "_1"},                 // cut at a '_', which goes
      {"Z:\\DATA\\PHOTOS", 2, "Summer trip '24", "SUMMER_TRIP_24_2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.label);
    const std::string label = ImageVolumeLabel(c.source, c.medium, c.label);
    EXPECT_EQ(label, c.expected);
    EXPECT_LE(label.size(), 32u);
    EXPECT_EQ(label.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), std::string::npos);
  }
}

// A medium's label as the plan gave it: in d-characters, and where it is too long its text gives
// way to the medium's number at its end.
TEST(VolumeLabel, AMediumsLabelKeepsItsNumber) {
  const std::string long40(40, 'a');
  struct Case {
    std::string label;
    std::string expected;
  } cases[] = {
      {"Photos 2023 2", "PHOTOS_2023_2"}, {"2026-12-13 21:40 #12", "2026_12_13_21_40_12"},
      {"Caf\xc3\xa9 #1", "CAFE_1"},       {long40 + " 12", std::string(29, 'A') + "_12"},
      {long40, std::string(32, 'A')},     {"\xe5\x86\x99\xe7\x9c\x9f", "VELTRIX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(DiscVolumeLabel(c.label), c.expected);
  }
}

}  // namespace
}  // namespace veltrix
