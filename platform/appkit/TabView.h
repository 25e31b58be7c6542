#pragma once
// A tab view on QTabWidget: tab items in order, each with an identifier of any kind, a label
// shown on its tab and a view shown while its tab is selected. The content rectangle is the area
// below the tabs, in the tab view's own coordinates. An item's view belongs to the item; the
// tab view only shows its widget.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"

class QTabWidget;

namespace platform::appkit {

class TabView;

class TabViewItem : public PlatformObject {
 public:
  explicit TabViewItem(pf::Value identifier = {}) : identifier_(std::move(identifier)) {}
  static std::shared_ptr<TabViewItem> make(pf::Value identifier);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const pf::Value& identifier() const { return identifier_; }
  void set_identifier(pf::Value identifier) { identifier_ = std::move(identifier); }
  const std::string& label() const { return label_; }
  void set_label(const std::string& label);
  const std::shared_ptr<View>& view() const { return view_; }
  void set_view(const std::shared_ptr<View>& view);
  // The tab view that holds the item, or null.
  TabView* tab_view() const { return tab_view_; }

 private:
  friend class TabView;
  pf::Value identifier_;
  std::string label_;
  std::shared_ptr<View> view_;
  TabView* tab_view_ = nullptr;
};

class TabView : public View {
 public:
  TabView();
  ~TabView() override;
  static std::shared_ptr<TabView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::vector<std::shared_ptr<TabViewItem>>& tab_view_items() const { return items_; }
  int64_t number_of_tab_view_items() const { return static_cast<int64_t>(items_.size()); }
  // Appends the item (taking it from another tab view first).
  void add_tab_view_item(const std::shared_ptr<TabViewItem>& item);
  void remove_tab_view_item(const std::shared_ptr<TabViewItem>& item);
  // The area below the tabs, in the tab view's coordinates.
  Rect content_rect() const;
  QTabWidget* tab_widget() const { return tabs_; }

 private:
  friend class TabViewItem;
  // Shows the item's view (or an empty page) on its tab.
  void show_page(TabViewItem& item);
  int index_of(const TabViewItem& item) const;

  QTabWidget* tabs_;
  std::vector<std::shared_ptr<TabViewItem>> items_;
};

// The operation tables of "NSTabView" and "NSTabViewItem".
void register_tab_views();

}  // namespace platform::appkit
