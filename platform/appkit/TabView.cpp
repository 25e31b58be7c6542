#include "platform/appkit/TabView.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <stdexcept>

#include "platform/appkit/Bindings.h"

namespace platform::appkit {

namespace {

// Pages that stand in for an item without a view carry this mark: they belong to the tab
// widget, while an item's view keeps its own widget.
constexpr const char* kPlaceholder = "radodora_tab_placeholder";

void release_page(QWidget* page) {
  if (!page) return;
  if (page->property(kPlaceholder).toBool()) {
    delete page;
  } else {
    page->setParent(nullptr);
  }
}

}  // namespace

std::shared_ptr<TabViewItem> TabViewItem::make(pf::Value identifier) {
  return std::make_shared<TabViewItem>(std::move(identifier));
}

pf::ClassInfo& TabViewItem::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTabViewItem", &PlatformObject::klass());
  return c;
}

void TabViewItem::set_label(const std::string& label) {
  label_ = label;
  if (tab_view_) {
    const int i = tab_view_->index_of(*this);
    if (i >= 0) tab_view_->tabs_->setTabText(i, QString::fromStdString(label));
  }
}

void TabViewItem::set_view(const std::shared_ptr<View>& view) {
  if (view_ == view) return;
  if (view && view->superview()) view->remove_from_superview();
  if (view_ && view_->host_view() == tab_view_) view_->set_host_view(nullptr);
  // The former view lives until its widget has left the tab widget: a page deleted while still
  // shown would take its tab with it, and the tabs after it would move.
  const std::shared_ptr<View> former = view_;
  view_ = view;
  if (tab_view_) tab_view_->show_page(*this);
}

TabView::TabView() : View(new QTabWidget), tabs_(static_cast<QTabWidget*>(widget())) {}

TabView::~TabView() {
  // The items' views keep their widgets; placeholders go with the tab widget.
  while (tabs_->count() > 0) {
    QWidget* page = tabs_->widget(0);
    tabs_->removeTab(0);
    release_page(page);
  }
  for (const auto& item : items_) {
    item->tab_view_ = nullptr;
    if (item->view_ && item->view_->host_view() == this) item->view_->set_host_view(nullptr);
  }
}

std::shared_ptr<TabView> TabView::make(const Rect& frame) {
  auto t = std::make_shared<TabView>();
  t->set_frame(frame);
  return t;
}

pf::ClassInfo& TabView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTabView", &View::klass());
  return c;
}

int TabView::index_of(const TabViewItem& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return static_cast<int>(i);
  return -1;
}

void TabView::show_page(TabViewItem& item) {
  const int i = index_of(item);
  if (i < 0) return;
  QWidget* page = nullptr;
  if (item.view_) {
    item.view_->set_host_view(this);
    page = item.view_->widget();
  } else {
    page = new QWidget;
    page->setProperty(kPlaceholder, true);
  }
  const bool current = tabs_->currentIndex() == i;
  if (i < tabs_->count()) {
    QWidget* old = tabs_->widget(i);
    tabs_->removeTab(i);
    if (old != page) release_page(old);
  }
  tabs_->insertTab(i, page, QString::fromStdString(item.label_));
  if (current) tabs_->setCurrentIndex(i);
}

void TabView::add_tab_view_item(const std::shared_ptr<TabViewItem>& item) {
  if (!item) throw std::invalid_argument("addTabViewItem: the item is nil");
  if (item->tab_view_ == this) return;
  auto keep = item;
  if (keep->tab_view_) keep->tab_view_->remove_tab_view_item(keep);
  items_.push_back(keep);
  keep->tab_view_ = this;
  show_page(*keep);
}

void TabView::remove_tab_view_item(const std::shared_ptr<TabViewItem>& item) {
  if (!item || item->tab_view_ != this) return;
  const int i = index_of(*item);
  if (i < 0) return;
  QWidget* page = tabs_->widget(i);
  tabs_->removeTab(i);
  release_page(page);
  if (item->view_ && item->view_->host_view() == this) item->view_->set_host_view(nullptr);
  item->tab_view_ = nullptr;
  items_.erase(items_.begin() + i);
}

Rect TabView::content_rect() const {
  // The tabs stand along the top edge; the pages take the rest. Without tabs yet, the bar is as
  // high as it will be with one, so the area does not move when the first tab comes.
  double bar = tabs_->tabBar()->sizeHint().height();
  if (tabs_->count() == 0) {
    QTabBar probe;
    probe.setFont(tabs_->tabBar()->font());
    probe.addTab(QStringLiteral("X"));
    bar = probe.sizeHint().height();
  }
  const Rect b = bounds();
  const double h = std::max(0.0, b.size.height - bar);
  return Rect(0, bar, b.size.width, h);
}

void register_tab_views() {
  namespace b = bind;
  using pf::Args;
  using pf::Value;
  auto& i = TabViewItem::klass();
  i.define_singleton_method("new", [](pf::ClassInfo&, const Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    return Value(std::static_pointer_cast<pf::Object>(TabViewItem::make({})));
  });
  b::property<TabViewItem>(
      i, "identifier", [](TabViewItem& x) { return x.identifier(); },
      [](TabViewItem& x, const Value& v) { x.set_identifier(v); });
  b::property<TabViewItem>(
      i, "label", [](TabViewItem& x) { return x.label(); },
      [](TabViewItem& x, const Value& v) {
        x.set_label(v.is_nil() ? "" : b::text(v, "setLabel:"));
      });
  b::property<TabViewItem>(
      i, "view", [](TabViewItem& x) { return b::object_value(x.view()); },
      [](TabViewItem& x, const Value& v) { x.set_view(b::object<View>(v, "setView:")); });

  auto& t = TabView::klass();
  b::define_new<TabView>(t);
  b::method<TabView>(t, "addTabViewItem:", 1, [](TabView& x, const Args& a) {
    x.add_tab_view_item(b::object<TabViewItem>(a[0], "addTabViewItem:"));
    return Value();
  });
  b::method<TabView>(t, "tabViewItems", 0, [](TabView& x, const Args&) {
    pf::Array out;
    for (const auto& item : x.tab_view_items())
      out.push_back(Value(std::static_pointer_cast<pf::Object>(item)));
    return Value(std::move(out));
  });
  b::method<TabView>(t, "numberOfTabViewItems", 0,
                     [](TabView& x, const Args&) { return Value(x.number_of_tab_view_items()); });
  b::method<TabView>(t, "contentRect", 0,
                     [](TabView& x, const Args&) { return to_value(x.content_rect()); });
}

}  // namespace platform::appkit
