// Fonts by role and name, images by name, labels and image views.
#include <gtest/gtest.h>

#include <cmath>

#include "libs/roridurov/osx/ui/UI.h"
#include "platform/appkit/Fonts.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace R = RoridUrov;

// Bundle resources and the font catalogue are process-wide, so each test gets the fixture folder
// before it runs. Font state is reset afterwards, or a catalogue set by one test would decide
// which fonts the next one finds.
class FontsAndImages : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::Bundle::main().set_resource_path_for_testing(radodora::testing::source_dir() +
                                                     "/tests/libs/roridurov/fixtures/resources");
  }
  void TearDown() override { pf::Font::reset_for_testing(); }
};

TEST_F(FontsAndImages, FontsByRoleAndSize) {
  const double standard = ak::SystemFont::standard_size();
  EXPECT_EQ(R::nsfont(pf::Symbol("system")), ak::SystemFont::regular(standard));
  EXPECT_EQ(R::nsfont(pf::Symbol("bold"), pf::Value::symbol("small")),
            ak::SystemFont::bold(ak::SystemFont::small_size()));
  EXPECT_EQ(R::nsfont(pf::Symbol("bold"), 15), ak::SystemFont::bold(15));
  // A size of false counts as no size given: the result is the standard size, not an error or size
  // 0.
  EXPECT_EQ(R::nsfont(pf::Symbol("system"), false), ak::SystemFont::regular(standard));
  // A role outside the table is the regular system font.
  EXPECT_EQ(R::nsfont(pf::Symbol("heading"), pf::Value::symbol("label")),
            ak::SystemFont::regular(ak::SystemFont::label_size()));

  EXPECT_EQ(R::nsfontsize(pf::Symbol("system")), standard);
  EXPECT_EQ(R::nsfontsize(pf::Symbol("button")), standard);
  EXPECT_LT(R::nsfontsize(pf::Symbol("small")), standard);
  EXPECT_LT(R::nsfontsize(pf::Symbol("label")), standard);
  // An unknown size name is an error, whereas an unknown role falls back to the regular font. The
  // message is the name in symbol form, colon included.
  try {
    R::nsfont(pf::Symbol("system"), pf::Value::symbol("huge"));
    ADD_FAILURE() << "no error";
  } catch (const RoridUrovNotFoundException& e) {
    EXPECT_STREQ(e.what(), ":huge");
  }
  // The size table can be extended at run time, and both the size lookup and the size argument of
  // a font call consult it.
  R::Symbol::nsfontsize().set("tiny", 20);
  EXPECT_EQ(R::nsfontsize(pf::Symbol("tiny")), 20.0);
  EXPECT_EQ(R::nsfont(pf::Symbol("bold"), pf::Value::symbol("tiny")), ak::SystemFont::bold(20));
  // A role naming an operation the system font lacks.
  R::Symbol::nsfont().set("fancy", pf::Value::symbol("fancyFontOfSize:"));
  // The role is in the table here, so the fallback to the regular font does not apply and the
  // failed call surfaces.
  EXPECT_THROW(R::nsfont(pf::Symbol("fancy")), pf::NoMethodError);
}

TEST_F(FontsAndImages, FontsByNameOnlyWhenInstalled) {
  pf::Font::set_catalogue_for_testing({"DejaVu Sans"}, "DejaVu Sans Mono");
  // Roles that depend on a font which is not installed yield an empty result, not a substitute.
  EXPECT_FALSE(R::nsfont(pf::Symbol("italic"), 12));
  EXPECT_FALSE(R::nsfont(pf::Symbol("monospace")));
  EXPECT_FALSE(R::nsfont("Courier New"));
  // Name lookup ignores case, and the result carries the catalogue's spelling.
  EXPECT_EQ(R::nsfont("dejavu sans", 9), pf::Font("DejaVu Sans", 9));
  EXPECT_EQ(R::nsfont("DejaVu Sans", false),
            pf::Font("DejaVu Sans", ak::SystemFont::standard_size()));
  // Size names work with roles only; next to a font name given as text they are refused, even when
  // that font is installed.
  EXPECT_THROW(R::nsfont("DejaVu Sans", pf::Value::symbol("small")), std::invalid_argument);

  pf::Font::set_catalogue_for_testing({"Courier New"}, std::nullopt);
  EXPECT_EQ(R::nsfont(pf::Symbol("monospace"), 11), pf::Font("Courier New", 11));
  const pf::Font font("Courier New", 11);
  // Comparing addresses shows that a ready font is handed back as the same object, not as an equal
  // copy.
  EXPECT_EQ(&R::nsfont(font), &font);
}

TEST_F(FontsAndImages, ALabelIsExactlyAsLargeAsItsText) {
  auto label = R::nslabel("Spark File");
  const pf::Font font = ak::SystemFont::regular(ak::SystemFont::label_size());
  EXPECT_EQ(label->frame(), ak::Rect(ak::Point{}, ak::size_of_text("Spark File", font)));
  EXPECT_EQ(label->font(), font);
  EXPECT_EQ(label->string_value(), "Spark File");
  EXPECT_FALSE(label->is_editable());
  EXPECT_FALSE(label->is_selectable());
  EXPECT_FALSE(label->is_bezeled());
  EXPECT_FALSE(label->draws_background());
  // The text is drawn without the room a field keeps at its sides, so the frame holds it.
  EXPECT_EQ(label->text_inset(), 0);
  // The frame keeps the measured width, while the intrinsic width is rounded up: a text 61.3 wide
  // would give 62.
  EXPECT_EQ(label->intrinsic_content_size().width, std::ceil(label->frame().size.width));

  const pf::Font bold = ak::SystemFont::bold(18);
  auto heading = R::nslabel("Spark File", bold);
  EXPECT_EQ(heading->font(), bold);
  EXPECT_EQ(heading->frame(), ak::Rect(ak::Point{}, ak::size_of_text("Spark File", bold)));
  EXPECT_GT(heading->frame().size.width, label->frame().size.width);
}

TEST_F(FontsAndImages, ImagesAndImageViewsByName) {
  auto view = R::nsimageview("stripes");
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (ak::Size{2, 2}));
  EXPECT_EQ(view->frame(), ak::Rect(0, 0, 2, 2));
  EXPECT_TRUE(R::nsimage("stripes.png"));

  // The capture has to start before the lookups, since the messages are later compared as a
  // complete, ordered list.
  radodora::testing::LogCapture log;
  auto empty = R::nsimageview("missing");
  EXPECT_FALSE(empty->image());
  EXPECT_EQ(empty->frame(), ak::Rect());
  // A name outside the images folder names no image either.
  EXPECT_FALSE(R::nsimage("../secret"));
  // The percent sign must reach the log unchanged, so the name may not act as a format string.
  EXPECT_FALSE(R::nsimage("x%n"));
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"No image named missing", "No image named ../secret",
                                      "No image named x%n"}));
}
