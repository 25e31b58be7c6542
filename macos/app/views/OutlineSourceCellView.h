#pragma once
// Another cell for a library source's row: a read-only name in the 14-point system font and a
// small "Show" button at its bottom right (built by OutlineSourceCellLayout). The sidebar shows
// sources with OutlineHeaderCellView; nothing makes this cell (it is registered by name only),
// and its button has no action.

#include <memory>

#include "platform/appkit/Controls.h"
#include "platform/appkit/TableCellView.h"

class OutlineSourceCellView : public platform::appkit::TableCellView {
 public:
  static std::shared_ptr<OutlineSourceCellView> make() {
    return std::make_shared<OutlineSourceCellView>();
  }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // None until a layout sets it.
  const std::shared_ptr<platform::appkit::Button>& show_hide_button() const { return button_; }
  void set_show_hide_button(std::shared_ptr<platform::appkit::Button> button) {
    button_ = std::move(button);
  }

 private:
  std::shared_ptr<platform::appkit::Button> button_;
};
