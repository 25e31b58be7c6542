#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Font.h"

namespace pf = platform::foundation;

// The machine's own fonts: the project installs the DejaVu fonts.
TEST(Font, InstalledFontsAreFoundByFamilyInAnyCase) {
  const auto families = pf::Font::family_names();
  ASSERT_NE(std::find(families.begin(), families.end(), "DejaVu Sans Mono"), families.end());

  for (const char* asked : {"DejaVu Sans Mono", "dejavu sans mono", "DEJAVU SANS MONO"}) {
    auto font = pf::Font::with_name(asked, 14.5);
    ASSERT_TRUE(font.has_value()) << asked;
    EXPECT_EQ(font->font_name(), "DejaVu Sans Mono");
    EXPECT_EQ(font->point_size(), 14.5);
  }
  // Full and PostScript names find the family too.
  EXPECT_EQ(pf::Font::with_name("DejaVuSansMono", 12)->font_name(), "DejaVu Sans Mono");

  for (const char* missing : {"No Such Font 1234", "", "DejaVu"})
    EXPECT_FALSE(pf::Font::with_name(missing, 13).has_value()) << missing;
  EXPECT_FALSE(pf::Font::is_installed("No Such Font 1234"));
}

TEST(Font, TheFixedPitchFontIsAnInstalledFont) {
  const pf::Font fixed = pf::Font::user_fixed_pitch(13);
  EXPECT_EQ(fixed.point_size(), 13);
  EXPECT_TRUE(pf::Font::is_installed(fixed.font_name())) << fixed.font_name();
}

TEST(Font, SizesThatAreNoSizeGiveTheDefaultSize) {
  for (double size : {0.0, -4.0, std::nan("")})
    EXPECT_EQ(pf::Font("Any", size).point_size(), pf::Font::kDefaultPointSize) << size;
}

TEST(Font, ATestCatalogueStandsInForTheSystemsFonts) {
  pf::Font::set_catalogue_for_testing({"Source Code Pro"}, std::nullopt);
  EXPECT_TRUE(pf::Font::is_installed("source code pro"));
  EXPECT_FALSE(pf::Font::is_installed("DejaVu Sans Mono"));
  EXPECT_EQ(pf::Font::user_fixed_pitch(10).font_name(), "monospace");
  pf::Font::reset_for_testing();
  EXPECT_TRUE(pf::Font::is_installed("DejaVu Sans Mono"));
}
