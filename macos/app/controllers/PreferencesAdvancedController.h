#pragma once
// The Advanced pane of the preferences window: the compact title and sidebar and the sending of
// crash reports and statistics, both read at the next launch (a click stores the setting and
// posts nothing; the crash-reports box then shows what was stored), and automatic update checks
// in builds that have an update checker (this one has none: the row stays hidden and unwired).
// The boxes show the values stored when the view loaded.

#include <memory>
#include <string>

#include "platform/appkit/ViewController.h"

class PreferencesAdvancedLayout;
namespace platform::appkit {
class Button;
class Image;
}  // namespace platform::appkit

class PreferencesAdvancedController : public platform::appkit::ViewController {
 public:
  static const std::string& TITLE();
  std::shared_ptr<platform::appkit::Image> toolbar_item_image() const;
  const std::shared_ptr<PreferencesAdvancedLayout>& layout() const { return layout_; }
  // Null without an update checker.
  const std::shared_ptr<platform::appkit::Button>& automatic_updates_checkbox() const {
    return automatic_updates_checkbox_;
  }

  void compact_title_sidebar_clicked();
  void anonymous_system_profile_clicked();
  void automatic_updates_clicked();

 protected:
  void load_view() override;
  void view_did_load() override;

 private:
  std::shared_ptr<PreferencesAdvancedLayout> layout_;
  std::shared_ptr<platform::appkit::Button> anonymous_system_profile_checkbox_;
  std::shared_ptr<platform::appkit::Button> compact_title_sidebar_checkbox_;
  std::shared_ptr<platform::appkit::Button> automatic_updates_checkbox_;
};
