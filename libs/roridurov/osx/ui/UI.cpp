/*
 * Turns role names, size names and image names into fonts, point sizes and images, and builds
 * ready-made labels and image views. A name is first looked up in the tables of Symbol; a symbol
 * found there names an operation in one of the two static tables here, which is then called, while
 * a number or a font name is used directly. The label and the image view take their frame size
 * from the font or image, so that is settled before the frame is set.
 */
#include "libs/roridurov/osx/ui/UI.h"

#include <functional>
#include <stdexcept>
#include <string>

#include "libs/roridurov/osx/Color.h"
#include "platform/appkit/Fonts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Object.h"

namespace RoridUrov {

namespace {

// The system font's operations by the names the tables give them.
const Table<std::function<pf::Font(double)>>& font_constructors() {
  // Built on the first call and kept until the program ends, which lets operation hand out
  // references into it.
  static const Table<std::function<pf::Font(double)>> table{
      {"systemFontOfSize:", NSFont::systemFontOfSize},
      {"boldSystemFontOfSize:", NSFont::boldSystemFontOfSize},
  };
  return table;
}

const Table<std::function<double()>>& size_queries() {
  static const Table<std::function<double()>> table{
      {"systemFontSize", NSFont::systemFontSize},
      {"smallSystemFontSize", NSFont::smallSystemFontSize},
      {"labelFontSize", NSFont::labelFontSize},
      {"buttonFontSize", NSFont::buttonFontSize},
  };
  return table;
}

// Answers a reference into the table, so the table must outlive its use. A name the table lacks is
// reported as a message NSFont does not understand.
template <class F>
const F& operation(const Table<F>& table, const std::string& name) {
  if (const F* f = table.find(name)) return *f;
  throw pf::NoMethodError(name, "NSFont");
}

// A size given as a number; nil and false are the system size.
double number_size(const pf::Value& size) {
  if (!size.truthy()) return NSFont::systemFontSize();
  if (size.is_number()) return size.as_number();
  throw std::invalid_argument("A font size must be a number, not " + size.inspect());
}

}  // namespace

namespace NSFont {
pf::Font systemFontOfSize(double size) {
  return ak::SystemFont::regular(size);
}
pf::Font boldSystemFontOfSize(double size) {
  return ak::SystemFont::bold(size);
}
double systemFontSize() {
  return ak::SystemFont::standard_size();
}
double smallSystemFontSize() {
  return ak::SystemFont::small_size();
}
double labelFontSize() {
  return ak::SystemFont::label_size();
}
double buttonFontSize() {
  return ak::SystemFont::button_size();
}
}  // namespace NSFont

double nsfontsize(const pf::Symbol& name) {
  // The entry is either a symbol, naming a size query that is run anew on each call, or a number
  // taken as points. An unknown name raises in look_in and never reaches the checks below.
  const pf::Value value = look_in(name, Symbol::nsfontsize());
  if (value.is_symbol()) return operation(size_queries(), value.as_symbol().name)();
  if (value.is_number()) return value.as_number();
  throw std::invalid_argument("The size " + inspect_name(name) +
                              " is not a number: " + value.inspect());
}

std::optional<pf::Font> nsfont(const pf::Symbol& role, const pf::Value& size) {
  const pf::Value given = size.truthy() ? size : pf::Value(NSFont::systemFontSize());
  // The size is resolved before the role, so a bad size raises even when the role is unknown.
  const double points = given.is_symbol() ? nsfontsize(given.as_symbol()) : number_size(given);
  // Asked before look_in, which raises for a missing name; a role outside the table, at size 12,
  // thus gives systemFontOfSize(12).
  if (!Symbol::nsfont().contains(role.name)) return NSFont::systemFontOfSize(points);
  const pf::Value value = look_in(role, Symbol::nsfont());
  if (value.is_symbol()) return operation(font_constructors(), value.as_symbol().name)(points);
  // The points are a plain number by now, so the overload for names passes them through unchanged.
  // Its answer may be nothing, when that font is not installed.
  if (auto name = value.text()) return nsfont(std::string_view(*name), pf::Value(points));
  throw std::invalid_argument("The font " + inspect_name(role) +
                              " is neither a constructor nor "
                              "a name: " +
                              value.inspect());
}

std::optional<pf::Font> nsfont(std::string_view name, const pf::Value& size) {
  return pf::Font::with_name(name, number_size(size));
}

std::shared_ptr<ak::Image> nsimage(std::string_view name) {
  std::shared_ptr<ak::Image> image;
  if (auto found = NSImage::imageNamed(name)) image = ak::Image::from_file(found->path);
  // Null here means either that no file was found or that the file gave no image; both end in the
  // same log line.
  if (!image) pf::Log::nslog("No image named " + std::string(name));
  return image;
}

std::shared_ptr<ak::TextField> nslabel(std::string_view text, const std::optional<pf::Font>& font) {
  const pf::Font f = font ? *font : NSFont::systemFontOfSize(NSFont::labelFontSize());
  const std::string s(text);
  // The text is measured in the same font that is set below; with two different fonts the frame
  // would no longer fit the text.
  auto label = ak::TextField::make(ak::Rect(ak::Point{}, ak::size_of_text(s, f)));
  label->set_bezeled(false);
  label->set_draws_background(false);
  label->set_editable(false);
  label->set_selectable(false);
  label->set_string_value(s);
  label->set_font(f);
  label->set_text_inset(0);  // the frame has no room to spare
  return label;
}

std::shared_ptr<ak::ImageView> nsimageview(std::string_view name) {
  auto view = ak::ImageView::make();
  view->set_image(nsimage(name));
  ak::Rect frame = view->frame();
  const ak::Size natural = view->intrinsic_content_size();
  // A negative dimension is the platform's mark for no natural size. One is enough to fall back to
  // the empty size, so (-1, 20) does not become a frame of negative width.
  frame.size = natural.width >= 0 && natural.height >= 0 ? natural : ak::Size{};
  view->set_frame(frame);
  return view;
}

}  // namespace RoridUrov
