#pragma once
// Before-and-after texts of the editor with the cursor and the selection marked: "‸" is the
// cursor, "⟨" and "⟩" enclose a selection. The marks are taken out of the text.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <string>

#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/TextRanges.h"
#include "tests/support/Support.h"

namespace editor_case {

namespace ak = platform::appkit;
namespace text = platform::foundation::text;
using ak::TextRange;

struct Marked {
  std::u16string text;
  TextRange selection;
};

inline Marked parse(const std::string& marked) {
  std::u16string s = text::utf16(marked);
  Marked m;
  int64_t start = -1;
  int64_t end = -1;
  for (char16_t c : s) {
    if (c == u'\u2038') {
      start = end = static_cast<int64_t>(m.text.size());
    } else if (c == u'\u27E8') {
      start = static_cast<int64_t>(m.text.size());
    } else if (c == u'\u27E9') {
      end = static_cast<int64_t>(m.text.size());
    } else {
      m.text.push_back(c);
    }
  }
  if (start < 0) start = end = static_cast<int64_t>(m.text.size());
  m.selection = TextRange{start, end - start};
  return m;
}

inline std::string show(std::u16string_view s, TextRange selection) {
  std::u16string out(s);
  if (selection.length == 0) {
    out.insert(static_cast<size_t>(selection.location), u"\u2038");
  } else {
    out.insert(static_cast<size_t>(selection.end()), u"\u27E9");
    out.insert(static_cast<size_t>(selection.location), u"\u27E8");
  }
  return text::utf8(out);
}

// Text as UTF-16 in little-endian order, without a byte-order mark: the form a browser puts its
// link ("address\ntitle") in for other programs.
inline QByteArray utf16le(const QString& s) {
  QByteArray out;
  for (QChar c : s) {
    out.append(static_cast<char>(c.unicode() & 0xff));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

// A drop from another program onto the text's viewport, near its top left corner (the first line,
// at its start), as the platform delivers one: enter, move, drop. Answers whether it was taken.
inline bool drop_onto(QWidget* viewport, QMimeData* data) {
  const QPointF at(2, 2);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &dropped);
  radodora::testing::run_for(0.01);
  return dropped.isAccepted();
}

// An item that sends an action (and carries a tag), as a menu item or touch-bar button would.
class Item : public ak::UserInterfaceItem {
 public:
  explicit Item(std::string action, int64_t tag = 0) : action_(std::move(action)), tag_(tag) {}
  const std::string& action() const override { return action_; }
  int64_t tag() const override { return tag_; }
  int state() const override { return state_; }
  void set_state(int state) override { state_ = state; }

 private:
  std::string action_;
  int64_t tag_;
  int state_ = -1;
};

// The editor as the editor pane shows it: in its scroll view, in a shown window, with the focus.
struct Editor {
  std::shared_ptr<ak::Window> window = ak::Window::make(ak::Rect(20, 20, 700, 420));
  std::shared_ptr<EditNoteLayout> layout = std::make_shared<EditNoteLayout>();
  std::shared_ptr<MarkdownEditorTextView> view;

  Editor() {
    auto root = layout->view().object_as<ak::View>();
    root->set_frame(window->content_view()->bounds());
    window->content_view()->add_subview(root);
    view = layout->note_edit_field();
    window->make_key_and_order_front();
    window->widget()->activateWindow();
    radodora::testing::run_until([&] { return view->text_edit()->isVisible(); });
    focus();
  }
  ~Editor() { window->order_out(); }

  QWidget* widget() const { return view->text_edit(); }
  void focus() {
    window->make_first_responder(view.get());
    view->text_edit()->setFocus();
    radodora::testing::run_until([&] { return view->has_focus(); }, 2);
  }
  // Loads the text with its marks; undo starts empty.
  void load(const std::string& marked) {
    const Marked m = parse(marked);
    view->set_string16(m.text);
    view->set_selected_range(m.selection);
    radodora::testing::run_for(0.01);
  }
  std::string state() const { return show(view->string16(), view->selected_range()); }
  std::string text() const { return view->string(); }

  // Sends an action along the responder chain from the editor, as a menu item would.
  bool send(const std::string& action, int64_t tag = 0) {
    Item item(action, tag);
    const bool sent = ak::ResponderChain::send_action(action, nullptr, item, view.get());
    radodora::testing::run_for(0.01);
    return sent;
  }
  bool validate(const std::string& action, int64_t tag = 0) {
    Item item(action, tag);
    return ak::ResponderChain::validate(item, nullptr, view.get());
  }

  // Real key presses.
  void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget(), k, modifiers);
    radodora::testing::run_for(0.01);
  }
  void type(char c) {
    QTest::keyClick(widget(), c);
    radodora::testing::run_for(0.01);
  }
  // A key with the text X11 gives it (Ctrl+[ types ESC).
  void key_with_text(Qt::Key k, const QString& typed, Qt::KeyboardModifiers modifiers) {
    QTest::sendKeyEvent(QTest::Press, widget(), k, typed, modifiers);
    QTest::sendKeyEvent(QTest::Release, widget(), k, typed, modifiers);
    radodora::testing::run_for(0.01);
  }
  void undo() {
    view->undo();
    radodora::testing::run_for(0.01);
  }
};

}  // namespace editor_case
