// The frame words and the relative placement of views: amounts resolve against the superview,
// whose orientation decides which edge is the top.
#include "libs/diruzirev/FrameWords.h"
#include "libs/diruzirev/Layout.h"

namespace DiruziRev {

namespace {

using pf::Value;

// The word only serves the error text: a target that is no view, nil included, fails as a missing
// method of that name would, so each caller passes the message it is about to need.
std::shared_ptr<ak::View> target_view(NSViewHelpers& helper, const char* word) {
  Value t = helper.target();
  if (auto view = t.object_as<ak::View>()) return view;
  throw pf::NoMethodError::with_message(word, "undefined method `" + std::string(word) +
                                                  "' for " + inspect(t));
}

Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

}  // namespace

// The answer is the negation of the superview's own flag: a superview with y growing upward (its
// flag false) gives true, a flipped one gives false. Without a superview the answer is nil, which
// callers can tell from false but which counts as false once `truthy` is taken.
Value NSViewHelpers::is_flipped() {
  auto view = target_view(*this, "superview");
  ak::View* superview = view->superview();
  if (!superview) return Value();
  return Value(!superview->is_flipped());
}

// Plain amounts return before `is_flipped` is asked, so only a dictionary needs the target to be a
// view here.
Value NSViewHelpers::fix_frame_value(const Value& amount) {
  if (!amount.is_dictionary()) return amount;
  return frame_words::fix_frame_value(amount, is_flipped());
}

Value NSViewHelpers::frame_word(std::string_view word, const Value& amount) {
  Value fixed = fix_frame_value(amount);
  auto view = target_view(*this, "frame");
  frame_words::Access access;
  access.element = Value(std::static_pointer_cast<pf::Object>(view));
  // A view without a superview lands here as false, the same as one in a flipped superview.
  access.up = is_flipped().truthy();
  // Both closures hold the shared pointer, so the view outlives the access, and `read` fetches the
  // frame at the time of the call instead of a copy taken earlier.
  access.read = [view] { return view->frame(); };
  access.write = [view](const ak::Rect& r) { view->set_frame(r); };
  return frame_words::apply(word, fixed, access);
}

Value NSViewHelpers::calculate_frame(const Value& f, const Value& given_from,
                                     const Value& relative_to) {
  auto view = target_view(*this, "frame");
  Value from = frame_words::reference_element(*this, given_from);
  auto reference = from.object_as<ak::View>();
  if (!reference)
    throw std::runtime_error("Cannot place against " + inspect(given_from) + ": it is no view");
  frame_words::Reference r;
  r.element = from;
  r.size = reference->frame().size;
  // The reference may sit under another parent, where its frame origin would be measured in that
  // parent's space. Converting its own zero point gives the place in the coordinates the target's
  // frame uses.
  r.origin = reference->convert_point_to_view(ak::Point{}, view->superview());
  // Asked once and passed on in two forms: the value keeps nil apart from false, the bool folds
  // them together.
  const Value flipped = is_flipped();
  return ak::to_value(frame_words::place(
      f, r, relative_to, Value(std::static_pointer_cast<pf::Object>(view)),
      [](const ak::Size& s) {
        // A bare view at the zero origin with the wanted size, made on demand and attached to no
        // superview here.
        return Value(std::static_pointer_cast<pf::Object>(ak::View::make(ak::Rect(ak::Point{}, s))));
      },
      flipped, flipped.truthy()));
}

void NSViewHelpers::register_frame_words(pf::ClassInfo& cls) {
  using H = NSViewHelpers;
  cls.define_method("is_flipped", [](pf::Object& self, const pf::Args& a, const pf::Block&) {
    // Arguments are checked before the receiver is cast; the cast to a reference throws
    // `std::bad_cast` for an object that is no view helper.
    frame_words::check_arguments(a, 0, 0, "is_flipped");
    return dynamic_cast<H&>(self).is_flipped();
  });
  frame_words::register_words<H>(
      cls, [](H& h, const Value& v) { return h.fix_frame_value(v); },
      [](H& h, const std::string& word, const pf::Args& a) { return h.frame_word(word, a[0]); }, 1,
      [](H& h, const Value& f, const Value& from, const Value& how) {
        return h.calculate_frame(f, from, how);
      },
      [](H& h) { return boxed(target_view(h, "superview")->superview_ref()); });
}

}  // namespace DiruziRev
