/*
 * Keeps layer trees consistent, converts points between the layers of a tree, and publishes the
 * layer classes to name-based messaging. A superlayer owns its sublayers through shared pointers
 * while the way back is a raw pointer, so adding, removing and destroying a layer have to update
 * both sides. Point conversion goes through the coordinates of the tree's top layer.
 * register_layers binds small wrappers that unpack message arguments, call the C++ methods and
 * wrap the results as values.
 */
#include "platform/appkit/Layer.h"

#include <stdexcept>

#include "platform/appkit/Bindings.h"

namespace platform::appkit {

// The static is set up by the first call, so the class is defined once, after its parent's klass()
// has run.
pf::ClassInfo& ColorRef::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CGColorRef", &PlatformObject::klass());
  return c;
}

std::string ColorRef::description() const {
  return "<CGColor " + color_.debug_description() + ">";
}

pf::Value ColorRef::make(const pf::Color& color) {
  return pf::Value(std::static_pointer_cast<pf::Object>(std::make_shared<ColorRef>(color)));
}

Layer::~Layer() {
  // Sublayers outliving this layer must not point back at it.
  for (const auto& sub : sublayers_)
    sub->superlayer_ = nullptr;
}

std::shared_ptr<Layer> Layer::make(const Rect& frame) {
  auto layer = std::make_shared<Layer>();
  layer->frame_ = frame;
  return layer;
}

pf::ClassInfo& Layer::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CALayer", &PlatformObject::klass());
  return c;
}

std::string Layer::description() const {
  return "<" + object_class().name() + " frame " + to_string(frame_) + ">";
}

// Turns the raw back pointer into an owning one; shared_from_this needs the superlayer itself to
// be held by a shared pointer. Null for a top layer.
std::shared_ptr<Layer> Layer::superlayer_ref() const {
  return superlayer_ ? std::static_pointer_cast<Layer>(superlayer_->shared_from_this()) : nullptr;
}

// Both checks throw before anything changes, so a refused call leaves the trees as they were.
void Layer::add_sublayer(const std::shared_ptr<Layer>& layer) {
  if (!layer) throw std::invalid_argument("addSublayer: the layer is nil");
  // Starts at this layer, so a layer is refused as its own sublayer just like an ancestor is;
  // either would close a loop that root_layer() never leaves.
  for (const Layer* l = this; l; l = l->superlayer_)
    if (l == layer.get())
      throw std::invalid_argument("addSublayer: a layer cannot hold itself or an ancestor");
  auto keep = layer;  // the former superlayer may hold the only reference
  // Leaving first also covers a layer that is already here: adding A to [A, B, C] gives [B, C, A].
  keep->remove_from_superlayer();
  sublayers_.push_back(keep);
  keep->superlayer_ = this;
}

void Layer::remove_from_superlayer() {
  Layer* super = superlayer_;
  if (!super) return;
  // Cleared before the erase, which may drop the last reference and destroy this layer; no member
  // is touched after that.
  superlayer_ = nullptr;
  auto& list = super->sublayers_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      list.erase(it);
      break;
    }
  }
}

const Layer& Layer::root_layer() const {
  const Layer* l = this;
  while (l->superlayer_)
    l = l->superlayer_;
  return *l;
}

// Sums frame origins up to, but not including, the top layer's: a layer at (1, 2) inside one at
// (10, 20) under the top gives (11, 22), wherever the top layer's own frame sits.
Point Layer::origin_in_root() const {
  Point p;
  for (const Layer* l = this; l->superlayer_; l = l->superlayer_) {
    p.x += l->frame_.origin.x;
    p.y += l->frame_.origin.y;
  }
  return p;
}

// Goes up to the top layer, then down: (3, 4) in a layer at (10, 20) is (13, 24) there, and (8,
// 19) in a sibling at (5, 5).
Point Layer::convert_point_to_layer(const Point& point, const Layer* other) const {
  const Point mine = origin_in_root();
  Point in_root{point.x + mine.x, point.y + mine.y};
  if (!other) return in_root;
  if (&other->root_layer() != &root_layer())
    throw std::invalid_argument("convertPoint:toLayer: the layers belong to different trees");
  const Point theirs = other->origin_in_root();
  return Point{in_root.x - theirs.x, in_root.y - theirs.y};
}

std::shared_ptr<GradientLayer> GradientLayer::make(const Rect& frame) {
  auto layer = std::make_shared<GradientLayer>();
  layer->set_frame(frame);
  return layer;
}

pf::ClassInfo& GradientLayer::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("CAGradientLayer", &Layer::klass());
  return c;
}

namespace {

// The class-level "layer" (and "new") of a layer class: a new empty layer of that class.
template <class T>
void define_layer_maker(pf::ClassInfo& cls) {
  auto make = [](pf::ClassInfo&, const pf::Args& args, const pf::Block&) {
    bind::expect_args(args, 0, "layer");
    return pf::Value(std::static_pointer_cast<pf::Object>(T::make()));
  };
  cls.define_singleton_method("layer", make);
  cls.define_singleton_method("new", make);
}

}  // namespace

void register_layers() {
  namespace b = bind;
  using pf::Args;
  using pf::Value;
  auto& l = Layer::klass();
  define_layer_maker<Layer>(l);
  b::method<Layer>(l, "frame", 0, [](Layer& x, const Args&) { return to_value(x.frame()); });
  b::method<Layer>(l, "setFrame:", 1, [](Layer& x, const Args& a) {
    x.set_frame(b::rect(a[0], "setFrame:"));
    return Value();
  });
  b::method<Layer>(l, "bounds", 0, [](Layer& x, const Args&) { return to_value(x.bounds()); });
  b::method<Layer>(l, "superlayer", 0,
                   [](Layer& x, const Args&) { return b::object_value(x.superlayer_ref()); });
  // Builds a new list, back to front, so a caller that changes it does not change the layer.
  b::method<Layer>(l, "sublayers", 0, [](Layer& x, const Args&) {
    pf::Array out;
    for (const auto& s : x.sublayers())
      out.push_back(Value(std::static_pointer_cast<pf::Object>(s)));
    return Value(std::move(out));
  });
  b::method<Layer>(l, "addSublayer:", 1, [](Layer& x, const Args& a) {
    x.add_sublayer(b::object<Layer>(a[0], "addSublayer:"));
    return Value();
  });
  b::method<Layer>(l, "removeFromSuperlayer", 0, [](Layer& x, const Args&) {
    x.remove_from_superlayer();
    return Value();
  });
  b::method<Layer>(l, "convertPoint:toLayer:", 2, [](Layer& x, const Args& a) {
    // The shared pointer keeps the other layer alive while its raw pointer is in use.
    auto other = b::object<Layer>(a[1], "convertPoint:toLayer:");
    return to_value(x.convert_point_to_layer(b::point(a[0], "convertPoint:toLayer:"), other.get()));
  });

  auto& g = GradientLayer::klass();
  define_layer_maker<GradientLayer>(g);
  b::method<GradientLayer>(g, "colors", 0,
                           [](GradientLayer& x, const Args&) { return Value(x.colors()); });
  b::method<GradientLayer>(g, "setColors:", 1, [](GradientLayer& x, const Args& a) {
    // nil empties the list; the entries of a given list are stored unchecked.
    if (a[0].is_nil()) {
      x.set_colors({});
    } else if (a[0].is_array()) {
      x.set_colors(a[0].as_array());
    } else {
      throw std::invalid_argument("setColors: expected a list, got " + a[0].inspect());
    }
    return Value();
  });

  // The reference form of a colour object, as layers take colours.
  b::method<pf::ColorObject>(
      pf::ColorObject::klass(), "CGColor", 0,
      [](pf::ColorObject& x, const Args&) { return ColorRef::make(x.color()); });
}

}  // namespace platform::appkit
