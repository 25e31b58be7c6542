/*
 * Builds tabs on the current tab view, giving each its own content view, which becomes the target
 * while the caller's body runs.
 */
#include "libs/diruzirev/TabViewHelpers.h"

#include "platform/appkit/TabView.h"

using namespace DiruziRev;

pf::ClassInfo& NSTabViewHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSTabViewHelpers>("NSTabViewHelpers", NSViewHelpers::klass());
  return c;
}

Element NSTabViewHelpers::add_tab(const pf::Value& identifier, const pf::Value& label,
                                  const Body& body) {
  const pf::Value t = target();
  auto tabs = t.object_as<ak::TabView>();
  // Checked before anything is made, so a wrong target leaves no half-built tab.
  if (!tabs)
    throw pf::NoMethodError::with_message("addTabViewItem:",
                                          "undefined method `addTabViewItem:' for " + inspect(t));
  auto item = ak::TabViewItem::make(identifier);
  item->set_label(label.is_string() ? label.as_string() : to_s(label));
  tabs->add_tab_view_item(item);
  auto content = ak::View::make(tabs->content_rect());
  item->set_view(content);
  // The tab is already in place here, so a body that throws leaves it added.
  return context(pf::Value(std::static_pointer_cast<pf::Object>(content)), body);
}
