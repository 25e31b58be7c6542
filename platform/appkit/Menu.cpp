/*
 * Keeps menus as trees of shared items and shows one as Qt widgets that live only while it is
 * popped up. A pop-up first updates the tree (delegate, title item, validation), then builds the
 * widgets from that state, waits for a choice, and maps the picked action back to its item, whose
 * action goes out through the responder chain. Items and submenus hold back pointers to their
 * menu, which insertion, removal and destruction keep in step. Key equivalents are turned into
 * Qt's portable shortcut text on the side.
 */
#include "platform/appkit/Menu.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "platform/appkit/Image.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/PlainText.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

Menu::Runner& test_runner() {
  static Menu::Runner runner;
  return runner;
}

// Qt reads "&" in an action's text as the mark of a mnemonic: our titles are plain text.
QString plain_action_text(const std::string& title) {
  // "Cut & Paste" becomes "Cut && Paste", which Qt draws with a single "&".
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// An indented title begins with one wide space and a half per step.
QString indented(int64_t level) {
  QString lead;
  for (int64_t i = 0; i < level; ++i)
    lead += QStringLiteral("\u2003\u2002");
  return lead;
}

// The widgets of one open menu and its submenus, and which item each action stands for.
class OpenMenu {
 public:
  // The build runs in the constructor's body because `fill` writes to `items_`, which has to be
  // constructed by then.
  OpenMenu(Menu& menu, const View* from) : from_(from) { root_ = build(menu, nullptr); }
  // Submenu widgets are children of the root or of one another, so deleting the root deletes them
  // all, and with them the connections that captured `this`.
  ~OpenMenu() { delete root_; }
  QMenu* widget() const { return root_; }
  std::shared_ptr<MenuItem> item_for(QAction* action) const {
    auto it = items_.find(action);
    return it == items_.end() ? nullptr : it->second.lock();
  }

 private:
  QMenu* build(Menu& menu, QMenu* parent) {
    auto* widget = new QMenu(parent);
    widget->setToolTipsVisible(true);
    widget->setTitle(plain_action_text(menu.title()));
    fill(menu, widget);
    return widget;
  }

  // Runs once when the widget is built and again each time a submenu is about to show, so it
  // starts by emptying the widget. Hidden items get no action at all; one that is unhidden later
  // appears at the next fill.
  void fill(Menu& menu, QMenu* widget) {
    widget->clear();
    for (const auto& item : menu.item_array()) {
      if (item->is_hidden()) continue;
      if (item->is_separator_item()) {
        items_[widget->addSeparator()] = item;
        continue;
      }
      QAction* action = nullptr;
      if (item->has_submenu()) {
        std::shared_ptr<Menu> sub = item->submenu();
        QMenu* sub_widget = build(*sub, widget);
        // `build` gave the widget the submenu's own title, but the entry in the parent shows the
        // widget's title, so the item's title has to replace it.
        sub_widget->setTitle(plain_action_text(item->title()));
        // Held weakly, so an open widget does not keep a submenu alive that its item has dropped;
        // the widget then keeps the entries it was built with.
        std::weak_ptr<Menu> weak = sub;
        const View* from = from_;
        QObject::connect(sub_widget, &QMenu::aboutToShow, sub_widget,
                         [this, weak, sub_widget, from] {
                           if (auto m = weak.lock()) {
                             m->update(from);
                             fill(*m, sub_widget);
                           }
                         });
        action = widget->addMenu(sub_widget);
      } else {
        action = widget->addAction(indented(item->indentation_level()) +
                                   plain_action_text(item->title()));
      }
      show_item_state(*action, *item);
      action->setToolTip(plain_tool_tip(item->tool_tip()));
      if (item->image()) {
        const QColor text = widget->palette().color(QPalette::Text);
        action->setIcon(
            QIcon(item->image()->pixmap(QSize(16, 16), widget->devicePixelRatioF(), text)));
      }
      items_[action] = item;
    }
  }

  const View* from_;
  QMenu* root_ = nullptr;
  std::map<QAction*, std::weak_ptr<MenuItem>> items_;
};

}  // namespace

// ---- MenuItem ---------------------------------------------------------------------------------

MenuItem::MenuItem() = default;

std::shared_ptr<MenuItem> MenuItem::make(const std::string& title, const std::string& action,
                                         const std::string& key_equivalent) {
  auto item = std::make_shared<MenuItem>();
  item->title_ = title;
  item->action_ = action;
  item->key_equivalent_ = key_equivalent;
  return item;
}

// Bounds the padding that `indented` builds: -1 becomes 0 and 20 becomes 15.
void MenuItem::set_indentation_level(int64_t level) {
  indentation_level_ = std::clamp<int64_t>(level, 0, 15);
}

std::shared_ptr<MenuItem> MenuItem::separator_item() {
  auto item = std::make_shared<MenuItem>();
  item->separator_ = true;
  // `update` skips separators, so validation never enables one again.
  item->enabled_ = false;
  return item;
}

pf::ClassInfo& MenuItem::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSMenuItem", &PlatformObject::klass());
  return c;
}

std::string MenuItem::description() const {
  std::ostringstream os;
  os << "<NSMenuItem: " << static_cast<const void*>(this);
  if (separator_)
    os << " separator";
  else
    os << " \"" << title_ << "\" action = " << (action_.empty() ? "none" : action_);
  os << '>';
  return os.str();
}

std::string MenuItem::key_sequence() const {
  return key_sequence_for(key_equivalent_, modifier_mask_);
}

// Accepts exactly one code point and returns an empty string for anything else. With the command
// mask "s" gives "Ctrl+S", while "S" gives "Ctrl+Shift+S", because a capital letter implies Shift
// even when the mask lacks it.
std::string MenuItem::key_sequence_for(const std::string& key_equivalent, unsigned mask) {
  const QString text = QString::fromStdString(key_equivalent);
  const QList<uint> codes = text.toUcs4();
  if (codes.size() != 1) return {};
  const uint c = codes.front();
  int key = 0;
  bool shifted = false;
  switch (c) {
    case 0x0A:
    case 0x0D:
    case 0x03:
      key = Qt::Key_Return;
      break;
    case 0x09:
      key = Qt::Key_Tab;
      break;
    case 0x19:
      key = Qt::Key_Backtab;
      break;
    case 0x08:
    case 0x7F:
    case 0xF728:
      key = Qt::Key_Delete;
      break;
    case 0x1B:
      key = Qt::Key_Escape;
      break;
    case 0x20:
      key = Qt::Key_Space;
      break;
    case 0x2191:
    case 0xF700:
      key = Qt::Key_Up;
      break;
    case 0x2193:
    case 0xF701:
      key = Qt::Key_Down;
      break;
    case 0x2190:
    case 0xF702:
      key = Qt::Key_Left;
      break;
    case 0x2192:
    case 0xF703:
      key = Qt::Key_Right;
      break;
    case 0xF729:
      key = Qt::Key_Home;
      break;
    case 0xF72B:
      key = Qt::Key_End;
      break;
    case 0xF72C:
      key = Qt::Key_PageUp;
      break;
    case 0xF72D:
      key = Qt::Key_PageDown;
      break;
    default:
      // Qt numbers its function keys consecutively, so the offset is enough: 0xF704 gives F1,
      // 0xF705 gives F2 and 0xF726 gives F35.
      if (c >= 0xF704 && c <= 0xF726) {
        key = Qt::Key_F1 + static_cast<int>(c - 0xF704);
      } else if (c >= 'A' && c <= 'Z') {
        key = static_cast<int>(c);
        shifted = true;
      } else if (c >= 'a' && c <= 'z') {
        key = static_cast<int>(c - 'a' + 'A');
      } else if (c > 0x20 && c < 0xF700) {
        // Qt names letter keys by their capital, so "é" is looked up as "É" without Shift, and "É"
        // itself adds Shift. Digits and punctuation have no case and pass unchanged.
        key = QChar::isLower(c) ? static_cast<int>(QChar::toUpper(c)) : static_cast<int>(c);
        shifted = QChar::isUpper(c);
      } else {
        return {};
      }
  }
  int modifiers = 0;
  // Command takes Qt's Control, so the Control key has to move to Meta; otherwise the two masks
  // would yield the same shortcut.
  if (mask & kCommandKeyMask) modifiers |= Qt::ControlModifier;
  if (mask & kAlternateKeyMask) modifiers |= Qt::AltModifier;
  if (mask & kControlKeyMask) modifiers |= Qt::MetaModifier;
  if ((mask & kShiftKeyMask) || shifted) modifiers |= Qt::ShiftModifier;
  return QKeySequence(key | modifiers).toString(QKeySequence::PortableText).toStdString();
}

// The target is not owned: the result is null once it is gone, and the pointer lasts only as long
// as someone else holds the target, so it should not be stored.
Responder* MenuItem::target() const {
  auto t = target_.lock();
  return t.get();
}

void MenuItem::set_submenu(const std::shared_ptr<Menu>& submenu) {
  // The old submenu's back pointer is cleared only if it still names this item's menu; one that
  // has been attached under another menu keeps its link.
  if (submenu_ && submenu_->supermenu_ == menu_) submenu_->supermenu_ = nullptr;
  submenu_ = submenu;
  if (submenu_) submenu_->supermenu_ = menu_;
}

// ---- Menu -------------------------------------------------------------------------------------

Menu::Menu() = default;

// Items and submenus are shared and can outlive the menu, so their back pointers are cleared here
// rather than left dangling.
Menu::~Menu() {
  for (auto& item : items_) {
    item->menu_ = nullptr;
    if (item->submenu_) item->submenu_->supermenu_ = nullptr;
  }
}

std::shared_ptr<Menu> Menu::make(const std::string& title) {
  auto m = std::make_shared<Menu>();
  m->title_ = title;
  return m;
}

pf::ClassInfo& Menu::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSMenu", &PlatformObject::klass());
  return c;
}

std::string Menu::description() const {
  std::ostringstream os;
  os << "<NSMenu: " << static_cast<const void*>(this) << " \"" << title_ << "\" " << items_.size()
     << " items>";
  return os.str();
}

void Menu::add_item(const std::shared_ptr<MenuItem>& item) {
  insert_item(item, number_of_items());
}

std::shared_ptr<MenuItem> Menu::add_item_with_title(const std::string& title,
                                                    const std::string& action,
                                                    const std::string& key_equivalent) {
  auto item = MenuItem::make(title, action, key_equivalent);
  add_item(item);
  return item;
}

// An item belongs to one menu at most: it is taken out of another menu first, and inserting it
// again into its own menu does nothing, not even move it. The index is clamped, so 99 in a menu of
// three items appends.
void Menu::insert_item(const std::shared_ptr<MenuItem>& item, int64_t index) {
  if (!item) throw std::invalid_argument("insertItem:atIndex: the item is nil");
  if (item->menu_ == this) return;
  if (item->menu_) item->menu_->remove_item(item);
  index = std::clamp<int64_t>(index, 0, number_of_items());
  items_.insert(items_.begin() + index, item);
  item->menu_ = this;
  if (item->submenu_) item->submenu_->supermenu_ = this;
}

// `item` is still used after the erase, so it must not be a reference to an element of `items_`
// itself.
void Menu::remove_item(const std::shared_ptr<MenuItem>& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->menu_ = nullptr;
  if (item->submenu_) item->submenu_->supermenu_ = nullptr;
}

void Menu::remove_all_items() {
  // Works on a copy, since each removal shifts `items_` and `remove_item` needs a reference from
  // outside it.
  auto items = items_;
  for (auto& i : items)
    remove_item(i);
}

std::shared_ptr<MenuItem> Menu::item_at_index(int64_t index) const {
  if (index < 0 || index >= number_of_items()) return nullptr;
  return items_[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> Menu::item_with_title(const std::string& title) const {
  for (const auto& i : items_)
    if (!i->separator_ && i->title_ == title) return i;
  return nullptr;
}

int64_t Menu::index_of_item(const MenuItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int64_t>(i);
  return -1;
}

MenuDelegate* Menu::delegate() const {
  auto d = delegate_.lock();
  return d.get();
}

// The delegate goes first because it may rebuild the items; hiding the title item and validating
// then apply to what it left. Submenus are updated recursively.
void Menu::update(const View* from) {
  // Keep the delegate alive while it works: it may drop the last other reference.
  if (auto d = delegate_.lock()) {
    // A delegate that throws does not stop the menu: the error is logged and the items are shown
    // as they stand.
    try {
      d->menu_needs_update(*this);
    } catch (const std::exception& e) {
      pf::Logger("appkit", "Menu").error(std::string("Updating a menu failed: ") + e.what());
    }
  }
  if (first_item_is_title_ && !items_.empty()) items_.front()->hidden_ = true;
  const auto items = items_;  // the delegate may have replaced them; validation changes none
  for (const auto& item : items) {
    if (item->separator_) continue;
    // Has to come before the enabled state is worked out: an item without an action is enabled
    // only if its submenu has an item that is not hidden, and this call may fill or hide those. A
    // submenu holding just its hidden title item leaves its parent disabled.
    if (item->submenu_) item->submenu_->update(from);
    if (autoenables_) {
      if (!item->action_.empty())
        item->enabled_ = ResponderChain::validate(*item, item->target(), from);
      else
        // A submenu with nothing in it offers nothing to choose.
        item->enabled_ = item->submenu_ &&
                         std::any_of(item->submenu_->items_.begin(), item->submenu_->items_.end(),
                                     [](const auto& i) { return !i->hidden_; });
    }
  }
}

void show_item_state(QAction& action, const MenuItem& item) {
  action.setEnabled(item.is_enabled());
  // An action becomes checkable at its first non-zero state and stays so, which lets a later state
  // of 0 clear the mark. A non-zero state other than `kOnState` shows unchecked.
  if (item.state() != 0 || action.isCheckable()) {
    action.setCheckable(true);
    action.setChecked(item.state() == kOnState);
  }
}

// Relies on the enabled state that the last `update` left; it does not validate again.
bool Menu::send_action_of(MenuItem& item, const View* from) {
  if (item.separator_ || !item.enabled_ || item.action_.empty()) return false;
  return ResponderChain::send_action(item.action_, item.target(), item, from);
}

std::shared_ptr<MenuItem> Menu::pop_up(const Point& at, View* in_view) {
  // The delegate or the chosen action may drop the last other reference to this menu while it is
  // still in use here. The menu must therefore be owned by a shared pointer.
  std::shared_ptr<pf::Object> keep = shared_from_this();
  // Must precede the build, which copies titles, states and hidden flags into the widgets.
  update(in_view);
  std::shared_ptr<MenuItem> chosen;
  if (test_runner()) {
    chosen = test_runner()(*this);
  } else {
    OpenMenu open(*this, in_view);
    open_widget_ = open.widget();
    // The menu takes the look of the views it opens over (the dark appearance among them).
    if (in_view && in_view->widget()) {
      // Every role set: a palette that only inherits would give a top-level menu Qt's own.
      QPalette look = in_view->widget()->palette();
      look.setResolveMask(~QPalette::ResolveMask(0));
      open.widget()->setPalette(look);
    }
    // `at` is in the view's coordinates, or in global ones when there is no view; a view without a
    // widget falls back to the cursor's position.
    QPoint global = QCursor::pos();
    if (in_view && in_view->widget())
      global = in_view->widget()->mapToGlobal(
          QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))));
    else if (!in_view)
      global = QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    // Blocks in an event loop of its own until the menu closes, and gives null if it was
    // dismissed. The item is looked up inside this block because the map goes away with `open`.
    QAction* picked = open.widget()->exec(global);
    open_widget_ = nullptr;
    if (picked) chosen = open.item_for(picked);
  }
  // The widgets are already destroyed here, so the action runs with the menu closed. The item is
  // returned even when its action was not sent.
  if (!chosen) return nullptr;
  // A choice inside a submenu was validated when the submenu opened.
  send_action_of(*chosen, in_view);
  return chosen;
}

// An empty runner brings the real widgets back.
void Menu::set_runner_for_testing(Runner runner) {
  test_runner() = std::move(runner);
}

}  // namespace platform::appkit
