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

// A face other than the family's regular one is named by its PostScript name, shown as family and
// style, and found again by either name or by its full name; the regular face is the family's own
// font, so a family alone (as settings stored it before faces were kept) reads as before.
TEST(Font, AFaceIsNamedByItsPostScriptNameAndFoundAgainByIt) {
  struct Case {
    const char* style;
    const char* name;
    const char* display;
    bool bold;
    bool italic;
  };
  for (const Case& c :
       {Case{"Bold", "DejaVuSansMono-Bold", "DejaVu Sans Mono Bold", true, false},
        Case{"oblique", "DejaVuSansMono-Oblique", "DejaVu Sans Mono Oblique", false, true},
        Case{"Bold Oblique", "DejaVuSansMono-BoldOblique", "DejaVu Sans Mono Bold Oblique", true,
             true}}) {
    SCOPED_TRACE(c.style);
    auto face = pf::Font::with_face("dejavu sans mono", c.style, 14);
    ASSERT_TRUE(face.has_value());
    EXPECT_EQ(face->font_name(), c.name);
    EXPECT_EQ(face->family_name(), "DejaVu Sans Mono");
    EXPECT_EQ(face->display_name(), c.display);
    EXPECT_EQ(face->point_size(), 14);
    EXPECT_EQ(face->is_bold(), c.bold);
    EXPECT_EQ(face->is_italic(), c.italic);
    for (const char* asked : {c.name, c.display})
      EXPECT_EQ(pf::Font::with_name(asked, 14), face) << asked;
    EXPECT_TRUE(pf::Font::is_installed(c.name));
  }
  // The regular face, by its style or its own names, is the family's font.
  const pf::Font family("DejaVu Sans Mono", 12);
  for (auto regular : {pf::Font::with_face("DejaVu Sans Mono", "Book", 12),
                       pf::Font::with_name("DejaVuSansMono", 12),
                       pf::Font::with_name("DejaVu Sans Mono Book", 12)}) {
    ASSERT_TRUE(regular.has_value());
    EXPECT_EQ(*regular, family);
    EXPECT_EQ(regular->font_name(), "DejaVu Sans Mono");
    EXPECT_EQ(regular->display_name(), "DejaVu Sans Mono");
    EXPECT_EQ(regular->face_name(), "");
  }
  EXPECT_FALSE(pf::Font::with_face("DejaVu Sans Mono", "Heavy", 12).has_value());
  EXPECT_FALSE(pf::Font::with_face("No Such Font 1234", "Bold", 12).has_value());
  EXPECT_FALSE(pf::Font::with_name("DejaVu Sans Mono Heavy", 12).has_value());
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
