// The operation tables of outlines, rows and cells, images, menus, pop-up buttons, boxes and the
// text-field and scroll-view settings that layouts set by name.
#include <stdexcept>

#include "platform/appkit/Bindings.h"
#include "platform/appkit/Box.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/OutlineView.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Registration.h"
#include "platform/appkit/TableCellView.h"

namespace platform::appkit {

namespace {

using pf::Args;
using pf::Value;
namespace b = bind;
using b::define_new;
using b::object_value;

// An integer code checked against its range.
int64_t code(const Value& v, int64_t low, int64_t high, const char* op) {
  // Both bounds are inclusive, and the check runs before the caller casts the code to an enum, so
  // a value outside the range throws and the setter behind it is not reached. With the range 0 to
  // 5, 5 is returned and 6 throws. The low bound is a parameter because some of the enums start at
  // -1.
  const int64_t c = b::integer(v, op);
  if (c < low || c > high) throw std::invalid_argument(std::string(op) + ": unknown value");
  return c;
}

// A pop-up button's cell: the settings the platform keeps on the cell, reached through the
// button.
class PopUpButtonCell : public PlatformObject {
 public:
  // The cell has no settings of its own. It keeps only a weak reference to its button, so holding
  // a cell does not keep the button alive.
  explicit PopUpButtonCell(const std::shared_ptr<PopUpButton>& button) : button_(button) {}
  static pf::ClassInfo& klass() {
    // The function-local static defines the class on the first call, and later calls answer the
    // same ClassInfo. Entries added through klass() are therefore the ones object_class() leads
    // to.
    static pf::ClassInfo& c = pf::ClassRegistry::define("NSPopUpButtonCell", &PlatformObject::klass());
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
  PopUpButton& button() const {
    // Each access locks the weak reference anew, so a cell that outlives its button throws here
    // instead of reaching a destroyed object. The accessors registered for the cell class all go
    // through this method.
    auto b = button_.lock();
    if (!b) throw std::runtime_error("NSPopUpButtonCell: the button is gone");
    return *b;
  }

 private:
  std::weak_ptr<PopUpButton> button_;
};

// Adds entries to the class of View itself, not to one of the control classes. Flag setters here
// and in the functions below read the value with truthy(), so they do not insist on a boolean.
void register_view_flags() {
  auto& v = View::klass();
  b::property<View>(
      v, "wantsLayer", [](View& x) { return x.wants_layer(); },
      [](View& x, const Value& a) { x.set_wants_layer(a.truthy()); });
  b::property<View>(
      v, "appearance",
      [](View& x) { return x.appearance() ? Value(*x.appearance()) : Value(); },
      [](View& x, const Value& a) {
        // Nil clears the appearance to an empty optional, which the getter turns back into nil.
        // The optional type is spelled out because nullopt and a plain string have no common type
        // for the conditional expression.
        x.set_appearance(a.is_nil() ? std::nullopt
                                    : std::optional<std::string>(b::text(a, "setAppearance:")));
      });
}

void register_text_field_settings() {
  auto& t = TextField::klass();
  b::property<TextField>(
      t, "lineBreakMode", [](TextField& f) { return static_cast<int64_t>(f.line_break_mode()); },
      [](TextField& f, const Value& x) {
        // The codes 0 to 5 are accepted. The range check comes first because a static_cast to an
        // enum checks nothing, so 6 would otherwise be stored as a mode.
        f.set_line_break_mode(static_cast<LineBreakMode>(code(x, 0, 5, "setLineBreakMode:")));
      });
  b::property<TextField>(
      t, "bezeled", [](TextField& f) { return f.is_bezeled(); },
      [](TextField& f, const Value& x) { f.set_bezeled(x.truthy()); });
  // A second reader beside the property, answered by the same getter, so the two names cannot
  // disagree. The other entries here whose names begin with "is" and that sit next to a property
  // work the same way.
  b::method<TextField>(t, "isBezeled", 0,
                       [](TextField& f, const Args&) { return Value(f.is_bezeled()); });
  b::property<TextField>(
      t, "drawsBackground", [](TextField& f) { return f.draws_background(); },
      [](TextField& f, const Value& x) { f.set_draws_background(x.truthy()); });

  // The scroll view has a drawsBackground entry of its own, bound to its own class and setter.
  // Changing the text field's entry above does not change this one.
  auto& s = ScrollView::klass();
  b::property<ScrollView>(
      s, "drawsBackground", [](ScrollView& x) { return x.draws_background(); },
      [](ScrollView& x, const Value& v) { x.set_draws_background(v.truthy()); });
}

void register_images() {
  auto& i = Image::klass();
  b::method<Image>(i, "size", 0, [](Image& x, const Args&) { return to_value(x.size()); });
  // The size crosses as one structured value, read by b::size and written by to_value. Value() is
  // nil, which is what the setter-like methods in these tables answer.
  b::method<Image>(i, "setSize:", 1, [](Image& x, const Args& a) {
    x.set_size(b::size(a[0], "setSize:"));
    return Value();
  });
  b::property<Image>(
      i, "template", [](Image& x) { return x.is_template(); },
      [](Image& x, const Value& v) { x.set_template(v.truthy()); });
  b::method<Image>(i, "isTemplate", 0, [](Image& x, const Args&) { return Value(x.is_template()); });

  auto& v = ImageView::klass();
  define_new<ImageView>(v);
  // The setter converts with b::object<Image>, which is given the operation's name for its errors,
  // and passes the resulting pointer on without a null check. Whether an empty image is acceptable
  // is left to set_image.
  b::property<ImageView>(
      v, "image", [](ImageView& x) { return object_value(x.image()); },
      [](ImageView& x, const Value& a) { x.set_image(b::object<Image>(a, "setImage:")); });
}

void register_menus() {
  auto& m = Menu::klass();
  // New menus come from Menu::make, so they are owned by a shared pointer from the start. The
  // supermenu and menu entries rely on that when they call shared_from_this(). The cast to
  // pf::Object shares the same ownership count.
  m.define_singleton_method("new", [](pf::ClassInfo&, const Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    return Value(std::static_pointer_cast<pf::Object>(Menu::make()));
  });
  // Nil is stored as an empty title, so a title set to nil reads back as an empty string, not as
  // nil.
  b::property<Menu>(
      m, "title", [](Menu& x) { return x.title(); },
      [](Menu& x, const Value& v) { x.set_title(v.is_nil() ? "" : b::text(v, "setTitle:")); });
  b::method<Menu>(m, "numberOfItems", 0,
                  [](Menu& x, const Args&) { return Value(x.number_of_items()); });
  // The array is built afresh on each call. Adding to or removing from the result leaves the menu
  // as it was, but its elements are the menu's own items, so changes to an item do show in the
  // menu.
  b::method<Menu>(m, "itemArray", 0, [](Menu& x, const Args&) {
    pf::Array items;
    for (const auto& i : x.item_array())
      items.push_back(Value(std::static_pointer_cast<pf::Object>(i)));
    return Value(std::move(items));
  });
  b::method<Menu>(m, "addItem:", 1, [](Menu& x, const Args& a) {
    auto item = b::object<MenuItem>(a[0], "addItem:");
    // A nil item is an error here, because it would leave the menu holding an entry with no item
    // behind it. The exception comes before add_item, so the menu is unchanged.
    if (!item) throw std::invalid_argument("addItem: the item is nil");
    x.add_item(item);
    return Value();
  });
  b::method<Menu>(m, "removeItem:", 1, [](Menu& x, const Args& a) {
    // Unlike addItem:, a nil item is accepted and nothing happens, since there is nothing to
    // remove.
    if (auto item = b::object<MenuItem>(a[0], "removeItem:")) x.remove_item(item);
    return Value();
  });
  b::method<Menu>(m, "removeAllItems", 0, [](Menu& x, const Args&) {
    x.remove_all_items();
    return Value();
  });
  b::method<Menu>(m, "addItemWithTitle:action:keyEquivalent:", 3, [](Menu& x, const Args& a) {
    // One name serves all three conversions, so an error names the whole operation whichever
    // argument failed. The title goes straight to b::text, while a nil action or key equivalent
    // becomes an empty string: ("Copy", nil, nil) calls add_item_with_title with "Copy", "" and
    // "".
    const char* op = "addItemWithTitle:action:keyEquivalent:";
    auto item = x.add_item_with_title(b::text(a[0], op), a[1].is_nil() ? "" : b::text(a[1], op),
                                      a[2].is_nil() ? "" : b::text(a[2], op));
    // Answers the new item, where addItem: answers nil, so the caller can go on to set its tag,
    // state or submenu.
    return Value(std::static_pointer_cast<pf::Object>(item));
  });
  b::method<Menu>(m, "supermenu", 0, [](Menu& x, const Args&) {
    // The menu gives its parent as a raw pointer. shared_from_this() turns it into an owning one
    // before it is put in a Value, and a menu without a parent answers nil.
    Menu* s = x.supermenu();
    return s ? Value(s->shared_from_this()) : Value();
  });
  b::property<Menu>(
      m, "showsStateColumn", [](Menu& x) { return x.shows_state_column(); },
      [](Menu& x, const Value& v) { x.set_shows_state_column(v.truthy()); });

  auto& i = MenuItem::klass();
  // An item made this way starts with an empty title, and its other settings are filled in through
  // the properties below.
  i.define_singleton_method("new", [](pf::ClassInfo&, const Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    return Value(std::static_pointer_cast<pf::Object>(MenuItem::make("")));
  });
  // Separators have a factory of their own. isSeparatorItem below only reads, so in this table an
  // ordinary item has no setter that turns it into a separator.
  i.define_singleton_method("separatorItem", [](pf::ClassInfo&, const Args&, const pf::Block&) {
    return Value(std::static_pointer_cast<pf::Object>(MenuItem::separator_item()));
  });
  b::property<MenuItem>(
      i, "title", [](MenuItem& x) { return x.title(); },
      [](MenuItem& x, const Value& v) { x.set_title(v.is_nil() ? "" : b::text(v, "setTitle:")); });
  // No action is held as an empty string but shown as nil in both directions: setting nil stores
  // "", and the getter answers nil for "". The title, key equivalent and tool tip differ, as their
  // getters hand out the string even when it is empty.
  b::property<MenuItem>(
      i, "action", [](MenuItem& x) { return x.action().empty() ? Value() : Value(x.action()); },
      [](MenuItem& x, const Value& v) { x.set_action(v.is_nil() ? "" : b::text(v, "setAction:")); });
  b::property<MenuItem>(
      i, "keyEquivalent", [](MenuItem& x) { return x.key_equivalent(); },
      [](MenuItem& x, const Value& v) {
        x.set_key_equivalent(v.is_nil() ? "" : b::text(v, "setKeyEquivalent:"));
      });
  b::property<MenuItem>(
      i, "keyEquivalentModifierMask",
      [](MenuItem& x) { return static_cast<int64_t>(x.key_equivalent_modifier_mask()); },
      [](MenuItem& x, const Value& v) {
        // The mask is a set of bits that may be combined, so it is not checked against a range as
        // the enum codes are. The getter widens the unsigned mask to int64_t, which keeps it
        // non-negative.
        x.set_key_equivalent_modifier_mask(
            static_cast<unsigned>(b::integer(v, "setKeyEquivalentModifierMask:")));
      });
  // The value passes through unconverted in both directions, so an item can carry a value of any
  // kind, including nil.
  b::property<MenuItem>(
      i, "representedObject", [](MenuItem& x) { return x.represented_object(); },
      [](MenuItem& x, const Value& v) { x.set_represented_object(v); });
  b::property<MenuItem>(
      i, "toolTip", [](MenuItem& x) { return x.tool_tip(); },
      [](MenuItem& x, const Value& v) {
        x.set_tool_tip(v.is_nil() ? "" : b::text(v, "setToolTip:"));
      });
  b::property<MenuItem>(
      i, "image", [](MenuItem& x) { return object_value(x.image()); },
      [](MenuItem& x, const Value& v) { x.set_image(b::object<Image>(v, "setImage:")); });
  b::property<MenuItem>(
      i, "submenu", [](MenuItem& x) { return object_value(x.submenu()); },
      [](MenuItem& x, const Value& v) { x.set_submenu(b::object<Menu>(v, "setSubmenu:")); });
  b::method<MenuItem>(i, "hasSubmenu", 0,
                      [](MenuItem& x, const Args&) { return Value(x.has_submenu()); });
  b::property<MenuItem>(
      i, "tag", [](MenuItem& x) { return x.tag(); },
      [](MenuItem& x, const Value& v) { x.set_tag(b::integer(v, "setTag:")); });
  // The state is an int in the item and an int64_t in a Value, hence the casts both ways.
  // Responder.h names 0 kOffState and 1 kOnState.
  b::property<MenuItem>(
      i, "state", [](MenuItem& x) { return static_cast<int64_t>(x.state()); },
      [](MenuItem& x, const Value& v) { x.set_state(static_cast<int>(b::integer(v, "setState:"))); });
  b::property<MenuItem>(
      i, "enabled", [](MenuItem& x) { return x.is_enabled(); },
      [](MenuItem& x, const Value& v) { x.set_enabled(v.truthy()); });
  b::method<MenuItem>(i, "isEnabled", 0,
                      [](MenuItem& x, const Args&) { return Value(x.is_enabled()); });
  b::property<MenuItem>(
      i, "hidden", [](MenuItem& x) { return x.is_hidden(); },
      [](MenuItem& x, const Value& v) { x.set_hidden(v.truthy()); });
  b::method<MenuItem>(i, "isSeparatorItem", 0,
                      [](MenuItem& x, const Args&) { return Value(x.is_separator_item()); });
  b::method<MenuItem>(i, "menu", 0, [](MenuItem& x, const Args&) {
    // The item, too, knows its menu only as a raw pointer, so the same step to an owning pointer
    // is needed, and an item in no menu answers nil.
    Menu* m = x.menu();
    return m ? Value(m->shared_from_this()) : Value();
  });
}

// Registers the button first and then its cell class. The cell entries write to the button, so
// there is one copy of each setting whichever object it was set through.
void register_pop_up_buttons() {
  auto& p = PopUpButton::klass();
  define_new<PopUpButton>(p);
  b::property<PopUpButton>(
      p, "menu", [](PopUpButton& x) { return object_value(x.menu()); },
      [](PopUpButton& x, const Value& v) { x.set_menu(b::object<Menu>(v, "setMenu:")); });
  b::property<PopUpButton>(
      p, "pullsDown", [](PopUpButton& x) { return x.pulls_down(); },
      [](PopUpButton& x, const Value& v) { x.set_pulls_down(v.truthy()); });
  b::property<PopUpButton>(
      p, "bordered", [](PopUpButton& x) { return x.is_bordered(); },
      [](PopUpButton& x, const Value& v) { x.set_bordered(v.truthy()); });
  b::method<PopUpButton>(p, "isBordered", 0,
                         [](PopUpButton& x, const Args&) { return Value(x.is_bordered()); });
  b::property<PopUpButton>(
      p, "bezelStyle", [](PopUpButton& x) { return static_cast<int64_t>(x.bezel_style()); },
      [](PopUpButton& x, const Value& v) {
        const int64_t c = b::integer(v, "setBezelStyle:");
        // Bezel styles start at 1, so 0 is refused along with anything above 15, and the button
        // keeps its former style when this throws.
        if (c < 1 || c > 15) throw std::invalid_argument("setBezelStyle: unknown value");
        x.set_bezel_style(static_cast<BezelStyle>(c));
      });
  b::property<PopUpButton>(
      p, "preferredEdge", [](PopUpButton& x) { return static_cast<int64_t>(x.preferred_edge()); },
      [](PopUpButton& x, const Value& v) {
        x.set_preferred_edge(static_cast<RectEdge>(code(v, 0, 3, "setPreferredEdge:")));
      });
  b::method<PopUpButton>(p, "cell", 0, [](PopUpButton& x, const Args&) {
    // shared_from_this() answers a pointer to a base class, and the cast restores the button type
    // the cell's constructor takes. Each call makes a new cell, so two results are different
    // objects, yet a setting made through one is seen through the other because both refer to the
    // same button.
    auto self = std::static_pointer_cast<PopUpButton>(x.shared_from_this());
    return Value(std::static_pointer_cast<pf::Object>(std::make_shared<PopUpButtonCell>(self)));
  });

  auto& c = PopUpButtonCell::klass();
  b::property<PopUpButtonCell>(
      c, "arrowPosition",
      [](PopUpButtonCell& x) { return static_cast<int64_t>(x.button().arrow_position()); },
      [](PopUpButtonCell& x, const Value& v) {
        // The code, 0 to 2, is stored on the button. If the button has been destroyed, button()
        // throws a runtime_error instead.
        x.button().set_arrow_position(
            static_cast<PopUpArrowPosition>(code(v, 0, 2, "setArrowPosition:")));
      });
  b::property<PopUpButtonCell>(
      c, "usesItemFromMenu", [](PopUpButtonCell& x) { return x.button().uses_item_from_menu(); },
      [](PopUpButtonCell& x, const Value& v) { x.button().set_uses_item_from_menu(v.truthy()); });
  // The cell's menuItem is the button's face item. The setter changes only that item, while the
  // menu itself is set through the button's menu property.
  b::property<PopUpButtonCell>(
      c, "menuItem", [](PopUpButtonCell& x) { return object_value(x.button().face_item()); },
      [](PopUpButtonCell& x, const Value& v) {
        x.button().set_face_item(b::object<MenuItem>(v, "setMenuItem:"));
      });
}

// The three enum settings of a box each have their own range: 0 to 6 for the title position, 0 to
// 4 for the box type and 0 to 3 for the border type. A value added to one of these enums needs its
// upper bound raised here, or the setter refuses it.
void register_boxes() {
  auto& x = Box::klass();
  define_new<Box>(x);
  b::property<Box>(
      x, "title", [](Box& o) { return o.title(); },
      [](Box& o, const Value& v) { o.set_title(v.is_nil() ? "" : b::text(v, "setTitle:")); });
  b::property<Box>(
      x, "titlePosition", [](Box& o) { return static_cast<int64_t>(o.title_position()); },
      [](Box& o, const Value& v) {
        o.set_title_position(static_cast<TitlePosition>(code(v, 0, 6, "setTitlePosition:")));
      });
  b::property<Box>(
      x, "boxType", [](Box& o) { return static_cast<int64_t>(o.box_type()); },
      [](Box& o, const Value& v) { o.set_box_type(static_cast<BoxType>(code(v, 0, 4, "setBoxType:"))); });
  b::property<Box>(
      x, "borderType", [](Box& o) { return static_cast<int64_t>(o.border_type()); },
      [](Box& o, const Value& v) {
        o.set_border_type(static_cast<BorderType>(code(v, 0, 3, "setBorderType:")));
      });
}

void register_rows_and_outlines() {
  auto& cell = TableCellView::klass();
  define_new<TableCellView>(cell);
  b::property<TableCellView>(
      cell, "textField", [](TableCellView& x) { return object_value(x.text_field()); },
      [](TableCellView& x, const Value& v) {
        // The cell's text field and image view are typed references: each setter converts to
        // exactly the class its slot holds. objectValue below is untyped and passed on as it is.
        x.set_text_field(b::object<TextField>(v, "setTextField:"));
      });
  b::property<TableCellView>(
      cell, "imageView", [](TableCellView& x) { return object_value(x.image_view()); },
      [](TableCellView& x, const Value& v) {
        x.set_image_view(b::object<ImageView>(v, "setImageView:"));
      });
  b::property<TableCellView>(
      cell, "objectValue", [](TableCellView& x) { return x.object_value(); },
      [](TableCellView& x, const Value& v) { x.set_object_value(v); });

  auto& row = TableRowView::klass();
  define_new<TableRowView>(row);
  b::property<TableRowView>(
      row, "draggingDestinationFeedbackStyle",
      [](TableRowView& x) { return static_cast<int64_t>(x.dragging_destination_feedback_style()); },
      [](TableRowView& x, const Value& v) {
        // This range starts at -1, so -1 is a valid style here, while -2 and 3 throw.
        x.set_dragging_destination_feedback_style(static_cast<DraggingDestinationFeedbackStyle>(
            code(v, -1, 2, "setDraggingDestinationFeedbackStyle:")));
      });
  b::method<TableRowView>(row, "isSelected", 0,
                          [](TableRowView& x, const Args&) { return Value(x.is_selected()); });

  auto& o = OutlineView::klass();
  define_new<OutlineView>(o);
  b::property<OutlineView>(
      o, "outlineTableColumn",
      [](OutlineView& x) { return object_value(x.outline_table_column()); },
      [](OutlineView& x, const Value& v) {
        x.set_outline_table_column(b::object<TableColumn>(v, "setOutlineTableColumn:"));
      });
  b::property<OutlineView>(
      o, "indentationPerLevel", [](OutlineView& x) { return x.indentation_per_level(); },
      [](OutlineView& x, const Value& v) {
        x.set_indentation_per_level(b::number(v, "setIndentationPerLevel:"));
      });
  b::property<OutlineView>(
      o, "indentationMarkerFollowsCell",
      [](OutlineView& x) { return x.indentation_marker_follows_cell(); },
      [](OutlineView& x, const Value& v) { x.set_indentation_marker_follows_cell(v.truthy()); });
  b::property<OutlineView>(
      o, "floatsGroupRows", [](OutlineView& x) { return x.floats_group_rows(); },
      [](OutlineView& x, const Value& v) { x.set_floats_group_rows(v.truthy()); });
  b::property<OutlineView>(
      o, "allowsEmptySelection", [](OutlineView& x) { return x.allows_empty_selection(); },
      [](OutlineView& x, const Value& v) { x.set_allows_empty_selection(v.truthy()); });
  b::property<OutlineView>(
      o, "selectionHighlightStyle",
      [](OutlineView& x) { return static_cast<int64_t>(x.selection_highlight_style()); },
      [](OutlineView& x, const Value& v) {
        // Valid codes are -1, 0 and 1. The getter casts back to int64_t, so -1 reads back as -1.
        x.set_selection_highlight_style(static_cast<TableViewSelectionHighlightStyle>(
            code(v, -1, 1, "setSelectionHighlightStyle:")));
      });
  b::property<OutlineView>(
      o, "rowSizeStyle", [](OutlineView& x) { return static_cast<int64_t>(x.row_size_style()); },
      [](OutlineView& x, const Value& v) {
        x.set_row_size_style(static_cast<TableViewRowSizeStyle>(code(v, -1, 3, "setRowSizeStyle:")));
      });
  // Only "no header view" exists here.
  b::method<OutlineView>(o, "headerView", 0, [](OutlineView&, const Args&) { return Value(); });
  // Setting nil succeeds and changes nothing, so a layout that switches the header off can run. A
  // real header view throws instead of being silently dropped.
  b::method<OutlineView>(o, "setHeaderView:", 1, [](OutlineView&, const Args& a) {
    if (!a[0].is_nil()) throw std::invalid_argument("setHeaderView: only nil (no header) is offered");
    return Value();
  });
  b::method<OutlineView>(o, "sizeLastColumnToFit", 0, [](OutlineView& x, const Args&) {
    x.size_last_column_to_fit();
    return Value();
  });
  b::method<OutlineView>(o, "numberOfRows", 0,
                         [](OutlineView& x, const Args&) { return Value(x.number_of_rows()); });
  b::method<OutlineView>(o, "reloadData", 0, [](OutlineView& x, const Args&) {
    x.reload_data();
    return Value();
  });
  b::method<OutlineView>(o, "selectedRow", 0,
                         [](OutlineView& x, const Args&) { return Value(x.selected_row()); });
  b::method<OutlineView>(o, "clickedRow", 0,
                         [](OutlineView& x, const Args&) { return Value(x.clicked_row()); });
  b::property<OutlineView>(
      o, "menu", [](OutlineView& x) { return object_value(x.menu()); },
      [](OutlineView& x, const Value& v) { x.set_menu(b::object<Menu>(v, "setMenu:")); });
}

}  // namespace

// Each helper fetches its classes through klass() and adds entries to them, and passes nothing on
// to the next helper. A new entry belongs in the helper that already handles its class.
void register_outlines_menus_and_images() {
  register_view_flags();
  register_text_field_settings();
  register_images();
  register_menus();
  register_pop_up_buttons();
  register_boxes();
  register_rows_and_outlines();
}

}  // namespace platform::appkit
