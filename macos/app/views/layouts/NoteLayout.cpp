/*
 * Builds the preview's view tree around a web view that it creates itself. layout() adds the web
 * view under the name "webview", the style registered for that name pins and colours it, and the
 * finished view is then kept for note_container().
 */
#include "macos/app/views/layouts/NoteLayout.h"

#include "libs/diruzirev/Constraint.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/views/NoteWebView.h"

using DiruziRev::sym;
namespace pf = platform::foundation;
namespace ak = platform::appkit;

pf::ClassInfo& NoteLayout::klass() {
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& c = DiruziRev::layout_class<NoteLayout>("NoteLayout", Layout::klass());
    DiruziRev::define_style(c, "root", &NoteLayout::root_style);
    DiruziRev::define_style(c, "webview", &NoteLayout::webview_style);
    return c;
  }();
  return c;
}

void NoteLayout::layout() {
  root(sym("root"), {}, [this] {
    // An existing instance is added here, not a class to be instantiated, hence the cast to the
    // base object and the wrapping in a Value. Its empty frame does not matter, since the edge
    // constraints give it its size.
    add(pf::Value(std::static_pointer_cast<pf::Object>(NoteWebView::create_instance(ak::Rect()))),
        sym("webview"));
  });
  // Looked up after root() has run, because the name is not known before the element has been
  // added.
  note_container_ = get(sym("webview")).object_as<NoteWebView>();
}

void NoteLayout::root_style() {
  send("autoresizingMask=", {pf::Value(static_cast<int64_t>(ak::kViewWidthSizable |
                                                            ak::kViewHeightSizable))});
  // If the named system colour cannot be found, plain opaque white takes its place.
  send("backgroundColor=", {pf::Value(std::make_shared<pf::ColorObject>(
                               pf::Color::system("whiteColor").value_or(pf::Color::white(1, 1))))});
}

void NoteLayout::webview_style() {
  constraints([this] {
    top().equals(sym("superview"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
    bottom().equals(sym("superview"));
  });
  // The preference is read when the style runs, so the view gets the theme colour of that moment.
  if (auto view = target().object_as<NoteWebView>())
    view->set_page_background_color(Preferences::html_theme_background_color());
}
