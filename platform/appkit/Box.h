#pragma once
// A box: a view that groups others, with a title, a title position, a box type and a border
// type. Only the custom kind without a border is drawn in this layer: it shows its background
// colour when it has one, and never its title.

#include <memory>
#include <string>

#include "platform/appkit/View.h"

namespace platform::appkit {

enum class BoxType : int { Primary = 0, Separator = 2, Custom = 4 };
enum class BorderType : int { NoBorder = 0, Line = 1, Bezel = 2, Groove = 3 };
enum class TitlePosition : int {
  NoTitle = 0,
  AboveTop = 1,
  AtTop = 2,
  BelowTop = 3,
  AboveBottom = 4,
  AtBottom = 5,
  BelowBottom = 6
};

class Box : public View {
 public:
  Box();
  static std::shared_ptr<Box> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::string& title() const { return title_; }
  void set_title(std::string title) { title_ = std::move(title); }
  TitlePosition title_position() const { return title_position_; }
  void set_title_position(TitlePosition position) { title_position_ = position; }
  BoxType box_type() const { return box_type_; }
  void set_box_type(BoxType type) { box_type_ = type; }
  BorderType border_type() const { return border_type_; }
  void set_border_type(BorderType type) { border_type_ = type; }

 private:
  std::string title_ = "Title";
  TitlePosition title_position_ = TitlePosition::AtTop;
  BoxType box_type_ = BoxType::Primary;
  BorderType border_type_ = BorderType::Line;
};

}  // namespace platform::appkit
