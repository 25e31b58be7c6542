#pragma once
// The plain caption of the preference panes: a text field that shows static text. It cannot be
// edited or selected, draws no bezel and no background (the window shows through behind the
// text); font, colour, alignment and text stay as the layout sets them.

#include <memory>

#include "platform/appkit/Controls.h"

class NSLabel : public platform::appkit::TextField {
 public:
  NSLabel();
  static std::shared_ptr<NSLabel> make() { return std::make_shared<NSLabel>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }
};
