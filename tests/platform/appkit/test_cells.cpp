// What rows and cells are made of: plain-text names and tool tips, names cut with an ellipsis,
// the palettes of both appearances and the colours resolved from them, images and their tinted
// copies, file icons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QTest>

#include <sys/stat.h>

#include <string>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/TableCellView.h"
#include "platform/appkit/Window.h"
#include "tests/support/ColourPixels.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

TEST(Cells, NamesAndToolTipsAreAlwaysPlainText) {
  auto field = TextField::make(Rect(0, 0, 400, 20));
  field->set_bordered(false);
  field->set_string_value("<b>x</b> & <i>y</i>");
  EXPECT_EQ(field->string_value(), "<b>x</b> & <i>y</i>");
  EXPECT_EQ(field->displayed_text(), "<b>x</b> & <i>y</i>");
  field->set_tool_tip("<b>x</b>");
  EXPECT_EQ(field->tool_tip(), "<b>x</b>");
  // Qt would take the text as markup: the widget gets it escaped, so it shows as written.
  const QString shown = field->widget()->toolTip();
  EXPECT_TRUE(shown.contains("&lt;b&gt;x&lt;/b&gt;")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("<b>"));
  EXPECT_TRUE(plain_tool_tip("").isEmpty());
}

TEST(Cells, ALongNameIsCutAtItsEndWithAnEllipsis) {
  auto field = TextField::make(Rect(0, 0, 60, 20));
  field->set_bordered(false);
  field->set_line_break_mode(LineBreakMode::TruncatingTail);
  field->set_string_value("A rather long name for a note");
  const std::string shown = field->displayed_text();
  EXPECT_LT(shown.size(), field->string_value().size());
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");  // …
  EXPECT_EQ(shown.substr(0, 1), "A");
  // While it is edited the whole text is there.
  field->set_edits_in_place(true);
  ASSERT_TRUE(field->begin_editing());
  EXPECT_EQ(field->line_edit()->text().toStdString(), "A rather long name for a note");
  field->end_editing();
  // Clipping shows the text as it is.
  field->set_line_break_mode(LineBreakMode::Clipping);
  EXPECT_EQ(field->displayed_text(), "A rather long name for a note");
}

TEST(Cells, BothAppearancesHaveReadablePalettes) {
  auto luminance = [](const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  auto contrast = [&](const QColor& a, const QColor& b) {
    double la = luminance(a), lb = luminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
  };
  for (const char* name : {appearance::kVibrantLight, appearance::kVibrantDark}) {
    const QPalette p = palette_for_appearance(name);
    EXPECT_GT(contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 7.0) << name;
    EXPECT_GT(contrast(p.color(QPalette::Active, QPalette::HighlightedText),
                       p.color(QPalette::Active, QPalette::Highlight)),
              4.5)
        << name;
    EXPECT_GT(contrast(p.color(QPalette::PlaceholderText), p.color(QPalette::Base)), 4.5) << name;
  }
  EXPECT_TRUE(is_dark_appearance(appearance::kVibrantDark));
  EXPECT_FALSE(is_dark_appearance(appearance::kVibrantLight));
  EXPECT_LT(palette_for_appearance(appearance::kVibrantDark).color(QPalette::Base).lightness(), 80);

  // A view's appearance reaches the views inside it; a system colour follows it, "#fff" stays.
  auto root = View::make(Rect(0, 0, 100, 40));
  auto field = TextField::make(Rect(0, 0, 100, 20));
  root->add_subview(field);
  root->set_appearance(std::string(appearance::kVibrantDark));
  EXPECT_EQ(field->effective_appearance_name(), appearance::kVibrantDark);
  const QPalette dark = field->line_edit()->palette();
  const auto control_text = pf::Color::system("controlTextColor");
  ASSERT_TRUE(control_text);
  EXPECT_EQ(resolved_color(*control_text, dark), dark.color(QPalette::Text));
  EXPECT_GT(resolved_color(*control_text, dark).lightness(), 200);
  EXPECT_LT(resolved_color(*control_text, palette_for_appearance(appearance::kVibrantLight))
                .lightness(),
            60);
  EXPECT_EQ(resolved_color(*control_text, dark, BackgroundStyle::Emphasized),
            dark.color(QPalette::HighlightedText));
  EXPECT_EQ(resolved_color(pf::Color::rgba(1, 1, 1, 1), dark), QColor(Qt::white));

  // A selected row draws its cell emphasized.
  auto cell = TableCellView::make();
  cell->set_text_field(field);
  auto image_view = ImageView::make();
  cell->set_image_view(image_view);
  cell->set_background_style(BackgroundStyle::Emphasized);
  EXPECT_EQ(field->background_style(), BackgroundStyle::Emphasized);
  EXPECT_EQ(image_view->background_style(), BackgroundStyle::Emphasized);
  EXPECT_TRUE(field->edits_in_place());

  // A window's appearance is its content's.
  auto window = Window::make(Rect(0, 0, 100, 100));
  window->set_appearance(std::string(appearance::kVibrantDark));
  EXPECT_EQ(window->content_view()->effective_appearance_name(), appearance::kVibrantDark);
  EXPECT_EQ(View::make()->effective_appearance_name(), appearance::kAqua);
}

// The colour of the pixel in the middle of the picture.
QColor middle(const QPixmap& p) {
  const QImage i = p.toImage();
  return i.pixelColor(i.width() / 2, i.height() / 2);
}

TEST(Cells, TintedCopiesAndTemplatesAreDrawnInTheirColours) {
  // A black square with a transparent border, as a file.
  const std::string path = radodora::testing::fixture_folder("images") + "/square.svg";
  radodora::testing::write_file(
      path,
      "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect x='4' y='4' "
      "width='8' height='8' fill='black'/></svg>");
  auto image = Image::from_file(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{16, 16}));
  EXPECT_FALSE(Image::from_file(path + ".missing"));
  image->set_template(true);

  // A template takes the colour it is drawn in; transparency stays.
  const QPixmap blue = image->pixmap(QSize(16, 16), 1, QColor(0, 0, 255));
  EXPECT_EQ(middle(blue), QColor(0, 0, 255));
  EXPECT_EQ(blue.toImage().pixelColor(0, 0).alpha(), 0);

  // A tinted copy is drawn in its tint and is no template; the original is unchanged.
  auto red = image->tinted_with_color(pf::Color::rgba(1, 0, 0, 1));
  EXPECT_FALSE(red->is_template());
  EXPECT_TRUE(image->is_template());
  EXPECT_EQ(middle(red->pixmap(QSize(16, 16), 1, QColor(0, 0, 255))), QColor(255, 0, 0));
  EXPECT_EQ(middle(image->pixmap(QSize(16, 16), 1, QColor(0, 255, 0))), QColor(0, 255, 0));
  // Without a colour: a plain copy that keeps the template flag.
  auto copy = image->tinted_with_color(std::nullopt);
  EXPECT_NE(copy, image);
  EXPECT_TRUE(copy->is_template());
}

TEST(Cells, FileIconsComeFromNameAndKindWithoutReadingTheFile) {
  const std::string dir = radodora::testing::fixture_folder("icons");
  const std::string fifo = dir + "/x.md";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe never blocks the icon: nothing opens it.
  auto icon = Image::icon_for_file(fifo);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->size(), (Size{16, 16}));
  EXPECT_NE(icon->source_name().find("inode-fifo"), std::string::npos);
  EXPECT_FALSE(icon->pixmap(QSize(16, 16), 1, Qt::black).isNull());
  radodora::testing::write_file(dir + "/Note.md", "# Note\n");
  EXPECT_NE(Image::icon_for_file(dir + "/Note.md")->source_name().find("text-x-generic"),
            std::string::npos);
  EXPECT_EQ(Image::icon_for_file(dir)->source_name(), "folder");
}

// Pictures and icons are looked up once for what decides them: a picture rewritten in place, or
// an icon theme switched, gives the new picture at once.
TEST(Cells, PicturesAndIconsFollowTheirFileAndTheTheme) {
  const std::string dir = radodora::testing::fixture_folder("looked-up");
  const std::string path = dir + "/mark.svg";
  auto svg = [](int side) {
    const std::string n = std::to_string(side);
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + n + "' height='" + n +
           "'><rect width='" + n + "' height='" + n + "' fill='black'/></svg>";
  };
  radodora::testing::write_file(path, svg(16));
  EXPECT_EQ(Image::from_file(path)->size(), (Size{16, 16}));
  EXPECT_EQ(Image::from_file(path)->size(), (Size{16, 16}));
  radodora::testing::write_file(path, svg(24));
  EXPECT_EQ(Image::from_file(path)->size(), (Size{24, 24}));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_FALSE(Image::from_file(path));

  // Two themes of one folder icon each, in colours of their own.
  const std::string themes = dir + "/icons";
  for (const auto& [name, colour] : {std::pair{"Reds", Qt::red}, std::pair{"Blues", Qt::blue}}) {
    const std::string theme = themes + "/" + name;
    QDir().mkpath(QString::fromStdString(theme + "/16x16/places"));
    radodora::testing::write_file(theme + "/index.theme",
                                  "[Icon Theme]\nName=" + std::string(name) +
                                      "\nDirectories=16x16/places\n\n[16x16/places]\nSize=16\n"
                                      "Type=Fixed\n");
    QImage square(16, 16, QImage::Format_ARGB32);
    square.fill(colour);
    ASSERT_TRUE(square.save(QString::fromStdString(theme + "/16x16/places/folder.png")));
  }
  struct Restore {
    QStringList paths = QIcon::themeSearchPaths();
    QString name = QIcon::themeName();
    ~Restore() {
      QIcon::setThemeSearchPaths(paths);
      QIcon::setThemeName(name);
    }
  } restore;
  QIcon::setThemeSearchPaths({QString::fromStdString(themes)});
  QIcon::setThemeName(QStringLiteral("Reds"));
  EXPECT_EQ(middle(Image::icon_for_file(dir)->pixmap(QSize(16, 16), 1, Qt::black)),
            QColor(Qt::red));
  EXPECT_EQ(middle(Image::icon_for_file(dir)->pixmap(QSize(16, 16), 1, Qt::black)),
            QColor(Qt::red));
  QIcon::setThemeName(QStringLiteral("Blues"));
  EXPECT_EQ(middle(Image::icon_for_file(dir)->pixmap(QSize(16, 16), 1, Qt::black)),
            QColor(Qt::blue));
}

}  // namespace

namespace cells_emoji_tests {

// A name with an emoji draws it in colour, from the emoji font: the text fonts have outline
// glyphs for many emoji, which Qt would take first.
TEST(Cells, AnEmojiInANameIsDrawnInColour) {
  auto window = Window::make(Rect(10, 10, 300, 60));
  for (const bool multiline : {false, true}) {
    SCOPED_TRACE(multiline ? "wrapping" : "one line");
    auto field = TextField::make(Rect(0, 0, 280, 40));
    field->set_bordered(false);
    field->set_editable(false);
    field->set_text_color(pf::Color::rgba(0, 0, 0, 1));
    window->content_view()->add_subview(field);
    window->make_key_and_order_front();
    field->set_string_value("Plain words");
    EXPECT_EQ(radodora::testing::colour_pixels(field->widget()->grab().toImage()), 0);
    // U+1F600, which DejaVu Sans has too; a line break makes the field draw a text document.
    field->set_string_value(multiline ? "Smile\n\xF0\x9F\x98\x80 now"
                                      : "Smile \xF0\x9F\x98\x80 now");
    EXPECT_GT(radodora::testing::colour_pixels(field->widget()->grab().toImage()), 20);
    field->remove_from_superview();
  }
  window->order_out();
}

// A field being edited draws its text through the line editor: its emoji come out in colour too,
// set or typed, and no colour is left once they are gone.
TEST(Cells, AnEmojiInAFieldBeingEditedIsDrawnInColour) {
  auto window = Window::make(Rect(10, 10, 300, 60));
  auto field = TextField::make(Rect(0, 0, 280, 30));
  field->set_text_color(pf::Color::rgba(0, 0, 0, 1));
  window->content_view()->add_subview(field);
  window->make_key_and_order_front();
  QLineEdit* edit = field->line_edit();
  const auto colour = [&] { return radodora::testing::colour_pixels(edit->grab().toImage()); };
  field->set_string_value("Plain words");
  const int plain = colour();
  field->set_string_value("Smile \xF0\x9F\x98\x80 now");
  EXPECT_GT(colour(), plain + 20) << "set";
  field->set_string_value("Plain words");
  EXPECT_EQ(colour(), plain) << "set again without it";
  edit->end(false);
  radodora::testing::type_text(edit, QString::fromUtf8("\xF0\x9F\x98\x80"));
  EXPECT_GT(colour(), plain + 20) << "typed";
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(edit->text(), "Plain words");
  EXPECT_EQ(colour(), plain) << "deleted";
  // Composed in an input method and committed: the composition's own formats while it lasts,
  // the picture in colour once it is committed.
  QInputMethodEvent composing(QStringLiteral("smi"), {});
  QApplication::sendEvent(edit, &composing);
  QInputMethodEvent committed(QString(), {});
  committed.setCommitString(QString::fromUtf8("\xF0\x9F\x98\x80"));
  QApplication::sendEvent(edit, &committed);
  EXPECT_EQ(edit->text().toStdString(), "Plain words\xF0\x9F\x98\x80");
  QApplication::processEvents();
  EXPECT_GT(colour(), plain + 20) << "committed";
  window->order_out();
}

}  // namespace cells_emoji_tests
