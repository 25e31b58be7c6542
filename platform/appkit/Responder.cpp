/*
 * Finds the responder for a named action, then either sends the action to it or asks it whether
 * the item is enabled. Sending and validating choose the responder by the same rule, so an item is
 * judged by the object that would run it. An explicit target is tried first, then
 * target_for_action searches outward from a view to its window and the application. A focused Qt
 * text widget joins the search through one shared adapter without state. The application-wide
 * responders are unowned globals, so whoever sets one must clear it before that object is
 * destroyed.
 */
#include "platform/appkit/Responder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>

#include <exception>
#include <vector>

#include "platform/appkit/Actions.h"
#include "platform/appkit/ClipboardState.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {
// Both start as null, and the search skips a null one, so actions can be sent before either is
// set.
Responder* g_application_responder = nullptr;
Responder* g_application_object = nullptr;

// The focused Qt text widget (a rename field, a search field) answering the standard edits as its
// own keys and context menu do.
class TextWidgetResponder : public Responder {
 public:
  // The line edit and the two text edits share no text-editing base class, so each is tested. A
  // null widget gives false, because qobject_cast of null is null.
  static bool is_text_widget(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
  }
  bool responds_to_action(const std::string& action) const override {
    return is_text_widget(MenuBar::focus_outside_menus()) &&
           actions::is_standard_edit_action(action);
  }
  bool validate_user_interface_item(UserInterfaceItem& item) override {
    const std::string& a = item.action();
    QWidget* w = MenuBar::focus_outside_menus();
    // The focus is looked up again in each method instead of being remembered, so no pointer to a
    // widget outlives a call.
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
      const bool writable = !line->isReadOnly();
      if (a == actions::kUndo) return writable && line->isUndoAvailable();
      if (a == actions::kRedo) return writable && line->isRedoAvailable();
      // The echo mode test keeps hidden text, as in a password field, from being cut or copied.
      // Such a field still allows paste while it is writable.
      if (a == actions::kCut || a == actions::kDelete)
        return writable && line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
      if (a == actions::kCopy)
        return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
      if (a == actions::kPaste) return writable && ClipboardState::has_text();
      if (a == actions::kSelectAll) return !line->text().isEmpty();
      return false;
    }
    QTextDocument* doc = nullptr;
    bool writable = false;
    bool selected = false;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
      doc = plain->document();
      writable = !plain->isReadOnly();
      selected = plain->textCursor().hasSelection();
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
      doc = rich->document();
      writable = !rich->isReadOnly();
      selected = rich->textCursor().hasSelection();
    }
    // Still null when the focus is in neither kind of text edit, or nowhere; then no edit is
    // enabled.
    if (!doc) return false;
    if (a == actions::kUndo) return writable && doc->isUndoAvailable();
    if (a == actions::kRedo) return writable && doc->isRedoAvailable();
    if (a == actions::kCut || a == actions::kDelete) return writable && selected;
    if (a == actions::kCopy) return selected;
    if (a == actions::kPaste) return writable && ClipboardState::has_text();
    if (a == actions::kSelectAll) return !doc->isEmpty();
    return false;
  }
  void perform_action(const std::string& a, UserInterfaceItem&) override {
    QWidget* w = MenuBar::focus_outside_menus();
    // A generic lambda, compiled once per widget type, because the three classes have equally
    // named edit functions but no common base that declares them. Only deletion differs, and
    // overloads handle it.
    auto run = [&a](auto* edit) {
      if (a == actions::kUndo)
        edit->undo();
      else if (a == actions::kRedo)
        edit->redo();
      else if (a == actions::kCut)
        edit->cut();
      else if (a == actions::kCopy)
        edit->copy();
      else if (a == actions::kPaste)
        edit->paste();
      else if (a == actions::kDelete)
        delete_selection(edit);
      else if (a == actions::kSelectAll)
        edit->selectAll();
    };
    if (auto* line = qobject_cast<QLineEdit*>(w))
      run(line);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
      run(plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
      run(rich);
  }

 private:
  // With a selection, del() removes the selected text; without one it would delete the next
  // character. Validation therefore enables deletion only when text is selected.
  static void delete_selection(QLineEdit* line) { line->del(); }
  template <typename TextEdit>
  static void delete_selection(TextEdit* edit) {
    // textCursor() answers a copy, but the copy edits the same document, so it need not be set
    // back.
    edit->textCursor().removeSelectedText();
  }
};

TextWidgetResponder& text_widget_responder() {
  static TextWidgetResponder responder;
  return responder;
}

// The controllers of a window's content: the one the window was made for, and the one its window
// controller was given.
std::vector<ViewController*> content_controllers(const Window& window) {
  std::vector<ViewController*> out;
  if (const auto& own = window.content_view_controller()) out.push_back(own.get());
  // The second controller is added only when it differs from the first, so none is asked twice: A
  // and A give [A], A and B give [A, B], and B alone gives [B].
  if (auto* controller = dynamic_cast<WindowController*>(window.window_controller()))
    if (const auto& content = controller->content_view_controller();
        content && (out.empty() || out.front() != content.get()))
      out.push_back(content.get());
  return out;
}
}  // namespace

Responder* ResponderChain::target_for_action(const std::string& action, const View* from) {
  if (action.empty()) return nullptr;
  // The focused view itself first; a plain text widget with the focus inside it comes next.
  if (auto* responder = dynamic_cast<Responder*>(const_cast<View*>(from)))
    if (responder->responds_to_action(action)) return responder;
  // The text widget counts only when the focused widget belongs to the starting view. An action
  // sent from another view must not edit a field that merely has the focus.
  if (from && View::view_for_widget(MenuBar::focus_outside_menus()) == from &&
      text_widget_responder().responds_to_action(action))
    return &text_widget_responder();
  const View* top = nullptr;
  for (const View* v = from; v; v = v->enclosing_view()) {
    // A view that takes actions itself (the editor's text view) comes before its controller.
    if (auto* responder = dynamic_cast<Responder*>(const_cast<View*>(v)))
      if (responder->responds_to_action(action)) return responder;
    if (auto* controller = v->view_controller())
      if (controller->responds_to_action(action)) return controller;
    // Ends as the outermost view, which is the one asked for its window; it stays null when there
    // was no starting view.
    top = v;
  }
  // Then the window that holds the views, and its controller.
  Window* window = top ? top->window() : nullptr;
  // When the outermost view names no window, the window is looked up from the starting view's own
  // widget.
  if (!window && from) window = Window::window_for_widget(from->widget());
  if (window) {
    // The controller of the window's content comes before the window even where the chain did not
    // pass its view: the focus in the toolbar strip, or in no view at all (the view that had it was
    // hidden), still reaches the window's own commands.
    for (ViewController* content : content_controllers(*window))
      if (content->responds_to_action(action)) return content;
    if (window->responds_to_action(action)) return window;
    if (auto* controller = window->window_controller())
      if (controller->responds_to_action(action)) return controller;
  }
  if (g_application_object && g_application_object->responds_to_action(action))
    return g_application_object;
  if (g_application_responder && g_application_responder->responds_to_action(action))
    return g_application_responder;
  return nullptr;
}

const View* ResponderChain::first_responder_view() {
  QWidget* focus = MenuBar::focus_outside_menus();
  if (View* view = View::view_for_widget(focus)) return view;
  // No view has the focus: the chain starts at the active window's content.
  if (Window* window = Window::window_for_widget(QApplication::activeWindow()))
    return window->content_view().get();
  return nullptr;
}

bool ResponderChain::send_action(const std::string& action, Responder* target,
                                 UserInterfaceItem& sender, const View* from) {
  // A target that does not take the action is passed over, not treated as a failure, and the chain
  // is searched instead.
  Responder* to =
      target && target->responds_to_action(action) ? target : target_for_action(action, from);
  if (!to) return false;
  try {
    to->perform_action(action, sender);
  } catch (const std::exception& e) {
    pf::Logger("appkit", "Responder").error("The action " + action + " failed: " + e.what());
  } catch (...) {
    pf::Logger("appkit", "Responder").error("The action " + action + " failed");
  }
  // True even when the action threw, because the answer tells whether a responder got it, not
  // whether it succeeded.
  return true;
}

bool ResponderChain::validate(UserInterfaceItem& item, Responder* target, const View* from) {
  const std::string& action = item.action();
  Responder* to =
      target && target->responds_to_action(action) ? target : target_for_action(action, from);
  if (!to) return false;
  try {
    return to->validate_user_interface_item(item);
  } catch (const std::exception& e) {
    // An item whose validation fails with an exception is logged and treated as disabled.
    pf::Logger("appkit", "Responder").error("Validating " + action + " failed: " + e.what());
    return false;
  }
}

void ResponderChain::set_application_object(Responder* responder) {
  g_application_object = responder;
}

Responder* ResponderChain::application_object() {
  return g_application_object;
}

void ResponderChain::set_application_responder(Responder* responder) {
  g_application_responder = responder;
}

Responder* ResponderChain::application_responder() {
  return g_application_responder;
}

}  // namespace platform::appkit
