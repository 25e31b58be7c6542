#pragma once
// Actions and the responder chain. A control or menu item names an action ("newNote:") and may
// name a target; an item without a target sends its action along the responder chain that starts
// at the view it was used in (for the menu bar, the focused view): that view and each view above
// it (a view that is a Responder itself, such as the editor's text view, first), each with the
// view controller whose view it is, then the controller of the window's content (also where the
// focus is in the toolbar strip or in no view), then the window and its window controller, then
// the application object, then the application's responder (the application delegate). The first
// responder that takes the action gets it; when none does, the item is disabled. Before a menu
// is shown each item is validated by the responder that would get its action.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace platform::appkit {

namespace pf = platform::foundation;

class View;

// The states of check boxes and menu items' marks.
constexpr int kOffState = 0;
constexpr int kOnState = 1;

// What an action is sent with and what validation sees: the item's action, title, state, tag and
// the value it carries.
class UserInterfaceItem {
 public:
  virtual ~UserInterfaceItem() = default;
  virtual const std::string& action() const = 0;
  virtual std::string title() const { return {}; }
  virtual void set_title(const std::string& /*title*/) {}
  virtual int state() const { return 0; }
  virtual void set_state(int /*state*/) {}
  virtual int64_t tag() const { return 0; }
  // The value the item carries (a menu item's represented object); nil when none.
  virtual pf::Value represented_object() const { return {}; }
};

class Responder {
 public:
  virtual ~Responder() = default;
  // Whether this responder takes the action.
  virtual bool responds_to_action(const std::string& /*action*/) const { return false; }
  // Runs the action; called only for actions the responder takes.
  virtual void perform_action(const std::string& /*action*/, UserInterfaceItem& /*sender*/) {}
  // Whether the item is enabled; asked only for actions the responder takes.
  virtual bool validate_user_interface_item(UserInterfaceItem& /*item*/) { return true; }
};

class ResponderChain {
 public:
  // The first responder that takes the action, starting at the view (null: only the
  // application's responder is asked); null when none takes it.
  static Responder* target_for_action(const std::string& action, const View* from);
  // Sends the action to the explicit target when it takes it, else along the chain. Exceptions
  // of the action are logged and swallowed (an action runs from an event handler). Answers
  // whether a responder got it.
  static bool send_action(const std::string& action, Responder* target, UserInterfaceItem& sender,
                          const View* from);
  // Whether the item is enabled: its responder exists and validates it.
  static bool validate(UserInterfaceItem& item, Responder* target, const View* from);

  // The view that has the keyboard focus (while the menu bar holds it, the one that had it
  // before: MenuBar::focus_outside_menus), else the active window's content view, else null:
  // where the menu bar's actions start.
  static const View* first_responder_view();

  // The responder before the application delegate in every chain (not owned; null: none).
  static void set_application_object(Responder* responder);
  static Responder* application_object();

  // The last responder of every chain (not owned; the application delegate sets itself and
  // clears it before it goes).
  static void set_application_responder(Responder* responder);
  static Responder* application_responder();
};

}  // namespace platform::appkit
