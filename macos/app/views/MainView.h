#pragma once
// A view that moves its window: a press on it (where no control inside takes the press) hands the
// pointer to the window manager, which moves the window. The toolbar strip's empty space is one.

#include <memory>

#include "platform/appkit/View.h"

class MainView : public platform::appkit::View {
 public:
  MainView();
  static std::shared_ptr<MainView> make(const platform::appkit::Rect& frame = {});
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  bool mouse_down_can_move_window() const { return true; }
};
