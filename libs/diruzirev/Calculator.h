#pragma once
// Calculation strings ("50%", "100% - 10", "25%+4"): a factor of a reference length plus a
// constant, parsed once per distinct string for the life of the process; and the view
// calculator, the one entry through which every amount of the frame words is resolved.
//
// An amount is a pf::Value: a number (integers and floats stay apart), a text (with "%": a
// calculation string), a symbol (`full`, `auto`, `center`, `scale`), a list, a keyed record, a
// boxed point, size or rectangle (platform/appkit/Geometry.h), nil, or a `Callable`. Elements
// are values holding a view, a window, a screen or any object that answers `frame` by name.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

class Calculator : public pf::Object {
 public:
  // From a string with its spaces already removed.
  explicit Calculator(std::string_view stripped);
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The calculator of the text with every space removed; the same object for the same key.
  static std::shared_ptr<Calculator> scan(std::string_view text);
  static std::unordered_map<std::string, std::shared_ptr<Calculator>>& memo();

  // The percentage divided by 100.0, or the whole number 0 without a percent sign.
  const pf::Value& factor() const { return factor_; }
  void set_factor(pf::Value v) { factor_ = std::move(v); }
  double constant() const { return constant_; }
  void set_constant(double v) { constant_ = v; }

  // Lenient number reading: the longest leading decimal number after leading white space
  // (sign, digits, fraction, exponent), 0.0 when there is none or it is out of range; when text
  // follows the number, underscores are dropped and the text is read again ("1_000" is 1000).
  static double read_number(std::string_view text);

 private:
  pf::Value factor_;
  double constant_ = 0;
};

// A callable amount: run against the element, which it receives as its argument; its answer is
// taken as it is.
class Callable : public pf::Object {
 public:
  using Function = std::function<pf::Value(const pf::Value& element)>;
  explicit Callable(Function fn) : fn_(std::move(fn)) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  pf::Value call(const pf::Value& element) const { return fn_(element); }

 private:
  Function fn_;
};
pf::Value callable(Callable::Function fn);

// The element's frame: a view's, window's or screen's own, else what `frame` answers by name.
ak::Rect frame_of(const pf::Value& element);

// Resolves an amount for one dimension of an element (`width`, `height`, `origin`, `center`,
// `size`, `frame`) against a full view (nil or false: the element's superview or superlayer).
// Errors: NoSuperviewError for a share without a full view; std::runtime_error for the
// calculators' own refusals; pf::NoMethodError where the element lacks what the amount asks.
pf::Value calculate(const pf::Value& view, std::string_view dimension, const pf::Value& amount,
                    const pf::Value& full_view = {});

class ViewCalculator {
 public:
  static pf::Value calculate(const pf::Value& view, std::string_view dimension,
                             const pf::Value& amount, const pf::Value& full_view = {});
  // The view's natural size, a side without one counting as 0.
  static ak::Size intrinsic_size(const ak::View& view);
  // The same for any element; pf::NoMethodError for one that has no natural size.
  static ak::Size intrinsic_size(const pf::Value& element);

  // ---- Sizes ----
  // A boxed size, or the amount itself when it is no size amount.
  static pf::Value calculate_size(const pf::Value& view, const pf::Value& amount,
                                  const pf::Value& full_view);
  static pf::Value calculate_size_from_multiple(const pf::Value& view, const pf::Value& amount,
                                                const pf::Value& full_view);
  // The unresolved width and height amounts of a list or keyed record.
  static std::pair<pf::Value, pf::Value> resolve_width_and_height(const pf::Value& view,
                                                                  const pf::Value& amount);
  // One side `scale`d from the other in the proportions of the natural size. A divisor of 0
  // is refused with a runtime error.
  static std::pair<pf::Value, pf::Value> calculate_scaled_width_height(const pf::Value& w,
                                                                       const pf::Value& h,
                                                                       const pf::Value& view,
                                                                       const pf::Value& full_view);

  // ---- Origins ----
  // The horizontal amount, the vertical amount and their offsets (nil counts as 0).
  struct Placement {
    pf::Value x, y, x_offset, y_offset;
  };
  // A boxed point, or the amount itself. Without `my_size` the element's frame size is used.
  static pf::Value calculate_origin(const pf::Value& view, std::string_view dimension,
                                    const pf::Value& amount, std::optional<ak::Size> my_size,
                                    const pf::Value& full_view);
  static pf::Value calculate_from_center(const pf::Value& view, std::string_view dimension,
                                         const ak::Size& my_size, const pf::Value& full_view);
  static pf::Value calculate_from_hash_array(const pf::Value& view, std::string_view dimension,
                                             const pf::Value& amount, const ak::Size& my_size,
                                             const pf::Value& full_view);
  static Placement calculate_from_hash(const pf::Value& view, std::string_view dimension,
                                       const pf::Value& amount, const ak::Size& my_size);
  static Placement calculate_absolute_from_hash(const pf::Value& view, std::string_view dimension,
                                                const pf::Dictionary& amount,
                                                const ak::Size& my_size);
  static Placement calculate_relative_from_hash(const pf::Value& view, std::string_view dimension,
                                                const pf::Dictionary& amount,
                                                const ak::Size& my_size);

  // ---- Frames ----
  // A boxed rectangle, or the amount itself; size first, position second.
  static pf::Value calculate_frame(const pf::Value& view, const pf::Value& amount,
                                   const pf::Value& full_view);
  static pf::Value calculate_frame_from_symbol(const pf::Value& view, const pf::Value& amount,
                                               const pf::Value& full_view);
  static pf::Value calculate_frame_from_array(const pf::Value& view, const pf::Value& amount,
                                              const pf::Value& full_view);
  static pf::Value calculate_frame_from_hash(const pf::Value& view, const pf::Value& amount,
                                             const pf::Value& full_view);
};

// Set: neither nil nor false. Present: the key exists.
bool is_set(const pf::Value& v);
// The entry of a keyed record, nil when absent.
const pf::Value& entry(const pf::Dictionary& d, std::string_view key);
// A boxed point, size or rectangle, or a type error naming the value.
ak::Point as_point(const pf::Value& v);
ak::Size as_size(const pf::Value& v);
ak::Rect as_rect(const pf::Value& v);

}  // namespace DiruziRev
