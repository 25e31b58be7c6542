#pragma once
// The cell of a folder or note row of the sidebar: the icon, the name field and, at the right
// end, the alias pop-up button (built by OutlineDataCellLayout).

#include <memory>

#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/TableCellView.h"

class OutlineDataCellView : public platform::appkit::TableCellView {
 public:
  static std::shared_ptr<OutlineDataCellView> make() {
    return std::make_shared<OutlineDataCellView>();
  }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<platform::appkit::PopUpButton>& alias_btn() const { return alias_btn_; }
  void set_alias_btn(std::shared_ptr<platform::appkit::PopUpButton> button) {
    alias_btn_ = std::move(button);
  }

 private:
  std::shared_ptr<platform::appkit::PopUpButton> alias_btn_;
};
