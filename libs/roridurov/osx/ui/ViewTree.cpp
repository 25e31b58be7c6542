/*
 * Gives views and layers short helpers for adding children, finding the first responder and
 * converting geometry, and lets a view class declare attributes whose writers announce changes.
 * The C++ functions come first and rest on platform calls; the frame and origin conversions only
 * choose a rectangle or point and pass it to the general ones. Registration then wraps the
 * functions as messages, turning arguments into typed objects, with nil as a null view, and
 * results back into values. Operations that add a child answer the receiver, so calls can be
 * chained.
 */
#include "libs/roridurov/osx/ui/ViewTree.h"

#include <cctype>
#include <stdexcept>

#include "platform/appkit/Bindings.h"
#include "platform/appkit/Window.h"

namespace RoridUrov {

ak::View& append(ak::View& view, const std::shared_ptr<ak::View>& subview) {
  view.add_subview(subview);
  return view;
}

ak::View& unshift(ak::View& view, const std::shared_ptr<ak::View>& subview) {
  const auto& subviews = view.subviews();
  // The list runs from back to front, so front() is the back-most subview. An empty list has no
  // such element and calling front() on it would be undefined, hence the separate case.
  if (subviews.empty())
    view.add_subview(subview);
  else
    view.add_subview(subview, ak::WindowOrderingMode::Above, subviews.front().get());
  return view;
}

ak::Layer& append(ak::Layer& layer, const std::shared_ptr<ak::Layer>& sublayer) {
  layer.add_sublayer(sublayer);
  return layer;
}

ak::Layer& unshift(ak::Layer& layer, const std::shared_ptr<ak::Layer>& sublayer) {
  // Index 0 is behind all others, which differs from the view version: p, q becomes x, p, q here,
  // but p, x, q there.
  layer.insert_sublayer(sublayer, 0);
  return layer;
}

pf::Value first_responder(const ak::View& view) {
  ak::Window* window = view.window();
  if (!window) return pf::Value();
  // The value takes a share in the ownership of the view or window and so does not depend on a
  // bare pointer.
  if (ak::View* responder = window->first_responder())
    return pf::Value(std::static_pointer_cast<pf::Object>(responder->shared_from_this()));
  return pf::Value(std::static_pointer_cast<pf::Object>(window->shared_from_this()));
}

ak::Rect convert_rect_to(const ak::View& view, const ak::Rect& rect, const ak::View* other) {
  return view.convert_rect_to_view(rect, other);
}

ak::Rect convert_rect_from(const ak::View& view, const ak::Rect& rect, const ak::View* other) {
  return view.convert_rect_from_view(rect, other);
}

ak::Point convert_point_to(const ak::View& view, const ak::Point& point, const ak::View* other) {
  return view.convert_point_to_view(point, other);
}

ak::Point convert_point_from(const ak::View& view, const ak::Point& point, const ak::View* other) {
  return view.convert_point_from_view(point, other);
}

ak::Rect convert_frame_to(const ak::View& view, const ak::View* other) {
  // The conversion expects a rectangle in the view's own coordinates, while the frame's origin is
  // in the superview's. A view with frame (20, 10, 80, 24) passes (0, 0, 80, 24), which in a plain
  // unflipped parent comes out as its frame; passing the frame itself would count the offset
  // twice, giving (40, 20).
  return convert_rect_to(view, ak::Rect(ak::Point{}, view.frame().size), other);
}

ak::Rect convert_frame_from(const ak::View& view, const ak::View& other) {
  // The size is the other view's, because the rectangle starts out in that view's coordinates.
  return convert_rect_from(view, ak::Rect(ak::Point{}, other.frame().size), &other);
}

ak::Point convert_origin_to(const ak::View& view, const ak::View* other) {
  return convert_point_to(view, ak::Point{}, other);
}

ak::Point convert_origin_from(const ak::View& view, const ak::View* other) {
  return convert_point_from(view, ak::Point{}, other);
}

namespace {

// Accepts a letter or underscore followed by letters, digits or underscores: "progress_2" passes,
// while "2nd", "a-b" and the empty name do not.
bool is_attribute_name(const std::string& name) {
  if (name.empty()) return false;
  // The character functions are undefined for negative values, which a plain char can hold, so
  // each character is made unsigned first.
  const auto c0 = static_cast<unsigned char>(name[0]);
  if (!std::isalpha(c0) && c0 != '_') return false;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> attr_updates(pf::ClassInfo& view_class,
                                      const std::vector<std::string>& names) {
  // Works in separate passes: all names are checked before the first is declared, so one bad name
  // leaves the class as it was.
  for (const auto& name : names)
    if (!is_attribute_name(name))
      throw std::invalid_argument("invalid attribute name `" + name + "'");
  // This pass gives each attribute its plain reader and writer; the next one needs that writer to
  // exist.
  for (const auto& name : names)
    view_class.define_property(name);
  for (const auto& name : names) {
    // The plain writer stores; the updating writer wraps it in its own order of steps.
    const auto store = *view_class.instance_method(name + "=");
    // The plain writer was copied before this definition replaces it under the same name. Looking
    // it up from inside the handler would find the handler itself and recurse without end.
    view_class.define_announcing_method(
        name + "=", [name, store](pf::Object& self, const pf::Args& args, const pf::Block& block) {
          const pf::Value value = args.empty() ? pf::Value() : args[0];
          // Compared before the store, since afterwards the old value is gone. Writing 3 over 3
          // skips the redraw but still runs the announcements below.
          if (!(self.instance_variable_get(name) == value))
            if (auto* view = dynamic_cast<ak::View*>(&self)) view->set_needs_display(true);
          // The store sits between the two announcements, so an observer can still read the old
          // value at the first and finds the new one at the second.
          self.will_change_value_for_key(name);
          store(self, {value}, block);
          self.did_change_value_for_key(name);
          return pf::Value();
        });
  }
  return names;
}

namespace {

// The pointer is borrowed, not owned: it is meant for use during the call whose arguments hold the
// view.
const ak::View* view_or_nil(const pf::Value& v, std::string_view operation) {
  return ak::bind::object<ak::View>(v, operation).get();
}

pf::Value self_value(pf::Object& self) {
  return pf::Value(self.shared_from_this());
}

}  // namespace

void register_view_tree_helpers() {
  using ak::View;
  namespace bind = ak::bind;
  // Each handler converts its arguments, passing the message or argument name along for the
  // conversion, and then calls the C++ function of the same purpose.
  auto& v = View::klass();
  bind::method<View>(v, "<<", 1, [](View& self, const pf::Args& a) {
    append(self, bind::object<View>(a[0], "<<"));
    return self_value(self);
  });
  bind::method<View>(v, "unshift", 1, [](View& self, const pf::Args& a) {
    unshift(self, bind::object<View>(a[0], "unshift"));
    return self_value(self);
  });
  // The answer is already a value, so unlike the geometry messages it needs no conversion.
  bind::method<View>(v, "first_responder", 0,
                     [](View& self, const pf::Args&) { return first_responder(self); });
  bind::method<View>(v, "convert_rect:to:", 2, [](View& self, const pf::Args& a) {
    return ak::to_value(
        convert_rect_to(self, bind::rect(a[0], "convert_rect:to:"), view_or_nil(a[1], "to:")));
  });
  bind::method<View>(v, "convert_rect:from:", 2, [](View& self, const pf::Args& a) {
    return ak::to_value(convert_rect_from(self, bind::rect(a[0], "convert_rect:from:"),
                                          view_or_nil(a[1], "from:")));
  });
  bind::method<View>(v, "convert_point:to:", 2, [](View& self, const pf::Args& a) {
    return ak::to_value(
        convert_point_to(self, bind::point(a[0], "convert_point:to:"), view_or_nil(a[1], "to:")));
  });
  bind::method<View>(v, "convert_point:from:", 2, [](View& self, const pf::Args& a) {
    return ak::to_value(convert_point_from(self, bind::point(a[0], "convert_point:from:"),
                                           view_or_nil(a[1], "from:")));
  });
  bind::method<View>(v, "convert_frame_to", 1, [](View& self, const pf::Args& a) {
    return ak::to_value(convert_frame_to(self, view_or_nil(a[0], "convert_frame_to")));
  });
  bind::method<View>(v, "convert_frame_from", 1, [](View& self, const pf::Args& a) {
    const View* other = view_or_nil(a[0], "convert_frame_from");
    // The other view's frame is read first: nil does not answer it.
    if (!other) throw pf::NoMethodError("frame", "nil");
    return ak::to_value(convert_frame_from(self, *other));
  });
  bind::method<View>(v, "convert_origin_to", 1, [](View& self, const pf::Args& a) {
    return ak::to_value(convert_origin_to(self, view_or_nil(a[0], "convert_origin_to")));
  });
  bind::method<View>(v, "convert_origin_from", 1, [](View& self, const pf::Args& a) {
    return ak::to_value(convert_origin_from(self, view_or_nil(a[0], "convert_origin_from")));
  });
  // Defined on the class side: the attributes go to cls, the class handed in with the call, which
  // can be a subclass of the view class.
  v.define_singleton_method("attr_updates",
                            [](pf::ClassInfo& cls, const pf::Args& args, const pf::Block&) {
                              std::vector<std::string> names;
                              // All arguments are turned into text before anything is declared, so
                              // one that the conversion refuses leaves the class unchanged.
                              for (const auto& a : args)
                                names.push_back(ak::bind::text(a, "attr_updates"));
                              pf::Array out;
                              for (const auto& n : attr_updates(cls, names))
                                out.emplace_back(pf::Value::symbol(n));
                              return pf::Value(out);
                            });

  using ak::Layer;
  auto& l = Layer::klass();
  // The same function names as for views; the type of the receiver selects the layer overloads,
  // including their different place for unshift.
  bind::method<Layer>(l, "<<", 1, [](Layer& self, const pf::Args& a) {
    append(self, bind::object<Layer>(a[0], "<<"));
    return self_value(self);
  });
  bind::method<Layer>(l, "unshift", 1, [](Layer& self, const pf::Args& a) {
    unshift(self, bind::object<Layer>(a[0], "unshift"));
    return self_value(self);
  });
}

}  // namespace RoridUrov
