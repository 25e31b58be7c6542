/*
 * Builds the sidebar as a tree of elements and styles each by its id. klass() ties the ids to
 * style methods, layout() creates the elements under the same ids, and the styles then set
 * properties and constraints. The constraints also name other elements by id, so an id has to be
 * changed in all three places together. Only the root is sized by an autoresizing mask; the main
 * views inside it are placed by constraints.
 */
#include "macos/app/views/layouts/SidebarLayout.h"

#include "libs/diruzirev/Constraint.h"

#include "common/vezodazi_zazivu/categories/StringHelpers.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Box.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/PopUpButton.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using DiruziRev::sym;

pf::ClassInfo& SidebarLayout::klass() {
  // The static initializer runs on the first call only, so the class and its styles are registered
  // once and later calls return the same object.
  static pf::ClassInfo& c = [] () -> pf::ClassInfo& {
    pf::ClassInfo& cls = DiruziRev::layout_class<SidebarLayout>("SidebarLayout", Layout::klass());
    DiruziRev::define_style(cls, "root", &SidebarLayout::root_style);
    DiruziRev::define_style(cls, "effect_view", &SidebarLayout::effect_view_style);
    DiruziRev::define_style(cls, "bottom_bar", &SidebarLayout::bottom_bar_style);
    DiruziRev::define_style(cls, "addmenu_button", &SidebarLayout::addmenu_button_style);
    DiruziRev::define_style(cls, "outline_scroll_view", &SidebarLayout::outline_scroll_view_style);
    DiruziRev::define_style(cls, "outline_view", &SidebarLayout::outline_view_style);
    DiruziRev::define_style(cls, "table_column", &SidebarLayout::table_column_style);
    return cls;
  }();
  return c;
}

void SidebarLayout::layout() {
  root(sym("root"), {}, [this] {
    add(ak::View::klass(), sym("effect_view"), [this] {
      add(ak::Box::klass(), sym("bottom_bar"),
          [this] { add(ak::PopUpButton::klass(), sym("addmenu_button")); });
      add(ak::ScrollView::klass(), sym("outline_scroll_view"), [this] {
        // The result of add is kept because the scroll view needs it as its document view. That
        // send stands after the inner block, where the current element is the scroll view again.
        pf::Value outline = add(::OutlineView::klass(), sym("outline_view"), [this] {
          pf::Value column = send("add_column", {sym("table_column")});
          // The column has to exist before it can be named as the one that shows the indentation
          // and the disclosure triangles.
          send("outlineTableColumn=", {column});
        });
        send("documentView=", {outline});
      });
    });
  });
}

void SidebarLayout::root_style() {
  send("translatesAutoresizingMaskIntoConstraints=", {true});
  send("autoresizingMask=",
       {static_cast<int64_t>(ak::kViewWidthSizable | ak::kViewHeightSizable)});
  send("wantsLayer=", {true});
  // Orientation 0 is horizontal and 1 vertical. The root holds to its content's width at the
  // required priority (1000) but to its height only at a low one (250), so it stretches vertically
  // far more readily.
  send("setContentHuggingPriority:forOrientation:", {1000.0, int64_t{0}});
  send("setContentHuggingPriority:forOrientation:", {250.0, int64_t{1}});
}

void SidebarLayout::effect_view_style() {
  constraints([this] {
    top().equals(sym("superview"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
    bottom().equals(sym("superview"));
  });
}

void SidebarLayout::bottom_bar_style() {
  send("title=", {"sidebar button bar"});
  send("titlePosition=", {static_cast<int64_t>(ak::TitlePosition::NoTitle)});
  send("boxType=", {static_cast<int64_t>(ak::BoxType::Custom)});
  send("borderType=", {static_cast<int64_t>(ak::BorderType::NoBorder)});
  constraints([this] {
    bottom().equals(sym("superview"));
    width().equals(sym("superview"));
    // The fixed height also decides the outline's share: in a sidebar 500 points high, the scroll
    // view ending at the bar's top gets 470.
    height(30);
  });
}

void SidebarLayout::addmenu_button_style() {
  send("bezelStyle=", {static_cast<int64_t>(ak::BezelStyle::ShadowlessSquare)});
  send("pullsDown=", {false});
  send("bordered=", {false});
  send("preferredEdge=", {static_cast<int64_t>(ak::RectEdge::MaxX)});
  pf::Value cell = send("cell");
  // The arrow position is a setting of the button's cell, not of the button, so the cell is
  // fetched first. The result is used as an object at once, so the button must have a cell.
  cell.as_object()->send("setArrowPosition:", {static_cast<int64_t>(ak::PopUpArrowPosition::NoArrow)});
  constraints([this] {
    left().equals(sym("bottom_bar"), sym("left")).plus(5);
    bottom().equals(sym("bottom_bar"), sym("bottom")).minus(5);
  });
}

void SidebarLayout::outline_scroll_view_style() {
  send("hasVerticalScroller=", {true});
  send("hasHorizontalScroller=", {false});
  send("autohidesScrollers=", {true});
  send("wantsLayer=", {true});
  send("drawsBackground=", {false});
  constraints([this] {
    top().equals(sym("superview"));
    left().equals(sym("superview"));
    right().equals(sym("superview"));
    // Ending at the bar's top rather than at the superview's bottom keeps the last rows from lying
    // under the bar.
    bottom().equals(sym("bottom_bar"), sym("top"));
  });
}

void SidebarLayout::outline_view_style() {
  const auto style = Categories::is_appkit("11.0") ? ak::TableViewSelectionHighlightStyle::Regular
                                                   : ak::TableViewSelectionHighlightStyle::SourceList;
  send("selectionHighlightStyle=", {static_cast<int64_t>(style)});
  send("wantsLayer=", {true});
  // An empty value stands for nil, which removes the column header from the table.
  send("headerView=", {pf::Value()});
  send("floatsGroupRows=", {false});
  send("indentationPerLevel=", {16.0});
  send("indentationMarkerFollowsCell=", {true});
  send("allowsEmptySelection=", {true});
}
