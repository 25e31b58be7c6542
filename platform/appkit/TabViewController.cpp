/*
 * Keeps three things in step: the strip of tab buttons, the selected index and the one child view
 * on show. Clicks and shortcuts both end in set_selected_tab_view_item_index, which swaps the
 * views, checks the button and then calls the hook for subclasses. A new child, or a changed label
 * or image, goes through rebuild_buttons, which makes the buttons afresh from the items. An item's
 * index, its button's id in the group and its place in the strip are the same number, and the code
 * relies on that.
 */
#include "platform/appkit/TabViewController.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QPalette>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

#include "platform/appkit/Image.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"

namespace platform::appkit {

// ---- Items
// ----------------------------------------------------------------------------------------

pf::ClassInfo& TabViewControllerItem::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTabViewItem", &PlatformObject::klass());
  return c;
}

void TabViewControllerItem::set_label(const std::string& label) {
  label_ = label;
  if (changed_) changed_();
}

void TabViewControllerItem::set_image(const std::shared_ptr<Image>& image) {
  image_ = image;
  if (changed_) changed_();
}

std::shared_ptr<View> TabViewControllerItem::view() const {
  auto controller = controller_.lock();
  return controller ? controller->view() : nullptr;
}

// ---- The controller
// -------------------------------------------------------------------------------

TabViewController::TabViewController() {
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(8, 2, 8, 2);
  row->setSpacing(2);
  // rebuild_buttons inserts the buttons at 0, 1, 2 and so on, so this stretch stays behind them
  // and keeps them to the left.
  row->addStretch(1);
  strip_ = View::make();
  // The strip's own widget holds the row of buttons.
  row_ = strip;
  auto* holder = strip_->widget();
  auto* outer = new QHBoxLayout(holder);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(strip);
  buttons_ = new QButtonGroup(holder);
  buttons_->setExclusive(true);
  // idClicked comes from clicks and not from setChecked, so checking a button in code does not
  // select its tab a second time.
  QObject::connect(buttons_, &QButtonGroup::idClicked,
                   [this](int id) { set_selected_tab_view_item_index(id); });
  // The keys of this desktop's tabbed windows, wherever the focus is in the window: Ctrl+Tab and
  // Ctrl+Page Down go to the next pane, Ctrl+Shift+Tab and Ctrl+Page Up to the one before, round
  // from the last to the first. They hang from the strip, which the window shows as long as it
  // shows the tabs (the panes' own area is hidden while the window resizes to a new pane).
  const auto add_keys = [&](QList<QKeySequence> keys, int step) {
    auto* shortcut = new QShortcut(holder);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    QObject::connect(shortcut, &QShortcut::activated, holder, [this, step] { step_tab(step); });
  };
  add_keys({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
  // Shift with Tab comes as Backtab from the keyboard.
  add_keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
           -1);
}

void TabViewController::step_tab(int step) {
  const auto count = static_cast<int64_t>(items_.size());
  // One tab has no other to go to, and a count of zero must not reach the modulo below.
  if (count < 2) return;
  // The remainder of a negative number is negative in C++, hence the added count. With three tabs,
  // -1 from tab 0 gives -1, then 2; +1 from tab 2 gives 3, then 0.
  set_selected_tab_view_item_index(((selected_ + step) % count + count) % count);
}

TabViewController::~TabViewController() = default;

pf::ClassInfo& TabViewController::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("NSTabViewController", &ViewController::klass());
  return c;
}

void TabViewController::load_view() {
  set_view(View::make());
}

std::shared_ptr<TabViewControllerItem> TabViewController::tab_view_item_for_view_controller(
    const ViewController& child) const {
  for (const auto& item : items_)
    if (item->controller_.lock().get() == &child) return item;
  return nullptr;
}

void TabViewController::did_add_child_view_controller(
    const std::shared_ptr<ViewController>& child) {
  auto item = std::make_shared<TabViewControllerItem>();
  // The item holds its child weakly, so a tab does not keep its controller alive.
  item->controller_ = child;
  item->label_ = child->title();
  item->changed_ = [this] { rebuild_buttons(); };
  items_.push_back(item);
  // The rebuild comes before the first selection, so that button 0 exists when the selection
  // checks it.
  rebuild_buttons();
  if (items_.size() == 1) set_selected_tab_view_item_index(0);
}

void TabViewController::rebuild_buttons() {
  QWidget* row = row_;
  auto* layout = static_cast<QHBoxLayout*>(row->layout());
  // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
  // loop. Deleting a button also takes it out of the row's layout.
  for (QAbstractButton* b : buttons_->buttons()) {
    buttons_->removeButton(b);
    delete b;
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    const auto& item = items_[i];
    auto* b = new QToolButton(row);
    b->setText(QString::fromStdString(item->label()));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // A click on a tab leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    if (const auto& image = item->image()) {
      const QSize size(24, 24);
      b->setIconSize(size);
      b->setIcon(image->control_icon(size, row->devicePixelRatioF(), row->palette()));
    }
    // selected_ outlives the buttons, so the new button at that index takes over the mark; while
    // it is -1, none is checked.
    b->setChecked(static_cast<int64_t>(i) == selected_);
    buttons_->addButton(b, static_cast<int>(i));
    layout->insertWidget(static_cast<int>(i), b);
  }
}

void TabViewController::set_selected_tab_view_item_index(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items_.size()) || index == selected_) return;
  // Holds the controller until the end of the call, even if the hook drops the last other
  // reference to it. The controller must therefore already be owned by a shared_ptr.
  std::shared_ptr<pf::Object> keep = shared_from_this();
  auto item = items_[static_cast<size_t>(index)];
  const std::shared_ptr<View>& tab_view = view();
  // Null if the child is gone: the old view still leaves, the selection still moves, and the tab
  // view stays empty.
  std::shared_ptr<View> next = item->view();
  if (shown_) {
    // The pins tie the old view to the tab view, so they go first, while it is still a subview.
    for (const auto& pin : pins_)
      tab_view->remove_constraint(pin);
    pins_.clear();
    shown_->remove_from_superview();
  }
  selected_ = index;
  shown_ = next;
  if (next) {
    tab_view->add_subview(next);
    if (next->translates_autoresizing_mask_into_constraints()) {
      // Only the origin moves: a frame at (30, 40) of 200 by 100 becomes (0, 0) with the same
      // size.
      next->set_frame(Rect(Point{0, 0}, next->frame().size));
    } else {
      // Left and top alone are pinned; a right or bottom pin would tie the child's size to the tab
      // view's.
      pins_ = {LayoutConstraint::make(next, LayoutAttribute::Left, LayoutRelation::Equal, tab_view,
                                      LayoutAttribute::Left, 1, 0),
               LayoutConstraint::make(next, LayoutAttribute::Top, LayoutRelation::Equal, tab_view,
                                      LayoutAttribute::Top, 1, 0)};
      tab_view->add_constraints(pins_);
    }
  }
  // Needed when the change came from a key or from code; the exclusive group then unchecks the
  // previous button.
  if (auto* b = buttons_->button(static_cast<int>(index))) b->setChecked(true);
  tab_view_did_select_tab_view_item(*item);
}

}  // namespace platform::appkit
