/*
 * Draws a button whose face follows a menu item and opens that menu on a click. The face is
 * rebuilt in refresh_face, which asks face_image and face_title what to show, hands icon, text and
 * style to the Qt button and invalidates the intrinsic size. The shared state is selected_, an
 * index into menu_ where -1 means no selection; a pull-down takes its face from item 0 instead. A
 * click runs perform_click, which opens the menu, records the choice and then calls the button's
 * own action.
 */
#include "platform/appkit/PopUpButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <functional>

#include "platform/appkit/Image.h"
#include "platform/appkit/PaletteFollowing.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

// Redraws the face when the palette changes (appearance, selected row), since template images are
// drawn in the text colour.
using FaceButton = PaletteFollowing<QToolButton>;

// A title as the button shows it: an ampersand stands for itself, not for a mnemonic.
QString button_text(const std::string& title) {
  // Qt reads a single ampersand as a mnemonic mark, so "Cut & Paste" is passed as "Cut && Paste"
  // and drawn with one.
  return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

// The base View is built first, so widget() already returns the FaceButton when button_ is set
// from it.
PopUpButton::PopUpButton() : View(new FaceButton), button_(static_cast<QToolButton*>(widget())) {
  button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button_->setFocusPolicy(Qt::NoFocus);
  static_cast<FaceButton*>(button_)->on_palette_change = [this] { refresh_face(); };
  QObject::connect(button_, &QToolButton::clicked, [this](bool) { perform_click(); });
}

PopUpButton::~PopUpButton() {
  // The callback captures this, and the widget was handed to the base, which is torn down after
  // this body; clearing it keeps a late palette change from calling refresh_face on a destroyed
  // button.
  static_cast<FaceButton*>(button_)->on_palette_change = nullptr;
}

std::shared_ptr<PopUpButton> PopUpButton::make(const Rect& frame, bool pulls_down) {
  auto b = std::make_shared<PopUpButton>();
  b->set_frame(frame);
  b->set_pulls_down(pulls_down);
  return b;
}

pf::ClassInfo& PopUpButton::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSPopUpButton", &View::klass());
  return c;
}

void PopUpButton::set_menu(std::shared_ptr<Menu> menu) {
  menu_ = std::move(menu);
  // set_pulls_down marks a menu that is already there; this covers a menu that arrives later, so a
  // pull-down can be set up in either order.
  if (menu_ && pulls_down_) menu_->set_first_item_is_title(true);
  // A pop-up starts on item 0; a pull-down, an empty menu or no menu gives -1.
  selected_ = menu_ && menu_->number_of_items() > 0 && !pulls_down_ ? 0 : -1;
  refresh_face();
}

void PopUpButton::set_pulls_down(bool pulls_down) {
  pulls_down_ = pulls_down;
  if (menu_) menu_->set_first_item_is_title(pulls_down);
  refresh_face();
}

void PopUpButton::set_bezel_style(BezelStyle style) {
  bezel_ = style;
  refresh_face();
}

void PopUpButton::set_bordered(bool bordered) {
  bordered_ = bordered;
  // Auto-raise makes Qt draw the frame only while the pointer is over the button.
  button_->setAutoRaise(!bordered);
  refresh_face();
}

void PopUpButton::set_arrow_position(PopUpArrowPosition position) {
  arrow_ = position;
  refresh_face();
}

void PopUpButton::set_uses_item_from_menu(bool uses) {
  uses_item_from_menu_ = uses;
  refresh_face();
}

void PopUpButton::set_face_item(std::shared_ptr<MenuItem> item) {
  face_ = std::move(item);
  refresh_face();
}

bool PopUpButton::is_enabled() const {
  return button_->isEnabled();
}

void PopUpButton::set_enabled(bool enabled) {
  button_->setEnabled(enabled);
}

void PopUpButton::set_background_style(BackgroundStyle style) {
  if (background_style_ == style) return;
  background_style_ = style;
  refresh_face();
}

std::shared_ptr<MenuItem> PopUpButton::selected_item() const {
  return menu_ ? menu_->item_at_index(selected_) : nullptr;
}

void PopUpButton::select_item_at_index(int64_t index) {
  // An index out of range clears the selection: with 3 items, both 3 and -1 give -1.
  selected_ = menu_ && index >= 0 && index < menu_->number_of_items() ? index : -1;
  refresh_face();
}

std::shared_ptr<MenuItem> PopUpButton::perform_click() {
  if (!menu_) return nullptr;
  // Item actions and the button's own action may drop the last outside reference to the button;
  // this one holds it until the function returns. The button must therefore be owned by a
  // shared_ptr.
  std::shared_ptr<pf::Object> keep = shared_from_this();
  // The widget's own size: a layout (a toolbar's) may place it without a frame.
  const Size size{static_cast<double>(button_->width()), static_cast<double>(button_->height())};
  // For a button 80 wide and 24 high the menu opens at (0, 24) by default, at (80, 0) for MaxX and
  // at (0, 0) for MinY; MinX and MaxY keep the default.
  Point at{0, size.height};
  if (edge_ == RectEdge::MaxX) at = Point{size.width, 0};
  if (edge_ == RectEdge::MinY) at = Point{0, 0};
  // A copy, since code run while the menu is open may call set_menu; the choice is compared with
  // the menu that was opened.
  std::shared_ptr<Menu> menu = menu_;
  // A pop-up that shows its choice on its face marks that item in the open menu, as the desktop's
  // choice lists do, so the list itself tells which one is current.
  if (!pulls_down_ && uses_item_from_menu_) {
    for (int64_t i = 0; i < menu->number_of_items(); ++i) {
      const auto item = menu->item_at_index(i);
      if (item && !item->is_separator_item())
        item->set_state(i == selected_ ? kOnState : kOffState);
    }
  }
  auto chosen = menu->pop_up(at, this);
  // An item that belongs to another menu, such as a submenu's, leaves the selection alone, since
  // selected_ counts in this menu only; the action below still runs for it.
  if (chosen && !pulls_down_ && chosen->menu() == menu.get()) {
    selected_ = menu->index_of_item(chosen.get());
    refresh_face();
  }
  if (chosen && action_) {
    // Clicks arrive through a Qt signal, and an exception must not travel through Qt's event code,
    // so it is logged and the choice is still returned.
    try {
      action_();
    } catch (const std::exception& e) {
      pf::Logger("appkit", "PopUpButton")
          .error(std::string("A pop-up's action failed: ") + e.what());
    }
  }
  return chosen;
}

std::shared_ptr<Image> PopUpButton::face_image() const {
  if (!uses_item_from_menu_) return face_ ? face_->image() : nullptr;
  // A pull-down's item 0 is its title, not a choice. face_title picks its item by the same rule,
  // so image and text come from one item.
  auto item = pulls_down_ && menu_ ? menu_->item_at_index(0) : selected_item();
  return item ? item->image() : nullptr;
}

std::string PopUpButton::face_title() const {
  if (!uses_item_from_menu_) return face_ ? face_->title() : std::string();
  auto item = pulls_down_ && menu_ ? menu_->item_at_index(0) : selected_item();
  return item ? item->title() : std::string();
}

void PopUpButton::refresh_face() {
  const auto image = face_image();
  const std::string title = face_title();
  if (image) {
    const Size s = image->size();
    const QSize size(static_cast<int>(s.width), static_cast<int>(s.height));
    button_->setIconSize(size);
    const QPalette::ColorRole role = background_style_ == BackgroundStyle::Emphasized
                                         ? QPalette::HighlightedText
                                         : QPalette::ButtonText;
    button_->setIcon(
        image->control_icon(size, button_->devicePixelRatioF(), button_->palette(), role));
  } else {
    button_->setIcon(QIcon());
  }
  button_->setText(button_text(title));
  // Without an image the style is text only, even when the title is empty.
  button_->setToolButtonStyle(image && !title.empty() ? Qt::ToolButtonTextBesideIcon
                              : image                 ? Qt::ToolButtonIconOnly
                                                      : Qt::ToolButtonTextOnly);
  invalidate_intrinsic_content_size();
}

Size PopUpButton::intrinsic_content_size() const {
  const QSize hint = button_->sizeHint();
  double width = hint.width();
  // A pop-up that shows its selected item's title is as wide as its widest item's, so that
  // choosing another item does not change its size (nor leave it a sliver while the selected
  // title is empty).
  if (!pulls_down_ && uses_item_from_menu_ && menu_ && !face_image()) {
    const QFontMetrics metrics(button_->font());
    // Measured as the button measures its text.
    const auto text_width = [&](const std::string& title) {
      return metrics.size(Qt::TextShowMnemonic, button_text(title)).width();
    };
    const int shown = text_width(face_title());
    // Starting from the shown title keeps the difference below at 0 or more, even when the
    // selected item is hidden and the loop skips it.
    int widest = shown;
    for (int64_t i = 0; i < menu_->number_of_items(); ++i) {
      const auto item = menu_->item_at_index(i);
      if (item && !item->is_separator_item() && !item->is_hidden())
        widest = std::max(widest, text_width(item->title()));
    }
    // Adding only the difference keeps the hint's padding and arrow: a hint of 70 with a shown
    // title of 30 and a widest of 50 gives 90.
    width += widest - shown;
  }
  return Size{width, static_cast<double>(hint.height())};
}

}  // namespace platform::appkit

namespace platform::appkit {

// ---- Items by title, and the button's own action ----

std::shared_ptr<Menu> PopUpButton::own_menu() {
  if (!menu_) {
    auto menu = Menu::make();
    menu->set_autoenables_items(false);
    // Going through set_menu applies the pull-down's title mark; the menu is still empty, so
    // selected_ becomes -1 and add_item_with_title then selects item 0.
    set_menu(menu);
  }
  return menu_;
}

std::shared_ptr<MenuItem> PopUpButton::add_item_with_title(const std::string& title) {
  auto item = MenuItem::make(title);
  own_menu()->add_item(item);
  if (selected_ < 0 && !pulls_down_) selected_ = 0;
  refresh_face();
  return item;
}

void PopUpButton::add_separator() {
  own_menu()->add_item(MenuItem::separator_item());
}

void PopUpButton::remove_all_items() {
  if (menu_) menu_->remove_all_items();
  selected_ = -1;
  refresh_face();
}

std::shared_ptr<MenuItem> PopUpButton::item_at_index(int64_t index) const {
  return menu_ ? menu_->item_at_index(index) : nullptr;
}

int64_t PopUpButton::number_of_items() const {
  return menu_ ? menu_->number_of_items() : 0;
}

void PopUpButton::select_item_with_title(const std::string& title) {
  int64_t found = -1;
  if (menu_)
    for (int64_t i = 0; i < menu_->number_of_items(); ++i) {
      auto item = menu_->item_at_index(i);
      if (!item->is_separator_item() && item->title() == title) {
        found = i;
        break;
      }
    }
  selected_ = found;
  refresh_face();
}

std::optional<std::string> PopUpButton::title_of_selected_item() const {
  auto item = selected_item();
  if (!item) return std::nullopt;
  return item->title();
}

}  // namespace platform::appkit
