#pragma once
// What the frame words of views and windows share: the thirteen absolute words (`x`, `right`,
// `top`, `width`, `origin`, `center`, `frame`, ...) and the relative placement against a
// reference (`from_top_left`, `above`, `relative_to`, ...). The helper classes supply how their
// element's frame is read and written, the full view and the orientation.

#include <functional>
#include <string_view>

#include "libs/diruzirev/BaseLayout.h"
#include "libs/diruzirev/Calculator.h"

namespace DiruziRev::frame_words {

// The names of the absolute words and their second names.
inline constexpr const char* kWords[] = {"x",      "right",  "center_x", "y",      "bottom",
                                         "top",    "center_y", "width",  "height", "origin",
                                         "center", "size",   "frame"};
inline constexpr std::pair<const char*, const char*> kAliases[] = {
    {"left", "x"}, {"middle_x", "center_x"}, {"middle_y", "center_y"},
    {"w", "width"}, {"h", "height"},         {"middle", "center"}};

struct Access {
  pf::Value element;    // what the calculators resolve against (the view or the window)
  pf::Value full_view;  // nil: the element's container
  // Whether y grows upward where the element lies (nil counts as not).
  bool up = false;
  // Added to every position resolved from the full view's size (a share, `full`, `center`):
  // the origin of a screen that does not start at the origin of the global space.
  ak::Point shift;
  std::function<ak::Rect()> read;
  std::function<void(const ak::Rect&)> write;
};

// A keyed record whose `relative` entry is set, copied with `flipped` set to the value; anything
// else unchanged.
pf::Value fix_frame_value(const pf::Value& amount, const pf::Value& flipped);

// Runs one absolute word with the (already fixed) amount; answers what the word answers.
pf::Value apply(std::string_view word, const pf::Value& amount, const Access& access);

// The corner and edge words' arguments: (reference, description) from zero to two values; a
// keyed record first is the description. A description that is not set becomes empty options.
std::pair<pf::Value, pf::Value> corner_arguments(const pf::Args& args);

struct Reference {
  pf::Value element;  // the full view of the description's shares
  ak::Size size;
  ak::Point origin;   // added to the resolved frame
};

// Places a frame: resolves the description (options made relative, with `flipped` set) on the
// target or, when either axis names `reset`, on a scratch element of the target's size; adds the
// reference's origin; moves it along x and y by the placement names. Refuses a description that
// resolves to no frame and a placement value that is neither a name of its axis nor a number.
ak::Rect place(const pf::Value& description, const Reference& reference,
               const pf::Value& relative_to, const pf::Value& target,
               const std::function<pf::Value(const ak::Size&)>& make_scratch,
               const pf::Value& flipped, bool up);

// The reference given to a placement: an element id is looked up in the layout; one that names
// nothing, or a nil reference, is refused naming the value given.
pf::Value reference_element(BaseLayout& layout, const pf::Value& given);

// The placement options of a word: {x: x, y: y}.
pf::Value placement(const char* x, const char* y);

// std::invalid_argument unless least <= given <= most.
void check_arguments(const pf::Args& args, size_t least, size_t most, std::string_view name);

// A corner or edge word and where it aligns the frame on each axis.
struct Corner {
  const char* name;
  const char* x;
  const char* y;
};
// For views, whose placement counts y upward ("max" is the top)...
inline constexpr Corner kViewCorners[] = {
    {"from_top_left", "min", "max"},    {"from_top", "mid", "max"},
    {"from_top_right", "max", "max"},   {"from_left", "min", "mid"},
    {"from_center", "mid", "mid"},      {"from_right", "max", "mid"},
    {"from_bottom_left", "min", "min"}, {"from_bottom", "mid", "min"},
    {"from_bottom_right", "max", "min"}};
// ... and for layers, whose top is always the minimum y.
inline constexpr Corner kLayerCorners[] = {
    {"from_top_left", "min", "min"},    {"from_top", "mid", "min"},
    {"from_top_right", "max", "min"},   {"from_left", "min", "mid"},
    {"from_center", "mid", "mid"},      {"from_right", "max", "mid"},
    {"from_bottom_left", "min", "max"}, {"from_bottom", "mid", "max"},
    {"from_bottom_right", "max", "max"}};

// Registers, on a helper class T, `_fix_frame_value`, the absolute words and their aliases
// (`word(helper, name, arguments)`; `frame` takes up to `frame_most` arguments), and the fourteen placement words with `_calculate_frame`
// (`place(helper, f, from, relative_to)`; `default_from(helper)` is the corner words' reference).
template <class T, class Fix, class Word, class Place, class DefaultFrom>
void register_words(pf::ClassInfo& cls, Fix fix, Word word, size_t frame_most, Place place,
                    DefaultFrom default_from, const Corner (&corners)[9] = kViewCorners) {
  auto define = [&cls](const std::string& name, size_t least, size_t most, auto fn) {
    cls.define_method(name, [name, least, most, fn](pf::Object& self, const pf::Args& args,
                                                    const pf::Block&) -> pf::Value {
      check_arguments(args, least, most, name);
      return fn(dynamic_cast<T&>(self), args);
    });
  };
  define("_fix_frame_value", 1, 1, [fix](T& h, const pf::Args& a) { return fix(h, a[0]); });
  for (const char* name : kWords) {
    std::string w = name;
    define(w, 1, w == "frame" ? frame_most : 1,
           [word, w](T& h, const pf::Args& a) { return word(h, w, a); });
  }
  for (const auto& [alias, original] : kAliases)
    cls.alias_method(alias, original);
  for (const Corner& c : corners)
    define(c.name, 0, 2, [place, default_from, c](T& h, const pf::Args& a) {
      auto [from, f] = corner_arguments(a);
      if (!is_set(from)) from = default_from(h);
      return place(h, f, from, placement(c.x, c.y));
    });
  static constexpr Corner kNeighbours[] = {{"above", "reset", "above"},
                                           {"below", "reset", "below"},
                                           {"before", "before", "reset"},
                                           {"after", "after", "reset"}};
  for (const Corner& c : kNeighbours)
    define(c.name, 1, 2, [place, c](T& h, const pf::Args& a) {
      return place(h, a.size() > 1 ? a[1] : pf::Value(pf::Dictionary{}), a[0],
                   placement(c.x, c.y));
    });
  cls.alias_method("left_of", "before");
  cls.alias_method("right_of", "after");
  define("relative_to", 2, 2, [place](T& h, const pf::Args& a) {
    return place(h, a[1], a[0], placement("reset", "reset"));
  });
  define("_calculate_frame", 3, 3,
         [place](T& h, const pf::Args& a) { return place(h, a[0], a[1], a[2]); });
}

}  // namespace DiruziRev::frame_words
