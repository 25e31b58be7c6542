/*
 * Checks views, controls, tables and the messages sent to them by name against the Qt widgets
 * underneath. The tests build small trees, change them through typed methods or through perform,
 * which turns a name into a registered method, and read the result back from both the view and its
 * widget. The alpha tests at the end go further: they draw a shown window into an image and
 * compare pixels, since blending with what lies behind cannot be read from properties. Each pixel
 * check draws the window anew, so it reflects the changes made just before it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/OutlineView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

// Raw pointers are enough to compare order; they own nothing and are valid only while the views
// live.
std::vector<View*> subviews_of(const View& v) {
  std::vector<View*> out;
  for (const auto& s : v.subviews())
    out.push_back(s.get());
  return out;
}

// Children of a widget can also be plain objects, which the cast filters out, leaving the stacking
// order from back to front.
std::vector<QWidget*> stacking_of(const View& v) {
  std::vector<QWidget*> out;
  for (QObject* o : v.widget()->children())
    if (auto* w = qobject_cast<QWidget*>(o)) out.push_back(w);
  return out;
}

TEST(Views, TreeOrderAndWidgetsFollowEachOther) {
  auto root = View::make(Rect(0, 0, 200, 100));
  auto a = View::make(), b = View::make(), c = View::make(), d = View::make();
  root->add_subview(a);
  root->add_subview(b);
  // Starting from a, b, this gives a, c, b; placing d just in front of a then gives a, d, c, b.
  root->add_subview(c, WindowOrderingMode::Below, b.get());  // just behind b
  root->add_subview(d, WindowOrderingMode::Above, a.get());  // just in front of a
  EXPECT_EQ(subviews_of(*root), (std::vector<View*>{a.get(), d.get(), c.get(), b.get()}));
  EXPECT_EQ(b->superview(), root.get());
  EXPECT_EQ(b->widget()->parentWidget(), root->widget());
  // Qt stacks children in list order, frontmost last.
  EXPECT_EQ(stacking_of(*root),
            (std::vector<QWidget*>{a->widget(), d->widget(), c->widget(), b->widget()}));

  // Moving a view to another superview takes it from the first.
  auto other = View::make();
  other->add_subview(d);
  EXPECT_EQ(subviews_of(*root), (std::vector<View*>{a.get(), c.get(), b.get()}));
  EXPECT_EQ(d->superview(), other.get());

  c->remove_from_superview();
  EXPECT_EQ(c->superview(), nullptr);
  // A widget without a parent is a top-level one in Qt, so a removed view no longer depends on its
  // old superview's widget.
  EXPECT_EQ(c->widget()->parentWidget(), nullptr);
  c->remove_from_superview();  // nothing happens without a superview

  // A view cannot go inside itself.
  a->add_subview(c);
  // The root holds a, and a holds c, so putting the root into c would close a loop.
  EXPECT_THROW(c->add_subview(root), std::invalid_argument);
  EXPECT_THROW(c->add_subview(c), std::invalid_argument);
  // The root comes back as a reference, so its address is compared to show that it is the same
  // object.
  EXPECT_EQ(&c->root(), root.get());
  EXPECT_EQ(View::nearest_common_ancestor(c.get(), b.get()), root.get());
  // A view counts among its own ancestors here: a contains c, so the answer is a and not the root
  // above it.
  EXPECT_EQ(View::nearest_common_ancestor(c.get(), a.get()), a.get());
  EXPECT_EQ(View::nearest_common_ancestor(c.get(), other.get()), nullptr);
}

TEST(Views, FramesAreDoublesAndWidgetsGetRoundedEdges) {
  auto root = View::make(Rect(0, 0, 100, 100));
  // Edges are rounded, not sizes. Left 10.4 becomes 10 and right 40.6 becomes 41, giving a width
  // of 31 where rounding 30.2 would give 30; top 20.6 becomes 21 and bottom 31.1 becomes 31,
  // giving a height of 10.
  auto v = View::make(Rect(10.4, 20.6, 30.2, 10.5));
  root->add_subview(v);
  EXPECT_EQ(v->frame(), Rect(10.4, 20.6, 30.2, 10.5));
  // Edges are rounded, so neighbours never overlap or leave gaps.
  EXPECT_EQ(v->widget()->geometry(), QRect(10, 21, 31, 10));
  // Conversion uses the exact frame and not the rounded widget: 10.4 + 1 and 20.6 + 1.
  EXPECT_EQ(v->convert_point_to_view(Point{1, 1}, nullptr), (Point{11.4, 21.6}));
}

TEST(Views, AutoresizingMaskFollowsTheSuperview) {
  struct Case {
    const char* name;
    unsigned mask;
    Rect expected;  // after the superview grows from 100x100 to 200x150
  };
  // The superview gains 100 across and 50 down. The view has 10 before it and 60 after it across,
  // so with both margins flexible the left one takes 10/70 of the 100 and x becomes about 24.29.
  // With everything flexible, x and width double while y and height grow by half.
  const Case cases[] = {
      {"fixed", kViewNotSizable, Rect(10, 20, 30, 40)},
      {"width", kViewWidthSizable, Rect(10, 20, 130, 40)},
      {"left margin", kViewMinXMargin, Rect(110, 20, 30, 40)},
      {"right margin only", kViewMaxXMargin, Rect(10, 20, 30, 40)},
      {"height", kViewHeightSizable, Rect(10, 20, 30, 90)},
      {"top margin", kViewMinYMargin, Rect(10, 70, 30, 40)},
      // Flexible parts share the change in proportion to their lengths.
      {"both margins", kViewMinXMargin | kViewMaxXMargin, Rect(10 + 100.0 * 10 / 70, 20, 30, 40)},
      {"everything", 63u, Rect(20, 30, 60, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = View::make(Rect(0, 0, 100, 100));
    auto v = View::make(Rect(10, 20, 30, 40));
    // The mask is in place and the view in the tree before the superview grows, because the change
    // in size is what gets distributed.
    v->set_autoresizing_mask(c.mask);
    root->add_subview(v);
    root->set_frame(Rect(0, 0, 200, 150));
    // Compared with a tolerance, since a share such as 100 * 10 / 70 has no exact binary value.
    EXPECT_TRUE(nearly_equal(v->frame(), c.expected)) << to_string(v->frame());
  }
}

TEST(Messaging, NameFormsOfPlatformObjects) {
  auto v = View::make(Rect(1, 2, 3, 4));
  struct Case {
    const char* name;
    // Empty when the name leads to no registered method.
    std::optional<std::string> resolved;
  };
  const Case cases[] = {
      {"frame", "frame"},
      {"setHidden", "setHidden:"},  // a one-argument message arrives without its colon
      {"hidden=", "setHidden:"},    // an assignment stands for the setter
      {"hidden=:", "setHidden:"},
      {"hidden?", "isHidden"},  // a query stands for "is…"
      {"alphaValue", "alphaValue"},
      {"font=", std::nullopt},  // nothing registered: no reflection over the widget
      {"setFont=:", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(resolve_message(*v, c.name), c.resolved);
  }
  perform(*v, "hidden=", {true});
  EXPECT_TRUE(v->is_hidden());
  EXPECT_EQ(perform(*v, "hidden?"), pf::Value(true));
  EXPECT_EQ(rect_from(perform(*v, "frame")), Rect(1, 2, 3, 4));
  // The array is wrapped in one value, so it arrives as a single argument and is read as x, y,
  // width and height; bare numbers would be four arguments.
  perform(*v, "setFrame", pf::Args{pf::Value(pf::Array{5, 6, 7, 8})});
  EXPECT_EQ(v->frame(), Rect(5, 6, 7, 8));
  try {
    perform(*v, "noSuchThing:", {1});
    // Reached only if the message was accepted. The catch below then checks that the error carries
    // the name as it was sent.
    FAIL() << "expected NoMethodError";
  } catch (const pf::NoMethodError& e) {
    EXPECT_EQ(e.name(), "noSuchThing:");
  }
  // The method exists, so a wrong type or a missing argument is reported as a bad argument and not
  // as an unknown method.
  EXPECT_THROW(perform(*v, "setFrame:", {pf::Value("wide")}), std::invalid_argument);
  EXPECT_THROW(perform(*v, "setFrame:", {}), std::invalid_argument);

  // Objects outside the platform layer get no renaming.
  pf::ClassInfo& plain = pf::ClassRegistry::define("MessagingTestPlain");
  plain.define_method("setColor:",
                      [](pf::Object&, const pf::Args&, const pf::Block&) { return pf::Value(); });
  struct Plain : pf::Object {
    // Looks the class up by name on each call and dereferences the result, so the class has to be
    // defined before an object of this type is used.
    pf::ClassInfo& object_class() const override {
      return *pf::ClassRegistry::find("MessagingTestPlain");
    }
  } p;
  // Leaving out the colon works for any object here, but turning an assignment into its setter
  // does not.
  EXPECT_TRUE(answers(p, "setColor"));
  EXPECT_FALSE(answers(p, "color="));
}

TEST(Controls, TextFieldsButtonsAndScrollViewsByName) {
  auto label = TextField::label("Inbox");
  EXPECT_EQ(label->string_value(), "Inbox");
  EXPECT_FALSE(label->is_editable());
  // Kept as a copy, so it can be compared after the text has grown.
  Size natural = label->intrinsic_content_size();
  EXPECT_GT(natural.width, 0);
  EXPECT_GT(natural.height, 0);
  perform(*label, "stringValue=", {"Inbox and more"});
  EXPECT_GT(label->intrinsic_content_size().width, natural.width);
  // An editable field has a natural height only.
  auto field = TextField::make();
  // This value means that there is no natural width, so it must not be used as a length.
  EXPECT_EQ(field->intrinsic_content_size().width, kNoIntrinsicMetric);

  auto button = Button::make();
  int clicks = 0;
  button->set_action([&] { ++clicks; });
  perform(*button, "title=", {"Go"});
  // The message takes one argument, for which an empty value is enough.
  perform(*button, "performClick:", {pf::Value()});
  EXPECT_EQ(button->title(), "Go");
  EXPECT_EQ(clicks, 1);

  auto scroll = ScrollView::make(Rect(0, 0, 100, 100));
  auto document = View::make(Rect(0, 0, 100, 400));
  perform(*scroll, "documentView=", {document});
  perform(*scroll, "hasVerticalScroller=", {true});
  perform(*scroll, "autohidesScrollers=", {true});
  // The scroll view hands back the very object it was given by name, not a copy.
  EXPECT_EQ(scroll->document_view(), document);
  EXPECT_TRUE(scroll->has_vertical_scroller());
  EXPECT_TRUE(scroll->autohides_scrollers());
  scroll.reset();  // the document view keeps its widget
  EXPECT_NE(document->widget(), nullptr);
  // Qt deletes a widget's children along with it, so the document's widget must have been taken
  // out before the scroll view's widget went.
  EXPECT_EQ(document->widget()->parentWidget(), nullptr);
}

TEST(Views, ColoursByName) {
  auto v = View::make();
  auto red = pf::Color::rgba(1, 0, 0, 1);
  // A colour travels inside a value as an object, so it is wrapped for the message and unwrapped
  // again when read back.
  perform(*v, "backgroundColor=", {pf::Value(std::make_shared<pf::ColorObject>(red))});
  EXPECT_EQ(v->background_color(), red);
  EXPECT_TRUE(v->widget()->autoFillBackground());
  EXPECT_EQ(v->widget()->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(perform(*v, "backgroundColor").object_as<pf::ColorObject>()->color(), red);
  perform(*v, "setBackgroundColor:", {pf::Value()});
  // An empty value clears the colour, and the widget stops filling its background, so what lies
  // behind it shows again.
  EXPECT_FALSE(v->background_color());
  EXPECT_FALSE(v->widget()->autoFillBackground());
  EXPECT_THROW(perform(*v, "setBackgroundColor:", {"red"}), std::invalid_argument);
  // Components beyond the unit range are kept in the value and clamped where drawn.
  auto bright = pf::Color::rgba(1.5, -0.5, 0.5, 1);
  v->set_background_color(bright);
  EXPECT_EQ(v->background_color(), bright);
  // Red 1.5 is drawn as 1 and green -0.5 as 0, while the view above still answers the unclamped
  // colour.
  EXPECT_EQ(qcolor(bright), QColor::fromRgbF(1, 0, 0.5f, 1));

  auto label = TextField::label("Note");
  perform(*label,
          "textColor=", {pf::Value(std::make_shared<pf::ColorObject>(pf::Color::white(0.5, 1)))});
  EXPECT_EQ(label->line_edit()->palette().color(QPalette::Text), qcolor(pf::Color::white(0.5, 1)));
  EXPECT_TRUE(pf::Value(std::make_shared<pf::ColorObject>(red))
                  .as_object()
                  ->is_kind_of(pf::ColorObject::klass()));
}

TEST(Tables, ColumnsIdentifiersAndHeaders) {
  auto outline = OutlineView::make(Rect(0, 0, 200, 300));
  auto a = TableColumn::make("name");
  a->set_title("Name");
  auto b = TableColumn::make("size");
  // Shares its identifier with the first column on purpose, so the lookup by name has two
  // candidates.
  auto c = TableColumn::make("name");
  outline->add_table_column(a);
  outline->add_table_column(b);
  outline->add_table_column(c);
  outline->add_table_column(a);  // already there: stays once
  EXPECT_EQ(outline->number_of_columns(), 3);
  EXPECT_EQ(outline->column_with_identifier("size"), 1);
  EXPECT_EQ(outline->column_with_identifier("name"), 0);  // the first of two
  EXPECT_EQ(outline->column_with_identifier("none"), -1);
  EXPECT_EQ(a->table_view(), outline.get());

  // The column's title is its header cell's text (an outline draws no header row).
  perform(*b->header_cell(), "stringValue=", {"Size"});
  // Only the second column's header cell was written to, so the first keeps the title set
  // directly.
  EXPECT_EQ(a->title(), "Name");
  EXPECT_EQ(b->title(), "Size");
  EXPECT_FALSE(outline->has_header_view());
  EXPECT_EQ(outline->item_view(), nullptr);

  perform(*outline, "outlineTableColumn=", {b});
  EXPECT_EQ(outline->outline_table_column(), b);
  // A symbol works as an identifier just as a string does.
  EXPECT_EQ(perform(*outline, "columnWithIdentifier:", {pf::Value::symbol("size")}), pf::Value(1));

  // A column moves when another table takes it.
  auto table = TableView::make();
  // A column belongs to one table at a time, so adding it here leaves the outline with two of its
  // three and changes the column's own table.
  table->add_table_column(b);
  EXPECT_EQ(outline->number_of_columns(), 2);
  EXPECT_EQ(b->table_view(), table.get());
  EXPECT_TRUE(View::klass().is_subclass_of(View::klass()));
  EXPECT_TRUE(outline->is_kind_of(TableView::klass()));
}

}  // namespace

namespace test_views_alpha_tests {
namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

// The colour the window shows at a point of its content view, as drawn now.
QColor shown_at(Window& window, int x, int y) {
  // Grabbing draws the widget and its children straight into an image, so there is no need to wait
  // for a repaint on screen.
  return window.content_view()->widget()->grab().toImage().pixelColor(x, y);
}

// Blending rounds to whole steps, so each channel may be off by up to 3. Alpha is not compared.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
         std::abs(a.blue() - b.blue()) <= 3;
}

::testing::AssertionResult shows(Window& window, int x, int y, const QColor& expected) {
  const QColor got = shown_at(window, x, y);
  if (near(got, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "at " << x << ", " << y << ": " << got.name().toStdString() << ", expected "
         << expected.name().toStdString();
}

// A white window holding the view, with something red drawn inside it at its left: a red view
// (its own subview, or a scroll view's document).
struct Stage {
  std::shared_ptr<Window> window = Window::make(Rect(0, 0, 200, 100));
  // Sits at the item's origin, which the constructor puts at (10, 10), so red covers x from 10 to
  // 30 and y from 10 to 50. The point (15, 15) used by the tests is inside it.
  std::shared_ptr<View> child = View::make(Rect(0, 0, 20, 40));
  explicit Stage(const std::shared_ptr<View>& item) {
    window->content_view()->set_background_color(pf::Color::rgba(1, 1, 1, 1));
    item->set_frame(Rect(10, 10, 120, 40));
    window->content_view()->add_subview(item);
    child->set_background_color(pf::Color::rgba(1, 0, 0, 1));
    // A scroll view shows its content as a document, so there the red view goes in that way and
    // not as a direct subview.
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(item))
      scroll->set_document_view(child);
    else
      item->add_subview(child);
    window->make_key_and_order_front();
  }
};

TEST(ViewAlpha, AViewsAlphaByNameFadesItAndEverythingInsideIt) {
  // Functions and not finished views, so each round of the loop builds its own view and stage.
  const std::pair<const char*, std::function<std::shared_ptr<View>()>> kinds[] = {
      {"a plain view", [] { return View::make(); }},
      {"a label",
       [] {
         auto label = TextField::make();
         label->set_editable(false);
         return std::static_pointer_cast<View>(label);
       }},
      {"a scroll view", [] { return std::static_pointer_cast<View>(ScrollView::make()); }},
  };
  // Pink is half red over white: red stays 255, while green and blue come to 127.5, rounded to
  // 128.
  const QColor white(255, 255, 255), red(255, 0, 0), pink(255, 128, 128);
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    const auto item = make();
    Stage s(item);
    // Makes sure that red shows before anything is faded; otherwise the later colours would prove
    // nothing.
    ASSERT_TRUE(shows(*s.window, 15, 15, red));
    perform(*item, "setAlphaValue:", {pf::Value(0.5)});
    EXPECT_EQ(item->alpha_value(), 0.5);
    EXPECT_TRUE(shows(*s.window, 15, 15, pink)) << "what is inside is half drawn";
    // The item ends at x 130, so x 150 shows the window's white background alone.
    EXPECT_TRUE(shows(*s.window, 150, 15, white)) << "beside it nothing changed";
    perform(*item, "alphaValue=", {pf::Value(0)});
    EXPECT_TRUE(shows(*s.window, 15, 15, white)) << "nothing of it shows";
    EXPECT_EQ(perform(*item, "alphaValue").as_number(), 0);
    item->set_alpha_value(1);
    EXPECT_TRUE(shows(*s.window, 15, 15, red));
    EXPECT_EQ(item->widget()->graphicsEffect(), nullptr) << "an opaque view is drawn plainly";
    EXPECT_TRUE(s.child->widget()->autoFillBackground()) << "the red view fills itself again";
  }
}

TEST(ViewAlpha, AViewOfItsOwnFadesItsWindowAndTakesTheEffectInsideAnother) {
  auto loose = View::make(Rect(0, 0, 50, 20));
  // Without a superview the widget is a window of its own, so the alpha goes to the window's
  // opacity and no effect is installed.
  loose->set_alpha_value(0.25);
  EXPECT_NEAR(loose->widget()->windowOpacity(), 0.25, 0.01);
  EXPECT_EQ(loose->widget()->graphicsEffect(), nullptr);

  // Put into a window's tree, it is drawn through the effect; taken out, its window fades again.
  Stage s(View::make());
  // Nested inside the red view, so the point (15, 15) of the window falls at (5, 5) of this one.
  s.child->add_subview(loose);
  EXPECT_NE(loose->widget()->graphicsEffect(), nullptr);
  // At a quarter alpha, red keeps three quarters of 255, about 191, and blue gets one quarter,
  // about 64.
  loose->set_background_color(pf::Color::rgba(0, 0, 1, 1));
  EXPECT_TRUE(shows(*s.window, 15, 15, QColor(191, 0, 64)));  // a quarter of blue over red
  loose->remove_from_superview();
  EXPECT_EQ(loose->widget()->graphicsEffect(), nullptr);
  // The alpha itself survived both moves; only the means of drawing it changed, from effect back
  // to window opacity.
  EXPECT_NEAR(loose->widget()->windowOpacity(), 0.25, 0.01);
  EXPECT_TRUE(shows(*s.window, 15, 15, QColor(255, 0, 0)));
}

}  // namespace
}  // namespace test_views_alpha_tests
