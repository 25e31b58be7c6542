#include <gtest/gtest.h>

#include <cmath>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

TEST(SystemFonts, TheApplicationFontsFamilyAndSizes) {
  const QFont app = QGuiApplication::font();
  const double standard = SystemFont::standard_size();
  EXPECT_GT(standard, 0);
  EXPECT_EQ(SystemFont::button_size(), standard);
  EXPECT_LT(SystemFont::small_size(), standard);
  EXPECT_LT(SystemFont::label_size(), SystemFont::small_size());
  EXPECT_GT(SystemFont::label_size(), 0);

  const pf::Font regular = SystemFont::regular(11);
  EXPECT_EQ(regular.font_name(), app.family().toStdString());
  EXPECT_EQ(regular.point_size(), 11);
  EXPECT_FALSE(regular.is_bold());
  const pf::Font bold = SystemFont::bold(11);
  EXPECT_TRUE(bold.is_bold());
  EXPECT_EQ(bold.font_name(), regular.font_name());
  // No usable size: the standard one.
  EXPECT_EQ(SystemFont::regular(0).point_size(), standard);
  EXPECT_EQ(SystemFont::bold(-3).point_size(), standard);
  EXPECT_TRUE(qfont(bold).bold());
  EXPECT_EQ(font_of(qfont(bold)), bold);
  // The slant goes there and back too (the font panel starts on a slanted face).
  const pf::Font slanted(regular.font_name(), 11, true, true);
  EXPECT_TRUE(qfont(slanted).italic());
  EXPECT_EQ(font_of(qfont(slanted)), slanted);
  EXPECT_NE(slanted, bold);
}

// A face goes to Qt by its style name and comes back as the same face, also from a font of the
// font database's own names: a family's other name ("DejaVu Sans Condensed") with its style, a
// family that two foundries make ("C059 [urw]"). Its drawn face is its own.
TEST(SystemFonts, AFaceGoesThereAndBack) {
  const auto bold = pf::Font::with_face("DejaVu Sans Mono", "Bold", 13);
  ASSERT_TRUE(bold);
  EXPECT_EQ(QFontInfo(qfont(*bold)).styleName(), "Bold");
  EXPECT_EQ(font_of(qfont(*bold)), *bold);
  const auto oblique = pf::Font::with_face("DejaVu Sans Mono", "Oblique", 13);
  ASSERT_TRUE(oblique);
  EXPECT_TRUE(qfont(*oblique).italic());
  EXPECT_EQ(QFontInfo(qfont(*oblique)).styleName(), "Oblique");

  const pf::Font condensed = font_of(QFontDatabase::font("DejaVu Sans Condensed", "Bold", 13));
  EXPECT_EQ(condensed.font_name(), "DejaVuSansCondensed-Bold");
  EXPECT_EQ(condensed.display_name(), "DejaVu Sans Condensed Bold");
  EXPECT_EQ(pf::Font::with_name(condensed.font_name(), 13), condensed);
  EXPECT_EQ(QFontInfo(qfont(condensed)).styleName(), "Condensed Bold");

  QFont foundry(QStringLiteral("C059 [urw]"));
  foundry.setStyleName(QStringLiteral("Bold"));
  foundry.setPointSizeF(13);
  EXPECT_EQ(font_of(foundry), pf::Font::with_face("C059", "Bold", 13));
  EXPECT_EQ(font_of(foundry).font_name(), "C059-Bold");
}

TEST(SystemFonts, TheSizeOfATextHasNoMargin) {
  const pf::Font font = SystemFont::regular(14);
  const QFontMetricsF metrics(qfont(font));
  const Size one = size_of_text("Inbox", font);
  EXPECT_DOUBLE_EQ(one.width, metrics.horizontalAdvance("Inbox"));
  EXPECT_DOUBLE_EQ(one.height, metrics.height());
  // Lines stack; the widest sets the width.
  const Size two = size_of_text("Inbox\nA much longer line", font);
  EXPECT_DOUBLE_EQ(two.width, metrics.horizontalAdvance("A much longer line"));
  EXPECT_GT(two.height, one.height * 1.5);
  // Bold and larger fonts take more room.
  EXPECT_GT(size_of_text("Inbox", SystemFont::bold(14)).width, one.width);
  EXPECT_GT(size_of_text("Inbox", SystemFont::regular(28)).height, one.height);
  EXPECT_EQ(size_of_text("", font).width, 0);
}

TEST(TextFieldFonts, AFieldShowsTheFontSetOnIt) {
  auto field = TextField::make();
  EXPECT_EQ(field->font(), SystemFont::regular(SystemFont::standard_size()));
  field->set_string_value("Spark");
  field->set_editable(false);
  const double before = field->intrinsic_content_size().width;
  field->set_font(SystemFont::bold(30));
  EXPECT_EQ(field->font(), SystemFont::bold(30));
  EXPECT_TRUE(field->line_edit()->font().bold());
  EXPECT_GT(field->intrinsic_content_size().width, before);
  // Without the room at its sides the text alone sets the width.
  field->set_bordered(false);
  const double wide = field->intrinsic_content_size().width;
  field->set_text_inset(0);
  EXPECT_EQ(field->intrinsic_content_size().width, wide - 4);
  EXPECT_EQ(field->intrinsic_content_size().width,
            std::ceil(size_of_text("Spark", SystemFont::bold(30)).width));
}

TEST(TextFieldFonts, ANonSelectableFieldLeavesTheMouseAlone) {
  auto field = TextField::label("two words");
  field->set_frame(Rect(0, 0, 200, 24));
  field->widget()->show();
  QLineEdit* edit = field->line_edit();

  EXPECT_TRUE(field->is_selectable());
  QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
  EXPECT_TRUE(edit->hasSelectedText());

  field->set_selectable(false);
  EXPECT_FALSE(edit->hasSelectedText());
  QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
  EXPECT_FALSE(edit->hasSelectedText());

  // Editable implies selectable, and the reverse.
  field->set_editable(true);
  EXPECT_TRUE(field->is_selectable());
  field->set_selectable(false);
  EXPECT_FALSE(field->is_editable());
}

}  // namespace
