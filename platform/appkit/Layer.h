#pragma once
// Layers: a model of rectangles of our own, arranged in trees like views but drawn by nothing.
// A layer has a frame in its superlayer's coordinates, an ordered list of sublayers (the last
// one is frontmost) and knows its superlayer without holding it. A gradient layer adds a list of
// colours. Layers are made with `make` (by name: the class-level "layer" or "new" of "CALayer"
// and "CAGradientLayer") and held by shared pointers.

#include <memory>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"
#include "platform/foundation/Color.h"

namespace platform::appkit {

// A colour as the layers take it: the drawing system's reference form of a colour object (by
// name, the "CGColor" of an "NSColor"). Two references to equal colours are equal.
class ColorRef : public PlatformObject {
 public:
  explicit ColorRef(pf::Color color) : color_(std::move(color)) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;
  const pf::Color& color() const { return color_; }
  static pf::Value make(const pf::Color& color);

 private:
  pf::Color color_;
};

class Layer : public PlatformObject {
 public:
  Layer() = default;
  ~Layer() override;
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  static std::shared_ptr<Layer> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  const Rect& frame() const { return frame_; }
  void set_frame(const Rect& frame) { frame_ = frame; }
  // The frame's size at the origin.
  Rect bounds() const { return Rect(Point{}, frame_.size); }

  Layer* superlayer() const { return superlayer_; }
  std::shared_ptr<Layer> superlayer_ref() const;
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  // Appends as the frontmost sublayer, taking the layer from its former superlayer first. A
  // layer cannot hold itself or one of its ancestors (std::invalid_argument).
  void add_sublayer(const std::shared_ptr<Layer>& layer);
  void remove_from_superlayer();
  // The top layer of the tree that holds this one (itself when it has no superlayer).
  const Layer& root_layer() const;

  // A point of this layer's coordinates in `other`'s; a null `other` gives the coordinates of
  // the tree's top layer. Layers of two trees cannot be related (std::invalid_argument).
  Point convert_point_to_layer(const Point& point, const Layer* other) const;

 private:
  // The offset of this layer's origin in the coordinates of the tree's top layer.
  Point origin_in_root() const;

  Rect frame_;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Layer* superlayer_ = nullptr;
};

class GradientLayer : public Layer {
 public:
  static std::shared_ptr<GradientLayer> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The colours as given: colour references, colour objects or any other values.
  const pf::Array& colors() const { return colors_; }
  void set_colors(pf::Array colors) { colors_ = std::move(colors); }

 private:
  pf::Array colors_;
};

// The operation tables of "CALayer" and "CAGradientLayer" (made by the view layer's
// registration).
void register_layers();

}  // namespace platform::appkit
