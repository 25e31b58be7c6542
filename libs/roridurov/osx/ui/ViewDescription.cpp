/*
 * Writes the one-line texts by which views, layers and layout constraints appear in logs and
 * inspect texts. Views and layers share a head of class, identity, frame and inner text, to which
 * a view adds its parent and style name; a constraint names its items and spells out its formula.
 * Registration adds the texts as messages and installs a hook that makes inspect_text use them.
 * The two sides therefore call each other: a view inside another view's options is described
 * through the hook, without options of its own.
 */
#include "libs/roridurov/osx/ui/ViewDescription.h"

#include <mutex>
#include <stdexcept>

#include "libs/roridurov/cocoa/Description.h"
#include "platform/appkit/Bindings.h"

namespace RoridUrov {

namespace {

// "[[x, y], [width, height]]"
std::string frame_text(const ak::Rect& f) {
  return "[[" + number_text(f.origin.x) + ", " + number_text(f.origin.y) + "], [" +
         number_text(f.size.width) + ", " + number_text(f.size.height) + "]]";
}

// The inner text, or nothing.
std::optional<std::string> inner_text(const pf::Dictionary& options) {
  const pf::Value inner = options.get("inner");
  if (!inner.truthy()) return std::nullopt;
  if (inner.is_string()) return inner.as_string();
  if (inner.is_dictionary()) {
    std::string out;
    for (const auto& [key, value] : inner.as_dictionary()) {
      // Testing the text built so far puts the separator between pairs only, so the first pair
      // gets none.
      if (!out.empty()) out += ", ";
      out += key + ": " + inspect_text(value);
    }
    return out;
  }
  throw std::invalid_argument("no implicit conversion of " + inspect_text(inner) + " into String");
}

// Class, identity, frame and the inner text: what views and layers share.
std::string head(const pf::Object& object, const ak::Rect& frame, const pf::Dictionary& options) {
  // The bracket stays open until the inner text has been added, which keeps that text inside it,
  // after the frame.
  std::string out =
      object.object_class().name() + "(#" + identity_text(&object) + ", " + frame_text(frame);
  if (auto inner = inner_text(options)) out += ", " + *inner;
  return out + ")";
}

// The style name a view answers, when it answers one that is set.
std::optional<pf::Value> style_name(const ak::View& view) {
  // Not every view answers this message, so it is sent only to those that do.
  if (!view.responds_to("stylename")) return std::nullopt;
  // send is not const, hence the cast. Whatever method the class has under this name runs in the
  // middle of a description, so it must not inspect the same view, or the two would call each
  // other without end.
  const pf::Value name = const_cast<ak::View&>(view).send("stylename");
  if (!name.truthy()) return std::nullopt;
  return name;
}

// The value shares ownership of the view, which must therefore already be held by a shared_ptr.
pf::Value object_value(const ak::View& view) {
  return pf::Value(std::const_pointer_cast<pf::Object>(view.shared_from_this()));
}

}  // namespace

std::string roridurov_to_s(const ak::View& view, const pf::Dictionary& options) {
  std::string out = head(view, view.frame(), options);
  // contains tells a key that was left out from one set to nil: without the key the parent is
  // shown, with nil or false it is hidden.
  const bool parent = !options.contains("superview") || options.get("superview").truthy();
  if (const ak::View* super = view.superview(); parent && super)
    out += ", child of " + super->object_class().name() + "(#" + identity_text(super) + ")";
  if (auto name = style_name(view)) out += " stylename: " + inspect_text(*name);
  return out;
}

std::string to_s(const ak::View& view) {
  return roridurov_to_s(view);
}

std::string roridurov_to_s(const ak::Layer& layer, const pf::Dictionary& options) {
  return head(layer, layer.frame(), options);
}

std::string to_s(const ak::Layer& layer) {
  return roridurov_to_s(layer);
}

// An attribute that is not in the list reads as "none", so a new one has to be entered here to get
// its name.
std::string attribute_symbol(ak::LayoutAttribute attribute) {
  static const std::pair<ak::LayoutAttribute, const char*> kAttributes[] = {
      {ak::LayoutAttribute::Left, "left"},         {ak::LayoutAttribute::Right, "right"},
      {ak::LayoutAttribute::Top, "top"},           {ak::LayoutAttribute::Bottom, "bottom"},
      {ak::LayoutAttribute::Leading, "leading"},   {ak::LayoutAttribute::Trailing, "trailing"},
      {ak::LayoutAttribute::Width, "width"},       {ak::LayoutAttribute::Height, "height"},
      {ak::LayoutAttribute::CenterX, "center_x"},  {ak::LayoutAttribute::CenterY, "center_y"},
      {ak::LayoutAttribute::Baseline, "baseline"},
  };
  for (const auto& [a, name] : kAttributes)
    if (a == attribute) return name;
  return "none";
}

std::string relationship_symbol(ak::LayoutRelation relation) {
  // Without a default branch, compilers can warn when a relation is added and not handled; a value
  // outside the enumeration falls through to the empty text.
  switch (relation) {
    case ak::LayoutRelation::Equal:
      return "equal";
    case ak::LayoutRelation::LessThanOrEqual:
      return "lte";
    case ak::LayoutRelation::GreaterThanOrEqual:
      return "gte";
  }
  return {};
}

// Names both items, lets their relationship in the tree replace those names, and then writes the
// formula from left to right. A width fixed at 80 reads "first.width == 80.0"; twice another
// item's width plus 10 reads "first.width == 2.0 × second.width + 10.0".
std::string to_s(const ak::LayoutConstraint& c) {
  const auto first = c.first_item();
  const auto second = c.second_item();
  // A name is a symbol (self, superview, a style name) or the item itself.
  auto item_name = [](const std::shared_ptr<ak::View>& item) -> pf::Value {
    // A constraint on a single item has no second one, which then reads as nil.
    if (!item) return pf::Value();
    if (auto name = style_name(*item)) return *name;
    return object_value(*item);
  };
  pf::Value first_name = item_name(first);
  pf::Value second_name = item_name(second);
  // A relationship wins over a style name. For a view pinned to its parent the second item reads
  // :superview; when the first item is the parent, the first one does. Both comparisons are by
  // identity.
  if (first && second) {
    if (second == first)
      second_name = pf::Value::symbol("self");
    else if (first->superview() == second.get())
      second_name = pf::Value::symbol("superview");
    if (second->superview() == first.get()) first_name = pf::Value::symbol("superview");
  }

  std::string formula = "first." + attribute_symbol(c.first_attribute());
  // Anything but the two inequalities is written as an equality.
  const char* op = c.relation() == ak::LayoutRelation::LessThanOrEqual      ? "<="
                   : c.relation() == ak::LayoutRelation::GreaterThanOrEqual ? ">="
                                                                            : "==";
  formula += std::string(" ") + op + " ";
  // A factor of 1 and a constant of 0 are left out as they change nothing. The plus sign is fixed,
  // so a negative constant follows it with its own sign, as in "+ -8.0".
  if (c.multiplier() != 1) formula += number_text(c.multiplier()) + " \u00d7 ";
  if (second)
    formula += (second == first ? "first." : "second.") + attribute_symbol(c.second_attribute());
  if (c.constant() != 0) formula += (second ? " + " : "") + number_text(c.constant());

  // The priority as the platform stores it: single precision (999.9 shows as 999.900024414062).
  const double priority = static_cast<double>(static_cast<float>(c.priority()));
  return "#<" + c.object_class().name() + ":#" + identity_text(&c) +
         " firstItem=" + inspect_text(first_name) + " secondItem=" + inspect_text(second_name) +
         " priority=" + number_text(priority) + " formula=\"" + formula + "\">";
}

namespace {

// Declared ahead because the registration function calls it before its definition further down.
void define_view_descriptions();

// "roridurov_to_s" (with an options record or none), its platform name and "to_s".
template <class T>
void define_descriptions(pf::ClassInfo& cls) {
  // Takes the raw argument list and not a fixed count, because the options may be left out. The
  // check comes first so that a wrong kind is reported by name before as_dictionary is reached.
  cls.define_method("roridurov_to_s", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
    if (!args.empty() && !args[0].is_dictionary())
      throw std::invalid_argument("roridurov_to_s: the options must be a record, not " +
                                  inspect_text(args[0]));
    return pf::Value(roridurov_to_s(dynamic_cast<T&>(self),
                                    args.empty() ? pf::Dictionary{} : args[0].as_dictionary()));
  });
  cls.alias_method("roridurov_to_s:", "roridurov_to_s");
  ak::bind::method<T>(cls, "to_s", 0,
                      [](T& self, const pf::Args&) { return pf::Value(to_s(self)); });
}

}  // namespace

void register_view_descriptions() {
  // A second run would install the description hook again, so the flag lets the definitions run
  // once.
  static std::once_flag once;
  std::call_once(once, [] { define_view_descriptions(); });
}

namespace {

void define_view_descriptions() {
  // Inside every inspect text, views, layers and constraints read as their descriptions.
  add_description_hook([](const pf::Object& object) -> std::optional<std::string> {
    // The casts match subclasses too. For any other object the hook answers nothing and so gives
    // no description.
    if (auto* view = dynamic_cast<const ak::View*>(&object)) return to_s(*view);
    if (auto* layer = dynamic_cast<const ak::Layer*>(&object)) return to_s(*layer);
    if (auto* c = dynamic_cast<const ak::LayoutConstraint*>(&object)) return to_s(*c);
    return std::nullopt;
  });

  define_descriptions<ak::View>(ak::View::klass());
  define_descriptions<ak::Layer>(ak::Layer::klass());
  // Constraints take no options, so they get "to_s" alone.
  ak::bind::method<ak::LayoutConstraint>(
      ak::LayoutConstraint::klass(), "to_s", 0,
      [](ak::LayoutConstraint& self, const pf::Args&) { return pf::Value(to_s(self)); });
}

}  // namespace

}  // namespace RoridUrov
