#pragma once
// A tab view controller: one tab per child controller, the selected child's view shown in the
// controller's own view (the tab view) and the others out of it. With the toolbar style the tabs
// are buttons of a strip (each its label under its image) that a window made for the controller
// shows as its toolbar strip (Window::with_content_view_controller).
//
// Adding a child makes its tab item (label: the child's title; no image) and, for the first
// child, selects it. Every change of selection first puts the new child's view in the tab view,
// its top-left corner on the tab view's, then tells `tab_view_did_select_tab_view_item`, which
// subclasses override (the delegate of the tab view is the controller itself). A child's view is
// pinned by two constraints that the tab view holds; its own size comes from its own constraints
// (or, for a view that keeps its autoresizing mask, from its frame).
//
// As in this desktop's tabbed windows, Ctrl+Tab and Ctrl+Page Down select the next tab and
// Ctrl+Shift+Tab and Ctrl+Page Up the one before, round from the last to the first, wherever the
// keyboard focus is in the window that shows the strip.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/ViewController.h"

class QButtonGroup;
class QWidget;

namespace platform::appkit {

class Image;
class LayoutConstraint;
class View;

class TabViewControllerItem : public PlatformObject {
 public:
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::string& label() const { return label_; }
  void set_label(const std::string& label);
  const std::shared_ptr<Image>& image() const { return image_; }
  void set_image(const std::shared_ptr<Image>& image);
  // The child the tab stands for (null once it is gone).
  std::shared_ptr<ViewController> view_controller() const { return controller_.lock(); }
  // The child's view (loaded on request).
  std::shared_ptr<View> view() const;

 private:
  friend class TabViewController;
  std::string label_;
  std::shared_ptr<Image> image_;
  std::weak_ptr<ViewController> controller_;
  std::function<void()> changed_;
};

class TabViewController : public ViewController {
 public:
  enum class TabStyle : int {
    SegmentedControlOnTop = 0,
    SegmentedControlOnBottom = 1,
    Toolbar = 2,
    Unspecified = -1,
  };

  TabViewController();
  ~TabViewController() override;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  TabStyle tab_style() const { return tab_style_; }
  void set_tab_style(TabStyle style) { tab_style_ = style; }

  const std::vector<std::shared_ptr<TabViewControllerItem>>& tab_view_items() const {
    return items_;
  }
  // The item of the child, or null.
  std::shared_ptr<TabViewControllerItem> tab_view_item_for_view_controller(
      const ViewController& child) const;
  int64_t selected_tab_view_item_index() const { return selected_; }
  // Selects the tab (nothing for an index out of range or the selected one).
  void set_selected_tab_view_item_index(int64_t index);
  // Selects the tab `step` places after the selected one (before it for a negative step), round
  // from the last to the first: what Ctrl+Tab (1) and Ctrl+Shift+Tab (-1) do in the window.
  void step_tab(int step);

  // The strip of tab buttons (toolbar style) and its height.
  const std::shared_ptr<View>& toolbar_strip() const { return strip_; }
  double toolbar_strip_height() const { return 58; }

 protected:
  // The tab view: the controller's view.
  void load_view() override;
  void did_add_child_view_controller(const std::shared_ptr<ViewController>& child) override;
  // The selection changed to the item (its view is in the tab view now).
  virtual void tab_view_did_select_tab_view_item(TabViewControllerItem& /*item*/) {}

 private:
  void rebuild_buttons();

  TabStyle tab_style_ = TabStyle::SegmentedControlOnTop;
  std::vector<std::shared_ptr<TabViewControllerItem>> items_;
  int64_t selected_ = -1;
  std::shared_ptr<View> strip_;
  QButtonGroup* buttons_ = nullptr;  // owned by the strip's widget
  QWidget* row_ = nullptr;           // owned by the strip's widget
  std::shared_ptr<View> shown_;
  std::vector<std::shared_ptr<LayoutConstraint>> pins_;
};

}  // namespace platform::appkit
