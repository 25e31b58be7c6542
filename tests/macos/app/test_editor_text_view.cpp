// The Markdown editor text view: the centred text column, the plain-text paste and its one undo
// step, the cursor and character questions, the spark entry and the scroll that brings a line
// near the top.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Window.h"
#include "tests/support/Clipboard.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using ak::TextRange;
using radodora::testing::run_for;
using radodora::testing::run_until;

std::shared_ptr<MarkdownEditorTextView> editor(const std::u16string& text, TextRange selection) {
  auto view = MarkdownEditorTextView::make();
  view->set_string16(text);
  view->set_selected_range(selection);
  return view;
}

// A window showing an editor the way the editor pane does.
struct Shown {
  std::shared_ptr<ak::Window> window;
  std::shared_ptr<EditNoteLayout> layout = std::make_shared<EditNoteLayout>();
  std::shared_ptr<MarkdownEditorTextView> view;
  explicit Shown(double width = 800, double height = 400)
      : window(ak::Window::make(ak::Rect(10, 10, width, height))) {
    auto root = layout->view().object_as<ak::View>();
    root->set_frame(window->content_view()->bounds());
    window->content_view()->add_subview(root);
    view = layout->note_edit_field();
    window->make_key_and_order_front();
    run_until([&] { return view->text_edit()->isVisible() && view->text_edit()->width() > 0; });
  }
  ~Shown() { window->order_out(); }
};

TEST(MarkdownEditorTextView, TheTextColumnIsCentredAtTheMaximumWidth) {
  struct Case {
    std::optional<int64_t> limit;
    double width;
    double padding;
  };
  const std::vector<Case> cases{
      {std::nullopt, 400, 30}, {std::nullopt, 2000, 30}, {600, 1000, 200}, {600, 700, 50},
      {600, 650, 30},          {600, 500, 30},           {600, 1001, 200.5},
  };
  for (const auto& c : cases) {
    Preferences::set_editor_max_width(c.limit ? pf::Value(*c.limit) : pf::Value());
    EXPECT_DOUBLE_EQ(MarkdownEditorTextView::text_column_padding(c.width), c.padding)
        << (c.limit ? *c.limit : 0) << " in " << c.width;
  }

  // The view works it out at every draw: after a resize, and when asked to redraw.
  Preferences::set_editor_max_width(pf::Value());
  Shown s(800);
  EXPECT_DOUBLE_EQ(s.view->line_fragment_padding(), 30);
  Preferences::set_editor_max_width(pf::Value(600));
  s.view->display();
  EXPECT_DOUBLE_EQ(s.view->line_fragment_padding(), (s.view->text_edit()->width() - 600) / 2.0);
  s.window->set_content_size(ak::Size{1200, 400});
  ASSERT_TRUE(run_until([&] { return s.view->text_edit()->width() > 1000; }));
  EXPECT_DOUBLE_EQ(s.view->line_fragment_padding(), (s.view->text_edit()->width() - 600) / 2.0);
  s.view->set_string("centred");
  run_for(0.05);
  // The first character stands where the padding says.
  EXPECT_NEAR(s.view->first_rect_for_character_range(TextRange{0, 0}).origin.x,
              s.view->line_fragment_padding(), 1);
  Preferences::set_editor_max_width(pf::Value());
}

TEST(MarkdownEditorTextView, ThePasteIsPlainTextAndOneUndoStep) {
  auto view = editor(u"xy", TextRange{1, 0});
  ASSERT_TRUE(radodora::testing::set_clipboard_text(QString::fromUtf8("a\rb")));
  view->paste();
  EXPECT_EQ(view->string(), "xa\nby");
  EXPECT_EQ(view->selected_range(), (TextRange{4, 0}));
  view->undo();
  EXPECT_EQ(view->string(), "xy");
  // Nothing on the clipboard: nothing changes.
  QGuiApplication::clipboard()->clear();
  view->paste();
  EXPECT_EQ(view->string(), "xy");
  EXPECT_FALSE(view->undo_manager()->can_undo() && view->string() != "xy");
}

TEST(MarkdownEditorTextView, CursorAndCharacterQuestions) {
  const std::u16string text = u"ab\U0001F600\ncd";  // the emoji counts two units
  struct Case {
    const char* what;
    TextRange selection;
    std::function<void(MarkdownEditorTextView&)> check;
  };
  using V = MarkdownEditorTextView;
  const std::vector<Case> cases{
      {"advance at the end stays", {7, 0},
       [](V& v) {
         v.advance_cursor();
         EXPECT_EQ(v.selected_range(), (TextRange{7, 0}));
       }},
      {"advance from a selection", {0, 5},
       [](V& v) {
         v.advance_cursor();
         EXPECT_EQ(v.selected_range(), (TextRange{1, 0}));
       }},
      {"advance over two units", {2, 0},
       [](V& v) {
         v.advance_cursor();
         EXPECT_EQ(v.selected_range(), (TextRange{4, 0}));
       }},
      {"prev char at 0", {0, 0}, [](V& v) { EXPECT_EQ(v.prev_char(), ""); }},
      {"prev char with a selection", {3, 2}, [](V& v) { EXPECT_EQ(v.prev_char(), ""); }},
      {"prev char after the emoji", {4, 0}, [](V& v) { EXPECT_EQ(v.prev_char(), "\U0001F600"); }},
      {"next char is", {1, 0}, [](V& v) { EXPECT_TRUE(v.is_next_char_is("b")); }},
      {"next char is, with a selection", {1, 1},
       [](V& v) { EXPECT_FALSE(v.is_next_char_is("b")); }},
      {"next char at the end", {7, 0}, [](V& v) { EXPECT_FALSE(v.is_next_char_is("d")); }},
      {"end of string", {6, 0},
       [](V& v) {
         EXPECT_FALSE(v.is_end_of_string());
         EXPECT_TRUE(v.is_end_of_string(std::nullopt, 1));
       }},
      {"start of line after a line feed", {5, 0}, [](V& v) { EXPECT_TRUE(v.is_start_of_line()); }},
      {"not the start of a line", {1, 0}, [](V& v) { EXPECT_FALSE(v.is_start_of_line()); }},
      {"anything selected follows the selection", {1, 2},
       [](V& v) {
         EXPECT_TRUE(v.is_anything_selected());
         EXPECT_FALSE(v.is_anything_selected(TextRange{1, 0}));
       }},
      {"beginning of string", {2, 0},
       [](V& v) {
         EXPECT_FALSE(v.is_beginning_of_string());
         EXPECT_TRUE(v.is_beginning_of_string(std::nullopt, 2));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = editor(text, c.selection);
    c.check(*view);
    EXPECT_FALSE(view->undo_manager()->can_undo()) << "questions change nothing";
  }
  // The empty text: the end and the start of a line at once.
  auto empty = editor(u"", TextRange{0, 0});
  EXPECT_TRUE(empty->is_end_of_string());
  EXPECT_TRUE(empty->is_start_of_line());
  // A carriage return of a loaded text is a line feed in the editor, so a line starts after it.
  auto cr = editor(u"a\rb", TextRange{2, 0});
  EXPECT_TRUE(cr->is_start_of_line());
}

TEST(MarkdownEditorTextView, TheSparkEntryGoesToTheEndOrToTheTop) {
  for (bool top : {false, true}) {
    SCOPED_TRACE(top ? "top" : "end");
    Preferences::set_sparks_append_top(pf::Value(top));
    for (const std::u16string& before : {std::u16string(u"old"), std::u16string()}) {
      auto view = editor(before, TextRange{0, 0});
      view->insert_spark_entry();
      const std::string text = view->string();
      const std::string old = pf::text::utf8(before);
      const size_t heading = text.find("###### ");
      const size_t entry_end = text.find("\n\n", heading) + 2;
      ASSERT_NE(heading, std::string::npos);
      const std::string entry = text.substr(heading, entry_end - heading);
      EXPECT_GT(entry.size(), 12u) << "the date and time follow the number signs";
      if (top) {
        EXPECT_EQ(text, entry + "\n\n---\n\n" + old);
        EXPECT_EQ(view->selected_range(), (TextRange{static_cast<int64_t>(
                                                         pf::text::utf16(entry).size()),
                                                     0}));
      } else {
        EXPECT_EQ(text, old + "\n\n---\n\n" + entry);
        EXPECT_EQ(view->selected_range(), (TextRange{view->length(), 0}));
      }
      // Inserted like typing: undone in one step.
      view->undo();
      EXPECT_EQ(view->string(), old);
    }
  }
  Preferences::set_sparks_append_top(pf::Value(false));
}

TEST(MarkdownEditorTextView, ScrollCursorToTopLeavesTheLine200PointsDown) {
  Shown s(600, 500);
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "Line number " + std::to_string(i) + "\n";
  s.view->set_string(text);
  run_for(0.05);
  const auto far = static_cast<int64_t>(text.find("Line number 300\n"));
  s.view->scroll_cursor_to_top(TextRange{far, 0});
  run_for(0.05);
  const ak::Rect line = s.view->first_rect_for_character_range(TextRange{far, 0});
  EXPECT_LE(line.origin.y, 200);
  EXPECT_GT(line.origin.y, 200 - line.size.height - 1);
  EXPECT_EQ(s.view->selected_range(), (TextRange{0, 0})) << "the selection is the caller's";

  s.view->scroll_cursor_to_top(TextRange{20, 0});
  run_for(0.05);
  EXPECT_EQ(s.view->text_edit()->verticalScrollBar()->value(), 0);
}

TEST(EditNoteLayout, TheScrollViewFillsThePaneAndTheEditorIsSetUp) {
  Shown s(640, 480);
  auto scroll = s.layout->get(DiruziRev::sym("edit_scroll_view")).object_as<ak::ScrollView>();
  ASSERT_TRUE(run_until([&] { return scroll->frame() == ak::Rect(0, 0, 640, 480); }))
      << ak::to_string(scroll->frame());
  EXPECT_FALSE(scroll->has_horizontal_scroller());
  EXPECT_TRUE(scroll->has_vertical_scroller());
  EXPECT_TRUE(scroll->autohides_scrollers());
  EXPECT_EQ(scroll->document_view(), s.view);
  EXPECT_TRUE(s.view->is_editable());
  EXPECT_TRUE(s.view->allows_undo());
  EXPECT_FALSE(s.view->imports_graphics());
  EXPECT_FALSE(s.view->uses_font_panel());
  EXPECT_TRUE(s.view->uses_find_bar());
  EXPECT_EQ(s.view->text_container_inset(), (ak::Size{0, 30}));
  EXPECT_EQ(s.view->font(), Preferences::editor_font());
  // The notice takes room only while it shows.
  s.layout->show_notice("Read-only.");
  ASSERT_TRUE(run_until([&] { return scroll->frame().origin.y == EditNoteLayout::NOTICE_HEIGHT; }));
  s.layout->show_notice(std::nullopt);
  ASSERT_TRUE(run_until([&] { return scroll->frame().origin.y == 0; }));
  s.window->set_content_size(ak::Size{900, 300});
  EXPECT_TRUE(run_until([&] { return scroll->frame() == ak::Rect(0, 0, 900, 300); }));
}

}  // namespace
