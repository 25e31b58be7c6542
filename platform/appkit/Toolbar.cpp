#include "platform/appkit/Toolbar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

#include "platform/appkit/Fonts.h"

namespace platform::appkit {

namespace {

// A click on a toolbar control leaves the keyboard focus where the user was (the library, the
// editor), as a toolbar's buttons do on every desktop: the commands of the menu bar and the typed
// text still reach that view. The keyboard can still move the focus to them, and a text field in
// the toolbar takes it when clicked.
void keep_focus_where_it_is(QWidget* control) {
  QList<QWidget*> widgets = control->findChildren<QWidget*>();
  widgets.prepend(control);
  for (QWidget* w : widgets) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)) continue;
    const auto policy = w->focusPolicy();
    if (policy & Qt::ClickFocus)
      w->setFocusPolicy(static_cast<Qt::FocusPolicy>(policy & ~Qt::ClickFocus));
  }
}

// Keeps the sidebar-tracking separator's width in step with the sidebar and the toolbar.
class SidebarWatch : public QObject {
 public:
  SidebarWatch(QObject* parent, Toolbar* toolbar) : QObject(parent), toolbar_(toolbar) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::Show || event->type() == QEvent::Hide ||
        event->type() == QEvent::LayoutRequest)
      toolbar_->update_tracking_separator();
    return QObject::eventFilter(watched, event);
  }

 private:
  Toolbar* toolbar_;
};

QWidgetAction* action_of(QToolBar* bar, QWidget* holder) {
  for (QAction* a : bar->actions())
    if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->defaultWidget() == holder) return w;
  return nullptr;
}

// The maximum height a control had before the compact look limited it.
constexpr const char* kRegularMaximumHeight = "radodora_regular_maximum_height";

// The small system font, for the compact look's controls and for the items' labels.
QFont small_font() {
  QFont font = QApplication::font();
  font.setPointSizeF(SystemFont::small_size());
  return font;
}

// The control as it was before the compact look limited its height.
void give_back(QWidget* control) {
  const QVariant regular = control->property(kRegularMaximumHeight);
  if (!regular.isValid()) return;
  control->setMaximumHeight(regular.toInt());
  control->setProperty(kRegularMaximumHeight, QVariant());
}

}  // namespace

// ---- ToolbarItem
// ----------------------------------------------------------------------------------

pf::ClassInfo& ToolbarItem::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSToolbarItem", &PlatformObject::klass());
  return c;
}

void ToolbarItem::set_label(std::string label) {
  label_ = std::move(label);
  if (view_ && view_->widget()) view_->widget()->setToolTip(QString::fromStdString(label_));
}

void ToolbarItem::set_enabled(bool enabled) {
  enabled_ = enabled;
  if (view_ && view_->widget()) view_->widget()->setEnabled(enabled);
}

void ToolbarItem::set_view(std::shared_ptr<View> view) {
  view_ = std::move(view);
  if (view_ && view_->widget()) {
    view_->widget()->setEnabled(enabled_);
    if (!label_.empty()) view_->widget()->setToolTip(QString::fromStdString(label_));
  }
}

bool ToolbarItem::is_space() const {
  return identifier_ == kToolbarFlexibleSpaceItemIdentifier ||
         identifier_ == kToolbarSidebarTrackingSeparatorItemIdentifier;
}

// ---- Toolbar
// --------------------------------------------------------------------------------------

Toolbar::Toolbar() : View(new QToolBar), bar_(static_cast<QToolBar*>(widget())) {
  bar_->setMovable(false);
  bar_->setFloatable(false);
  bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar_->setContextMenuPolicy(Qt::PreventContextMenu);
  sidebar_watch_ = new SidebarWatch(bar_, this);
  bar_->installEventFilter(sidebar_watch_);
}

Toolbar::~Toolbar() {
  bar_->removeEventFilter(sidebar_watch_);
  if (auto sidebar = sidebar_.lock())
    if (sidebar->widget()) sidebar->widget()->removeEventFilter(sidebar_watch_);
  // The controls belong to their items, not to the bar that deletes its holders.
  for (const auto& item : items_)
    if (item->view() && item->view()->widget()) {
      item->view()->widget()->setParent(nullptr);
      give_back(item->view()->widget());
    }
}

std::shared_ptr<Toolbar> Toolbar::make(const std::string& identifier) {
  auto t = std::make_shared<Toolbar>();
  t->identifier_ = identifier;
  return t;
}

pf::ClassInfo& Toolbar::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSToolbar", &View::klass());
  return c;
}

void Toolbar::set_display_mode(ToolbarDisplayMode mode) {
  if (display_mode_ == mode) return;
  const bool labels = shows_labels();
  display_mode_ = mode;
  if (shows_labels() != labels) lay_out_items_again();
}

bool Toolbar::shows_labels() const {
  return !compact_ && (display_mode_ == ToolbarDisplayMode::IconAndLabel ||
                       display_mode_ == ToolbarDisplayMode::LabelOnly);
}

void Toolbar::set_compact(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  lay_out_items_again();
}

void Toolbar::lay_out_items_again() {
  for (size_t i = 0; i < items_.size(); ++i) {
    hide_item(i);
    show_item(items_[i], i);
  }
  update_tracking_separator();
}

void Toolbar::set_visible(bool visible) {
  visible_ = visible;
  // A bar not yet in a window would be shown as a window of its own; its window shows it.
  if (bar_->parentWidget()) bar_->setVisible(visible);
}

std::shared_ptr<ToolbarItem> Toolbar::own_item(const std::string& identifier) const {
  if (identifier != kToolbarFlexibleSpaceItemIdentifier &&
      identifier != kToolbarSidebarTrackingSeparatorItemIdentifier)
    return nullptr;
  return ToolbarItem::make(identifier);
}

void Toolbar::load_default_items() {
  if (loaded_) return;
  auto* d = delegate();
  if (!d) return;
  loaded_ = true;
  for (const auto& identifier : d->toolbar_default_item_identifiers(*this))
    insert_item_with_item_identifier(identifier, static_cast<int64_t>(items_.size()));
}

std::vector<std::string> Toolbar::item_identifiers() const {
  std::vector<std::string> ids;
  for (const auto& item : items_)
    ids.push_back(item->item_identifier());
  return ids;
}

void Toolbar::insert_item_with_item_identifier(const std::string& identifier, int64_t index) {
  auto item = own_item(identifier);
  if (!item) {
    auto* d = delegate();
    if (d) item = d->toolbar_item_for_identifier(*this, identifier, true);
  }
  if (!item) return;
  // One item object stands in one place: inserting a shown item again moves it.
  auto shown = std::find(items_.begin(), items_.end(), item);
  if (shown != items_.end()) {
    const auto at = static_cast<int64_t>(shown - items_.begin());
    remove_item_at_index(at);
    if (at < index) --index;
  }
  const auto position =
      static_cast<size_t>(std::clamp<int64_t>(index, 0, static_cast<int64_t>(items_.size())));
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), item);
  show_item(item, position);
  update_tracking_separator();
}

void Toolbar::remove_item_at_index(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(items_.size())) return;
  hide_item(static_cast<size_t>(index));
  items_.erase(items_.begin() + index);
  update_tracking_separator();
}

void Toolbar::show_item(const std::shared_ptr<ToolbarItem>& item, size_t index) {
  // The holder: the control in a row, the label under it when labels show.
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(compact_ ? 1 : 2, 0, compact_ ? 1 : 2, 0);
  column->setSpacing(0);
  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  column->addLayout(layout);
  // Controls without a font of their own take the small one from the holder.
  if (compact_) holder->setFont(small_font());
  if (item->item_identifier() == kToolbarFlexibleSpaceItemIdentifier) {
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else if (item->item_identifier() == kToolbarSidebarTrackingSeparatorItemIdentifier) {
    column->setContentsMargins(0, 0, 0, 0);
    holder->setFixedWidth(0);
  } else if (item->view() && item->view()->widget()) {
    QWidget* control = item->view()->widget();
    if (compact_ && control->maximumHeight() > kCompactControlHeight) {
      control->setProperty(kRegularMaximumHeight, control->maximumHeight());
      control->setMaximumHeight(kCompactControlHeight);
    }
    layout->addWidget(control);
    keep_focus_where_it_is(control);
    control->show();
    // A label (the title) takes what room the other items leave.
    if (control->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag)
      holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (shows_labels() && !item->label().empty()) {
      auto* label = new QLabel(QString::fromStdString(item->label()), holder);
      label->setObjectName("toolbar_item_label");
      label->setAlignment(Qt::AlignHCenter);
      label->setFont(small_font());
      column->addWidget(label);
    }
  }
  auto* action = new QWidgetAction(bar_);
  action->setDefaultWidget(holder);
  QAction* before = index < holders_.size() ? action_of(bar_, holders_[index]) : nullptr;
  bar_->insertAction(before, action);
  holders_.insert(holders_.begin() + static_cast<std::ptrdiff_t>(index), holder);
}

void Toolbar::hide_item(size_t index) {
  QWidget* holder = holders_[index];
  const auto& item = items_[index];
  if (item->view() && item->view()->widget() && item->view()->widget()->parent() == holder) {
    QWidget* control = item->view()->widget();
    control->hide();
    control->setParent(nullptr);
    give_back(control);
  }
  if (auto* action = action_of(bar_, holder)) {
    bar_->removeAction(action);
    delete action;  // and the holder with it
  }
  holders_.erase(holders_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Toolbar::set_tracked_sidebar(const std::shared_ptr<View>& sidebar) {
  if (auto old = sidebar_.lock())
    if (old->widget()) old->widget()->removeEventFilter(sidebar_watch_);
  sidebar_ = sidebar;
  if (sidebar && sidebar->widget()) sidebar->widget()->installEventFilter(sidebar_watch_);
  update_tracking_separator();
}

double Toolbar::tracking_separator_width() const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->item_identifier() == kToolbarSidebarTrackingSeparatorItemIdentifier)
      return holders_[i]->minimumWidth();
  return 0;
}

void Toolbar::update_tracking_separator() {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->item_identifier() != kToolbarSidebarTrackingSeparatorItemIdentifier) continue;
    QWidget* holder = holders_[i];
    auto sidebar = sidebar_.lock();
    int width = 0;
    if (sidebar && sidebar->widget() && sidebar->widget()->isVisible() &&
        sidebar->widget()->window() == bar_->window()) {
      QWidget* top = bar_->window();
      const int sidebar_right =
          sidebar->widget()->mapTo(top, QPoint(sidebar->widget()->width(), 0)).x();
      // The items before the separator, laid out from the bar's left edge.
      int before = bar_->contentsMargins().left() + bar_->layout()->contentsMargins().left();
      for (size_t j = 0; j < i; ++j)
        before += holders_[j]->sizeHint().width() + bar_->layout()->spacing();
      const int bar_left = bar_->mapTo(top, QPoint(0, 0)).x();
      width = std::max(0, sidebar_right - bar_left - before);
    }
    if (holder->minimumWidth() != width) holder->setFixedWidth(width);
  }
}

double Toolbar::height() const {
  return bar_->sizeHint().height();
}

}  // namespace platform::appkit
