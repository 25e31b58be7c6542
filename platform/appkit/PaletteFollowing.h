#pragma once
// A widget of the view layer that calls back when its palette changes (the appearance, a selected
// row): controls that bake template images into icons in the text colour paint them again then.

#include <QEvent>

#include <functional>

namespace platform::appkit {

template <class Widget>
class PaletteFollowing : public Widget {
 public:
  using Widget::Widget;
  // Cleared by the owning view's destructor, before the widget goes.
  std::function<void()> on_palette_change;

 protected:
  void changeEvent(QEvent* event) override {
    Widget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && on_palette_change) on_palette_change();
  }
};

}  // namespace platform::appkit
