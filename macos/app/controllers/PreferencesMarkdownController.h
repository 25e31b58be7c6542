#pragma once
// The Markdown pane of the preferences window: MathJax and the extended Markdown filters. Each
// click stores its setting (false is stored, not removed) and posts "RefreshHtmlViews", on which
// the open pages render again. The boxes show the values stored when the view loaded.

#include <memory>
#include <string>

#include "platform/appkit/ViewController.h"

class PreferencesMarkdownLayout;
namespace platform::appkit {
class Button;
class Image;
}  // namespace platform::appkit

class PreferencesMarkdownController : public platform::appkit::ViewController {
 public:
  static const std::string& TITLE();
  std::shared_ptr<platform::appkit::Image> toolbar_item_image() const;
  const std::shared_ptr<PreferencesMarkdownLayout>& layout() const { return layout_; }

  void mathjax_clicked();
  void kelbor_clicked();

 protected:
  void load_view() override;
  void view_did_load() override;

 private:
  std::shared_ptr<PreferencesMarkdownLayout> layout_;
  std::shared_ptr<platform::appkit::Button> mathjax_checkbox_;
  std::shared_ptr<platform::appkit::Button> kelbor_checkbox_;
};
