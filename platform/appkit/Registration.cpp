// The view layer's registration: the operation tables through which views, windows, tables,
// columns and constraints answer by name. Only what is listed here can be reached by name.
#include <mutex>

#include <QWidget>

#include "platform/appkit/Animation.h"
#include "platform/appkit/ApplicationActions.h"
#include "platform/appkit/Bindings.h"
#include "platform/appkit/ClipboardState.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Fonts.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/NextResponder.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Registration.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/Stepper.h"
#include "platform/appkit/TabView.h"
#include "platform/appkit/TableView.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowList.h"
#include "platform/foundation/TestHooks.h"

// Fills the class objects of the view layer with entries that map an operation name to a lambda. A
// lambda takes its receiver and a list of Values, converts the arguments with the bind helpers,
// calls the C++ method and wraps the result as a Value again, with nil where there is nothing to
// return. The register functions group these entries by kind of class, and the exported function
// at the end runs them once per process, after the foundation's own registration. It also adds the
// callbacks that put process-wide state back between test fixtures. The operation name is repeated
// in the conversions so that an error can say which call was wrong.
extern "C" void radodora_register_platform_foundation();

namespace platform::appkit {

namespace {

using pf::Args;
using pf::Value;
namespace b = bind;
using b::define_new;
using b::object_value;

// Builds a new array in the order of the vector, so a script that changes the returned array does
// not change the view's or table's own list. An empty vector gives an empty array, not nil. T has
// to derive from pf::Object for the cast to compile.
template <class T>
Value array_of(const std::vector<std::shared_ptr<T>>& items) {
  pf::Array a;
  for (const auto& i : items)
    a.push_back(Value(std::static_pointer_cast<pf::Object>(i)));
  return Value(std::move(a));
}

// A colour argument: a colour object, or nil for none.
std::optional<pf::Color> color_arg(const Value& v, std::string_view op) {
  // Nil returns here, ahead of the type test, so taking a colour away does not count as a wrong
  // argument. Something that is neither nil nor a colour object ends in the exception.
  if (v.is_nil()) return std::nullopt;
  if (auto c = v.object_as<pf::ColorObject>()) return c->color();
  throw std::invalid_argument(std::string(op) + ": expected a colour, got " + v.inspect());
}

// The way back from color_arg: no colour becomes nil, so a value read from one view can be handed
// to another view's setter as it is.
Value color_value(const std::optional<pf::Color>& c) {
  return c ? Value(std::make_shared<pf::ColorObject>(*c)) : Value();
}

// Turns the integer code of an orientation into the enum for the four priority operations of View.
// The range is tested before the cast, because the cast itself would let through a number that has
// no enumerator: 0 and 1 pass, 2 and -1 throw.
LayoutConstraintOrientation orientation(const Value& v, std::string_view op) {
  int64_t o = b::integer(v, op);
  if (o != 0 && o != 1) throw std::invalid_argument(std::string(op) + ": unknown orientation");
  return static_cast<LayoutConstraintOrientation>(o);
}

// The entry sits on PlatformObject's class but takes its receiver as pf::Object, so the lambda may
// use nothing beyond that base.
void register_object() {
  auto& c = PlatformObject::klass();
  b::method<pf::Object>(c, "description", 0,
                        [](pf::Object& o, const Args&) { return Value(o.description()); });
}

// Geometry, tree, appearance and layout of views. Operations with arguments are plain methods
// whose number stands for the expected argument count; a value that is both read and written is a
// property with a getter and a setter lambda. Flags are read with truthy(), which takes no
// operation name, while numbers, texts and rectangles go through converters that do.
void register_view() {
  auto& c = View::klass();
  define_new<View>(c);
  b::method<View>(c, "frame", 0, [](View& v, const Args&) { return to_value(v.frame()); });
  b::method<View>(c, "setFrame:", 1, [](View& v, const Args& a) {
    v.set_frame(b::rect(a[0], "setFrame:"));
    return Value();
  });
  b::method<View>(c, "setFrameOrigin:", 1, [](View& v, const Args& a) {
    v.set_frame_origin(b::point(a[0], "setFrameOrigin:"));
    return Value();
  });
  b::method<View>(c, "setFrameSize:", 1, [](View& v, const Args& a) {
    v.set_frame_size(b::size(a[0], "setFrameSize:"));
    return Value();
  });
  b::method<View>(c, "bounds", 0, [](View& v, const Args&) { return to_value(v.bounds()); });
  b::method<View>(c, "isFlipped", 0, [](View& v, const Args&) { return Value(v.is_flipped()); });
  b::method<View>(c, "setFlipped:", 1, [](View& v, const Args& a) {
    v.set_flipped(a[0].truthy());
    return Value();
  });
  // The target view may be nil, in which case a null pointer is passed on to
  // convert_point_to_view. The local shared pointer keeps the other view alive until the
  // conversion is done.
  b::method<View>(c, "convertPoint:toView:", 2, [](View& v, const Args& a) {
    auto other = b::object<View>(a[1], "convertPoint:toView:");
    return to_value(v.convert_point_to_view(b::point(a[0], "convertPoint:toView:"), other.get()));
  });
  b::method<View>(c, "superview", 0,
                  [](View& v, const Args&) { return object_value(v.superview_ref()); });
  b::method<View>(c, "subviews", 0, [](View& v, const Args&) { return array_of(v.subviews()); });
  // window() gives a plain pointer, and shared_from_this turns it into a reference that shares
  // ownership with the existing holders. That works only for a window already owned by a
  // shared_ptr; otherwise the standard library throws bad_weak_ptr. A view in no window answers
  // nil.
  b::method<View>(c, "window", 0, [](View& v, const Args&) {
    Window* w = v.window();
    return w ? object_value(w->shared_from_this()) : Value();
  });
  b::method<View>(c, "addSubview:", 1, [](View& v, const Args& a) {
    v.add_subview(b::object<View>(a[0], "addSubview:"));
    return Value();
  });
  // The sign of the second argument picks the side: -1 puts the view below the sibling, while 0
  // and 1 both put it above. The arguments are converted before add_subview is entered, so a
  // conversion that throws leaves the view tree untouched.
  b::method<View>(c, "addSubview:positioned:relativeTo:", 3, [](View& v, const Args& a) {
    const char* op = "addSubview:positioned:relativeTo:";
    int64_t place = b::integer(a[1], op);
    auto sibling = b::object<View>(a[2], op);
    v.add_subview(b::object<View>(a[0], op),
                  place < 0 ? WindowOrderingMode::Below : WindowOrderingMode::Above, sibling.get());
    return Value();
  });
  b::method<View>(c, "removeFromSuperview", 0, [](View& v, const Args&) {
    v.remove_from_superview();
    return Value();
  });
  // A nil argument gives a null pointer, and the && stops there: the answer is false and the
  // pointer is not dereferenced.
  b::method<View>(c, "isDescendantOf:", 1, [](View& v, const Args& a) {
    auto other = b::object<View>(a[0], "isDescendantOf:");
    return Value(other && v.is_descendant_of(*other));
  });
  b::property<View>(
      c, "hidden", [](View& v) { return v.is_hidden(); },
      [](View& v, const Value& x) { v.set_hidden(x.truthy()); });
  // A second name for reading the state behind the "hidden" property, matching the is-form of the
  // platform's getters. The same pairing is used for the editable, bordered, selectable, enabled
  // and active flags that have an is-form below.
  b::method<View>(c, "isHidden", 0, [](View& v, const Args&) { return Value(v.is_hidden()); });
  b::property<View>(
      c, "alphaValue", [](View& v) { return v.alpha_value(); },
      [](View& v, const Value& x) { v.set_alpha_value(b::number(x, "setAlphaValue:")); });
  // Nil is picked out before b::text sees it, so it is accepted as a value here and not treated as
  // a wrong type. The other text setters that test is_nil() first follow the same rule.
  b::property<View>(
      c, "toolTip", [](View& v) { return v.tool_tip(); },
      [](View& v, const Value& x) { v.set_tool_tip(x.is_nil() ? "" : b::text(x, "setToolTip:")); });
  b::property<View>(
      c, "identifier", [](View& v) { return v.identifier(); },
      [](View& v, const Value& x) {
        v.set_identifier(x.is_nil() ? "" : b::text(x, "setIdentifier:"));
      });
  b::property<View>(
      c, "backgroundColor", [](View& v) { return color_value(v.background_color()); },
      [](View& v, const Value& x) { v.set_background_color(color_arg(x, "setBackgroundColor:")); });
  b::property<View>(
      c, "translatesAutoresizingMaskIntoConstraints",
      [](View& v) { return v.translates_autoresizing_mask_into_constraints(); },
      [](View& v, const Value& x) {
        v.set_translates_autoresizing_mask_into_constraints(x.truthy());
      });
  // The mask is a set of bits: it goes out widened to a signed 64-bit integer and comes in cut
  // down to unsigned. With a 32-bit unsigned, -1 reaches the view as 4294967295, that is with all
  // bits set, and bits above the 32nd are dropped.
  b::property<View>(
      c, "autoresizingMask", [](View& v) { return static_cast<int64_t>(v.autoresizing_mask()); },
      [](View& v, const Value& x) {
        v.set_autoresizing_mask(static_cast<unsigned>(b::integer(x, "setAutoresizingMask:")));
      });
  b::method<View>(c, "intrinsicContentSize", 0,
                  [](View& v, const Args&) { return to_value(v.intrinsic_content_size()); });
  b::method<View>(c, "invalidateIntrinsicContentSize", 0, [](View& v, const Args&) {
    v.invalidate_intrinsic_content_size();
    return Value();
  });
  b::method<View>(c, "fittingSize", 0,
                  [](View& v, const Args&) { return to_value(v.fitting_size()); });
  b::method<View>(c, "contentHuggingPriorityForOrientation:", 1, [](View& v, const Args& a) {
    return Value(
        v.content_hugging_priority(orientation(a[0], "contentHuggingPriorityForOrientation:")));
  });
  // Both conversions finish before the setter is entered, so an unknown orientation throws and
  // leaves the priority as it was. The priority comes first in the argument list, the orientation
  // second, as in the operation's name.
  b::method<View>(c, "setContentHuggingPriority:forOrientation:", 2, [](View& v, const Args& a) {
    const char* op = "setContentHuggingPriority:forOrientation:";
    v.set_content_hugging_priority(b::number(a[0], op), orientation(a[1], op));
    return Value();
  });
  b::method<View>(c, "contentCompressionResistancePriorityForOrientation:", 1,
                  [](View& v, const Args& a) {
                    return Value(v.content_compression_resistance_priority(
                        orientation(a[0], "contentCompressionResistancePriorityForOrientation:")));
                  });
  b::method<View>(
      c, "setContentCompressionResistancePriority:forOrientation:", 2, [](View& v, const Args& a) {
        const char* op = "setContentCompressionResistancePriority:forOrientation:";
        v.set_content_compression_resistance_priority(b::number(a[0], op), orientation(a[1], op));
        return Value();
      });
  b::method<View>(c, "constraints", 0,
                  [](View& v, const Args&) { return array_of(v.constraints()); });
  // Nil is an error here, in contrast to addConstraints:, which passes over nil elements, and
  // removeConstraint:, which does nothing for nil.
  b::method<View>(c, "addConstraint:", 1, [](View& v, const Args& a) {
    auto constraint = b::object<LayoutConstraint>(a[0], "addConstraint:");
    if (!constraint) throw std::invalid_argument("addConstraint: the constraint is nil");
    v.add_constraint(constraint);
    return Value();
  });
  // The argument must be an array, but nil elements in it are skipped. Elements are added one by
  // one as they are converted: if the third of four throws, the first two are already on the view.
  b::method<View>(c, "addConstraints:", 1, [](View& v, const Args& a) {
    if (!a[0].is_array()) throw std::invalid_argument("addConstraints: expected an array");
    for (const Value& x : a[0].as_array()) {
      auto constraint = b::object<LayoutConstraint>(x, "addConstraints:");
      if (constraint) v.add_constraint(constraint);
    }
    return Value();
  });
  // Removing nil does nothing, so a caller can pass on a constraint it may never have made.
  b::method<View>(c, "removeConstraint:", 1, [](View& v, const Args& a) {
    if (auto constraint = b::object<LayoutConstraint>(a[0], "removeConstraint:"))
      v.remove_constraint(constraint);
    return Value();
  });
  b::property<View>(
      c, "needsLayout", [](View& v) { return v.needs_layout(); },
      [](View& v, const Value& x) { v.set_needs_layout(x.truthy()); });
  b::method<View>(c, "layoutSubtreeIfNeeded", 0, [](View& v, const Args&) {
    v.layout_subtree_if_needed();
    return Value();
  });
}

// The basic entries of text field, button and scroll view. Each block takes the class object,
// makes the class creatable with define_new and then adds its operations. TextField and Button get
// further entries in register_control_values, so look in both places before adding a name.
void register_controls() {
  auto& t = TextField::klass();
  define_new<TextField>(t);
  b::property<TextField>(
      t, "stringValue", [](TextField& f) { return f.string_value(); },
      [](TextField& f, const Value& x) {
        f.set_string_value(x.is_nil() ? "" : b::text(x, "setStringValue:"));
      });
  b::property<TextField>(
      t, "placeholderString", [](TextField& f) { return f.placeholder_string(); },
      [](TextField& f, const Value& x) {
        f.set_placeholder_string(x.is_nil() ? "" : b::text(x, "setPlaceholderString:"));
      });
  b::property<TextField>(
      t, "editable", [](TextField& f) { return f.is_editable(); },
      [](TextField& f, const Value& x) { f.set_editable(x.truthy()); });
  b::method<TextField>(t, "isEditable", 0,
                       [](TextField& f, const Args&) { return Value(f.is_editable()); });
  b::property<TextField>(
      t, "bordered", [](TextField& f) { return f.is_bordered(); },
      [](TextField& f, const Value& x) { f.set_bordered(x.truthy()); });
  b::method<TextField>(t, "isBordered", 0,
                       [](TextField& f, const Args&) { return Value(f.is_bordered()); });
  b::property<TextField>(
      t, "textColor", [](TextField& f) { return color_value(f.text_color()); },
      [](TextField& f, const Value& x) { f.set_text_color(color_arg(x, "setTextColor:")); });
  b::property<TextField>(
      t, "alignment", [](TextField& f) { return static_cast<int64_t>(f.alignment()); },
      [](TextField& f, const Value& x) {
        // The code is tested before the cast to the enum, so a number without an alignment does
        // not get into the field: 0 to 4 pass, 5 and -1 throw and leave the old alignment in
        // place.
        int64_t a = b::integer(x, "setAlignment:");
        if (a < 0 || a > 4) throw std::invalid_argument("setAlignment: unknown alignment");
        f.set_alignment(static_cast<TextAlignment>(a));
      });

  auto& bt = Button::klass();
  define_new<Button>(bt);
  b::property<Button>(
      bt, "title", [](Button& x) { return x.title(); },
      [](Button& x, const Value& v) { x.set_title(v.is_nil() ? "" : b::text(v, "setTitle:")); });
  b::method<Button>(bt, "setButtonType:", 1, [](Button& x, const Args& a) {
    // The same guard as for the alignment, with codes 0 to 4. It is done on the 64-bit integer,
    // before the cast can shorten it, so a very large number cannot wrap round into the valid
    // range.
    int64_t type = b::integer(a[0], "setButtonType:");
    if (type < 0 || type > 4) throw std::invalid_argument("setButtonType: unknown button type");
    x.set_button_type(static_cast<Button::Type>(type));
    return Value();
  });
  b::property<Button>(
      bt, "enabled", [](Button& x) { return x.is_enabled(); },
      [](Button& x, const Value& v) { x.set_enabled(v.truthy()); });
  b::method<Button>(bt, "isEnabled", 0,
                    [](Button& x, const Args&) { return Value(x.is_enabled()); });
  b::property<Button>(
      bt, "state", [](Button& x) { return static_cast<int64_t>(x.state()); },
      [](Button& x, const Value& v) { x.set_state(static_cast<int>(b::integer(v, "setState:"))); });
  // The one argument is the sender. It is part of the operation's name and so of its argument
  // count, but its value is not looked at, so nil will do.
  b::method<Button>(bt, "performClick:", 1, [](Button& x, const Args&) {
    x.perform_click();
    return Value();
  });

  auto& s = ScrollView::klass();
  define_new<ScrollView>(s);
  // The document view is handed over as a shared pointer in both directions. Nil is not refused
  // here: it reaches set_document_view as a null pointer.
  b::property<ScrollView>(
      s, "documentView", [](ScrollView& x) { return object_value(x.document_view()); },
      [](ScrollView& x, const Value& v) {
        x.set_document_view(b::object<View>(v, "setDocumentView:"));
      });
  b::property<ScrollView>(
      s, "hasVerticalScroller", [](ScrollView& x) { return x.has_vertical_scroller(); },
      [](ScrollView& x, const Value& v) { x.set_has_vertical_scroller(v.truthy()); });
  b::property<ScrollView>(
      s, "hasHorizontalScroller", [](ScrollView& x) { return x.has_horizontal_scroller(); },
      [](ScrollView& x, const Value& v) { x.set_has_horizontal_scroller(v.truthy()); });
  b::property<ScrollView>(
      s, "autohidesScrollers", [](ScrollView& x) { return x.autohides_scrollers(); },
      [](ScrollView& x, const Value& v) { x.set_autohides_scrollers(v.truthy()); });
}

// A font argument: a font object.
pf::Font font_arg(const Value& v, std::string_view op) {
  // There is no nil case as in color_arg: a control can be without a colour, but the font setters
  // that use this need a font object.
  if (auto f = v.object_as<FontObject>()) return f->font();
  throw std::invalid_argument(std::string(op) + ": expected a font, got " + v.inspect());
}

// Makes a new FontObject around the font at each call. Two reads of the same control's font
// therefore give two different objects, and scripts have to compare what is in them, not their
// identity.
Value font_value(const pf::Font& font) {
  return Value(std::static_pointer_cast<pf::Object>(std::make_shared<FontObject>(font)));
}

// Fonts, images, numbers and rich text of the controls, the stepper, and the system font by
// name ("NSFont" systemFontOfSize:).
void register_control_values() {
  // This function adds to classes that register_controls and others set up, so define_new appears
  // here only for Stepper, which has no other block in this code.
  auto& font_class = FontObject::klass();
  // An operation of the class itself, not of an instance. No argument count is given when it is
  // defined, in contrast to b::method, so the lambda has to check the count itself before it
  // touches a[0]. The other singleton methods below do the same.
  font_class.define_singleton_method(
      "systemFontOfSize:", [](pf::ClassInfo&, const Args& a, const pf::Block&) {
        b::expect_args(a, 1, "systemFontOfSize:");
        return font_value(SystemFont::regular(b::number(a[0], "systemFontOfSize:")));
      });
  b::method<FontObject>(font_class, "pointSize", 0,
                        [](FontObject& f, const Args&) { return Value(f.font().point_size()); });

  auto& t = TextField::klass();
  b::property<TextField>(
      t, "selectable", [](TextField& f) { return f.is_selectable(); },
      [](TextField& f, const Value& x) { f.set_selectable(x.truthy()); });
  b::method<TextField>(t, "isSelectable", 0,
                       [](TextField& f, const Args&) { return Value(f.is_selectable()); });
  b::property<TextField>(
      t, "font", [](TextField& f) { return font_value(f.font()); },
      [](TextField& f, const Value& x) { f.set_font(font_arg(x, "setFont:")); });
  // This goes straight to the Qt widget. QWidget::isEnabled is also false while a parent widget is
  // disabled, so the value read can be false although true was set on the field.
  b::property<TextField>(
      t, "enabled", [](TextField& f) { return f.widget()->isEnabled(); },
      [](TextField& f, const Value& x) { f.widget()->setEnabled(x.truthy()); });
  b::property<TextField>(
      t, "integerValue", [](TextField& f) { return f.integer_value(); },
      [](TextField& f, const Value& x) { f.set_integer_value(b::integer(x, "setIntegerValue:")); });
  // Reading gives rich text even for a field that has only a plain string: without an attributed
  // value the plain string is wrapped, so a field holding "Total" answers an attributed string
  // with the text "Total". The getter makes a new object for each read, and changes reach the
  // field only through the setter.
  b::property<TextField>(
      t, "attributedStringValue",
      [](TextField& f) {
        return Value(
            std::static_pointer_cast<pf::Object>(std::make_shared<pf::AttributedStringObject>(
                f.attributed_string_value().value_or(pf::AttributedString(f.string_value())))));
      },
      [](TextField& f, const Value& x) {
        // Nil and plain strings end in the exception too; plain text is set through stringValue.
        if (auto text = x.object_as<pf::AttributedStringObject>())
          f.set_attributed_string_value(text->attributed_string());
        else
          throw std::invalid_argument("setAttributedStringValue: expected an attributed string");
      });

  auto& bt = Button::klass();
  b::property<Button>(
      bt, "bezelStyle", [](Button& x) { return static_cast<int64_t>(x.bezel_style()); },
      [](Button& x, const Value& v) {
        x.set_bezel_style(static_cast<int>(b::integer(v, "setBezelStyle:")));
      });
  // The image is shared, not copied, on this side: the getter returns the object that image()
  // gives, and nil on the way in becomes a null image pointer.
  b::property<Button>(
      bt, "image", [](Button& x) { return object_value(x.image()); },
      [](Button& x, const Value& v) { x.set_image(b::object<Image>(v, "setImage:")); });
  b::property<Button>(
      bt, "font", [](Button& x) { return font_value(x.font()); },
      [](Button& x, const Value& v) { x.set_font(font_arg(v, "setFont:")); });

  // The font is kept in the Qt widget and not in the control, so both directions convert between
  // the toolkit's font and the foundation's.
  auto& p = PopUpButton::klass();
  b::property<PopUpButton>(
      p, "font", [](PopUpButton& x) { return font_value(font_of(x.widget()->font())); },
      [](PopUpButton& x, const Value& v) {
        x.widget()->setFont(qfont(font_arg(v, "setFont:")));
        // Setting the font on the widget goes past the control's own setters, so its intrinsic
        // size has to be invalidated by hand. Otherwise layout could go on using the size measured
        // with the former font.
        x.invalidate_intrinsic_content_size();
      });

  // Limits and increment are converted with b::number, the value itself with b::integer. The
  // setters run one at a time in the order the caller uses, with no check here that the minimum
  // lies below the maximum.
  auto& st = Stepper::klass();
  define_new<Stepper>(st);
  b::property<Stepper>(
      st, "minValue", [](Stepper& x) { return x.min_value(); },
      [](Stepper& x, const Value& v) { x.set_min_value(b::number(v, "setMinValue:")); });
  b::property<Stepper>(
      st, "maxValue", [](Stepper& x) { return x.max_value(); },
      [](Stepper& x, const Value& v) { x.set_max_value(b::number(v, "setMaxValue:")); });
  b::property<Stepper>(
      st, "increment", [](Stepper& x) { return x.increment(); },
      [](Stepper& x, const Value& v) { x.set_increment(b::number(v, "setIncrement:")); });
  b::property<Stepper>(
      st, "autorepeat", [](Stepper& x) { return x.autorepeat(); },
      [](Stepper& x, const Value& v) { x.set_autorepeat(v.truthy()); });
  b::property<Stepper>(
      st, "valueWraps", [](Stepper& x) { return x.value_wraps(); },
      [](Stepper& x, const Value& v) { x.set_value_wraps(v.truthy()); });
  b::property<Stepper>(
      st, "integerValue", [](Stepper& x) { return x.integer_value(); },
      [](Stepper& x, const Value& v) { x.set_integer_value(b::integer(v, "setIntegerValue:")); });
  b::property<Stepper>(
      st, "enabled", [](Stepper& x) { return x.is_enabled(); },
      [](Stepper& x, const Value& v) { x.set_enabled(v.truthy()); });
}

// Header cells, columns and tables. A header cell gets no "new" here: it is reached through
// headerCell of its column.
void register_tables() {
  auto& h = TableHeaderCell::klass();
  b::property<TableHeaderCell>(
      h, "stringValue", [](TableHeaderCell& x) { return x.string_value(); },
      [](TableHeaderCell& x, const Value& v) {
        x.set_string_value(v.is_nil() ? "" : b::text(v, "setStringValue:"));
      });

  auto& c = TableColumn::klass();
  // TableColumn::make needs an argument, so "new" is written out here in place of define_new. The
  // caller names the column afterwards through the identifier property.
  c.define_singleton_method("new", [](pf::ClassInfo&, const Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    return Value(std::static_pointer_cast<pf::Object>(TableColumn::make("")));
  });
  b::property<TableColumn>(
      c, "identifier", [](TableColumn& x) { return x.identifier(); },
      [](TableColumn& x, const Value& v) {
        x.set_identifier(v.is_nil() ? "" : b::text(v, "setIdentifier:"));
      });
  b::method<TableColumn>(c, "headerCell", 0,
                         [](TableColumn& x, const Args&) { return object_value(x.header_cell()); });
  b::property<TableColumn>(
      c, "title", [](TableColumn& x) { return x.title(); },
      [](TableColumn& x, const Value& v) {
        x.set_title(v.is_nil() ? "" : b::text(v, "setTitle:"));
      });
  b::property<TableColumn>(
      c, "width", [](TableColumn& x) { return x.width(); },
      [](TableColumn& x, const Value& v) { x.set_width(b::number(v, "setWidth:")); });
  b::property<TableColumn>(
      c, "minWidth", [](TableColumn& x) { return x.min_width(); },
      [](TableColumn& x, const Value& v) { x.set_min_width(b::number(v, "setMinWidth:")); });
  b::property<TableColumn>(
      c, "maxWidth", [](TableColumn& x) { return x.max_width(); },
      [](TableColumn& x, const Value& v) { x.set_max_width(b::number(v, "setMaxWidth:")); });
  b::property<TableColumn>(
      c, "hidden", [](TableColumn& x) { return x.is_hidden(); },
      [](TableColumn& x, const Value& v) { x.set_hidden(v.truthy()); });
  b::method<TableColumn>(c, "isHidden", 0,
                         [](TableColumn& x, const Args&) { return Value(x.is_hidden()); });
  // As with a view's window, a plain pointer is turned into a shared reference, and a column that
  // is in no table answers nil. The table must already be owned by a shared_ptr.
  b::method<TableColumn>(c, "tableView", 0, [](TableColumn& x, const Args&) {
    TableView* t = x.table_view();
    return t ? object_value(t->shared_from_this()) : Value();
  });

  auto& t = TableView::klass();
  define_new<TableView>(t);
  b::method<TableView>(t, "tableColumns", 0,
                       [](TableView& x, const Args&) { return array_of(x.table_columns()); });
  b::method<TableView>(t, "numberOfColumns", 0,
                       [](TableView& x, const Args&) { return Value(x.number_of_columns()); });
  // A nil column is an error when adding and is passed over when removing, the same rule as for a
  // single constraint of a view.
  b::method<TableView>(t, "addTableColumn:", 1, [](TableView& x, const Args& a) {
    auto column = b::object<TableColumn>(a[0], "addTableColumn:");
    if (!column) throw std::invalid_argument("addTableColumn: the column is nil");
    x.add_table_column(column);
    return Value();
  });
  b::method<TableView>(t, "removeTableColumn:", 1, [](TableView& x, const Args& a) {
    if (auto column = b::object<TableColumn>(a[0], "removeTableColumn:"))
      x.remove_table_column(column);
    return Value();
  });
  b::method<TableView>(t, "columnWithIdentifier:", 1, [](TableView& x, const Args& a) {
    return Value(x.column_with_identifier(b::text(a[0], "columnWithIdentifier:")));
  });
  b::property<TableView>(
      t, "rowHeight", [](TableView& x) { return x.row_height(); },
      [](TableView& x, const Value& v) { x.set_row_height(b::number(v, "setRowHeight:")); });
}

// Constraints are made through one class operation and have no "new" here. What fixes a constraint
// (items, attributes, relation, multiplier) can be read but has no setter; constant, priority,
// identifier and active state can be changed later.
void register_constraints() {
  auto& c = LayoutConstraint::klass();
  c.define_singleton_method(
      "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:",
      [](pf::ClassInfo&, const Args& a, const pf::Block&) {
        const char* op =
            "constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:";
        b::expect_args(a, 7, op);
        // The position tells the arguments apart, since "attribute:" occurs twice in the name:
        // a[1] is the first item's attribute, a[2] the relation and a[4] the second item's
        // attribute, all three as integer codes. Either view may arrive as a null pointer, as for
        // a constraint with no second item.
        auto made = LayoutConstraint::make_with_codes(
            b::object<View>(a[0], op), b::integer(a[1], op), b::integer(a[2], op),
            b::object<View>(a[3], op), b::integer(a[4], op), b::number(a[5], op),
            b::number(a[6], op));
        return Value(std::static_pointer_cast<pf::Object>(made));
      });
  b::method<LayoutConstraint>(c, "firstItem", 0, [](LayoutConstraint& x, const Args&) {
    return object_value(x.first_item());
  });
  b::method<LayoutConstraint>(c, "secondItem", 0, [](LayoutConstraint& x, const Args&) {
    return object_value(x.second_item());
  });
  // Attributes and relation go out as integers, the same form in which the class operation above
  // takes them.
  b::method<LayoutConstraint>(c, "firstAttribute", 0, [](LayoutConstraint& x, const Args&) {
    return Value(static_cast<int64_t>(x.first_attribute()));
  });
  b::method<LayoutConstraint>(c, "secondAttribute", 0, [](LayoutConstraint& x, const Args&) {
    return Value(static_cast<int64_t>(x.second_attribute()));
  });
  b::method<LayoutConstraint>(c, "relation", 0, [](LayoutConstraint& x, const Args&) {
    return Value(static_cast<int64_t>(x.relation()));
  });
  // Defined as a method without a setter, so another multiplier means making a new constraint,
  // whereas the constant can be changed in place.
  b::method<LayoutConstraint>(
      c, "multiplier", 0, [](LayoutConstraint& x, const Args&) { return Value(x.multiplier()); });
  b::property<LayoutConstraint>(
      c, "constant", [](LayoutConstraint& x) { return x.constant(); },
      [](LayoutConstraint& x, const Value& v) { x.set_constant(b::number(v, "setConstant:")); });
  b::property<LayoutConstraint>(
      c, "priority", [](LayoutConstraint& x) { return x.priority(); },
      [](LayoutConstraint& x, const Value& v) { x.set_priority(b::number(v, "setPriority:")); });
  b::property<LayoutConstraint>(
      c, "identifier", [](LayoutConstraint& x) { return x.identifier(); },
      [](LayoutConstraint& x, const Value& v) {
        x.set_identifier(v.is_nil() ? "" : b::text(v, "setIdentifier:"));
      });
  // The flag is passed to set_active as a plain bool; isActive below reads the same state.
  b::property<LayoutConstraint>(
      c, "active", [](LayoutConstraint& x) { return x.is_active(); },
      [](LayoutConstraint& x, const Value& v) { x.set_active(v.truthy()); });
  b::method<LayoutConstraint>(
      c, "isActive", 0, [](LayoutConstraint& x, const Args&) { return Value(x.is_active()); });
}

// Windows come from Window::make in both class operations, which gives a shared_ptr. The view's
// window operation relies on that kind of ownership when it calls shared_from_this.
void register_window() {
  auto& w = Window::klass();
  w.define_singleton_method("new", [](pf::ClassInfo&, const Args& args, const pf::Block&) {
    b::expect_args(args, 0, "new");
    return Value(std::static_pointer_cast<pf::Object>(Window::make()));
  });
  // A new window, as the platform's alloc followed by this initialiser makes it. The backing
  // store type and the deferral flag are accepted and change nothing: Qt decides both.
  w.define_singleton_method(
      "initWithContentRect:styleMask:backing:defer:",
      [](pf::ClassInfo&, const Args& a, const pf::Block&) {
        const char* op = "initWithContentRect:styleMask:backing:defer:";
        b::expect_args(a, 4, op);
        const Rect content = b::rect(a[0], op);
        const auto mask = static_cast<unsigned>(b::integer(a[1], op));
        // The result is dropped on purpose: the call is there for its type check, so the backing
        // argument still has to convert to an integer. The fourth argument is not looked at beyond
        // being counted.
        b::integer(a[2], op);
        return Value(std::static_pointer_cast<pf::Object>(Window::make(content, mask)));
      });
  b::property<Window>(
      w, "contentView", [](Window& x) { return object_value(x.content_view()); },
      [](Window& x, const Value& v) { x.set_content_view(b::object<View>(v, "setContentView:")); });
  b::property<Window>(
      w, "title", [](Window& x) { return x.title(); },
      [](Window& x, const Value& v) { x.set_title(v.is_nil() ? "" : b::text(v, "setTitle:")); });
  b::method<Window>(w, "frame", 0, [](Window& x, const Args&) { return to_value(x.frame()); });
  b::method<Window>(w, "setFrame:display:", 2, [](Window& x, const Args& a) {
    x.set_frame(b::rect(a[0], "setFrame:display:"), a[1].truthy());
    return Value();
  });
  // A window may have no screen to report, and then the answer is nil and not an object around a
  // null pointer.
  b::method<Window>(w, "screen", 0, [](Window& x, const Args&) {
    auto screen = x.screen();
    return screen ? Value(std::static_pointer_cast<pf::Object>(screen)) : Value();
  });
  b::method<Window>(w, "frameAutosaveName", 0,
                    [](Window& x, const Args&) { return Value(x.frame_autosave_name()); });
  // Unlike the other setters here this one returns what the C++ setter returns, so the caller can
  // see the outcome. The name goes to b::text without a nil case of its own.
  b::method<Window>(w, "setFrameAutosaveName:", 1, [](Window& x, const Args& a) {
    return Value(x.set_frame_autosave_name(b::text(a[0], "setFrameAutosaveName:")));
  });
  b::method<Window>(w, "setContentSize:", 1, [](Window& x, const Args& a) {
    x.set_content_size(b::size(a[0], "setContentSize:"));
    return Value();
  });
  b::method<Window>(w, "contentMinSize", 0,
                    [](Window& x, const Args&) { return to_value(x.content_min_size()); });
  b::method<Window>(w, "setContentMinSize:", 1, [](Window& x, const Args& a) {
    x.set_content_min_size(b::size(a[0], "setContentMinSize:"));
    return Value();
  });
  // The mask is widened to a signed 64-bit integer, as a script integer is; the initialiser above
  // takes it back in the same form and narrows it to unsigned.
  b::method<Window>(w, "styleMask", 0, [](Window& x, const Args&) {
    return Value(static_cast<int64_t>(x.style_mask()));
  });
  // The sender is counted but ignored, as in performClick: and in orderOut: below.
  b::method<Window>(w, "makeKeyAndOrderFront:", 1, [](Window& x, const Args&) {
    x.make_key_and_order_front();
    return Value();
  });
  b::method<Window>(w, "orderOut:", 1, [](Window& x, const Args&) {
    x.order_out();
    return Value();
  });
  b::method<Window>(w, "close", 0, [](Window& x, const Args&) {
    x.close();
    return Value();
  });
  b::method<Window>(w, "isVisible", 0,
                    [](Window& x, const Args&) { return Value(x.is_visible()); });
}

}  // namespace

}  // namespace platform::appkit

// The entry point, with C linkage so that it can be called by its plain name. It may be called
// more than once and from several threads: one call does the work, and the others return after it
// has finished. If a registration throws, the flag stays unset and the next call starts again from
// the beginning.
extern "C" void radodora_register_platform_appkit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The foundation's registration comes first, so its classes are set up before those of this
    // layer, which build on pf::Object and pass foundation objects as values.
    radodora_register_platform_foundation();
    using namespace platform::appkit;
    register_geometry_classes();
    register_object();
    register_view();
    register_controls();
    register_tables();
    register_constraints();
    register_window();
    register_text_view();
    register_screen_class();
    // The reset callbacks are added inside the once block, so repeated calls of this function do
    // not pile up further copies of them.
    pf::TestHooks::add_fixture_reset([] { Screen::set_screens_for_testing(std::nullopt); });
    pf::TestHooks::add_fixture_reset([] { WindowList::clear_key_window_for_testing(); });
    register_next_responder();
    register_outlines_menus_and_images();
    register_layers();
    register_tab_views();
    // Adds to TextField and Button, whose basic entries register_controls made above.
    register_control_values();
    // No test's animation, menu runner, menu bar, page-setup answer, responder or looked-up image
    // outlives its fixture.
    pf::TestHooks::add_fixture_reset([] {
      // These calls are static and undo state that belongs to the process, not to an object a
      // fixture could simply drop. New state of that kind that a test can set needs its own line
      // here, or it leaks into the next test.
      AnimationContext::reset_for_testing();
      Image::forget_looked_up_for_testing();
      Menu::set_runner_for_testing(nullptr);
      MenuBar::reset();
      ClipboardState::reset_for_testing();
      ApplicationActions::set_page_setup_runner_for_testing(nullptr);
      ResponderChain::set_application_object(nullptr);
      ResponderChain::set_application_responder(nullptr);
    });
  });
}
