/*
 * Attaches views to a target window and sizes or places that window in screen space. Both classes
 * look up the current target at the time of each call that needs it, and raise a missing-method
 * error if it is no window. Frame words first fix the amount, then hand `frame_words` a set of
 * closures that read and write the window's frame; placement only computes a rectangle and returns
 * it. Unlike the view helpers, the upward direction is a constant here, so no superview is
 * consulted.
 */
#include "libs/diruzirev/osx/WindowLayout.h"

#include "libs/diruzirev/FrameWords.h"
#include "libs/diruzirev/Layout.h"
#include "platform/appkit/Screen.h"
#include "platform/appkit/Window.h"

namespace DiruziRev {

namespace {

using pf::Value;

// A null pointer becomes nil rather than a value wrapping a null object, so scripts can test the
// result.
Value boxed(const std::shared_ptr<pf::Object>& o) {
  return o ? Value(o) : Value();
}

std::shared_ptr<ak::Window> target_window(NSWindowHelpers& helper, const char* word) {
  Value t = helper.target();
  if (auto window = t.object_as<ak::Window>()) return window;
  throw pf::NoMethodError::with_message(word, "undefined method `" + std::string(word) +
                                                  "' for " + inspect(t));
}

}  // namespace

pf::ClassInfo& WindowLayout::klass() {
  // The static is set on the first call only, and its initializer calls the parent's `klass()`, so
  // the parent class exists before this one is defined.
  static pf::ClassInfo& c =
      layout_class<WindowLayout>("DiruziRev::WindowLayout", TreeLayout::klass());
  return c;
}

Element WindowLayout::default_root() {
  // The window is built by sending the initializer to the class object, so a registered window
  // class answers with its own version of it.
  return registered_class_or(ak::Window::klass())
      .send("initWithContentRect:styleMask:backing:defer:",
            {ak::to_value(ak::Rect()), Value(int64_t{ak::kWindowStyleStandard}), Value(int64_t{2}),
             Value(false)});
}

Value WindowLayout::add_child(const Element& child, const pf::Dictionary& options) {
  Value t = target();
  auto window = t.object_as<ak::Window>();
  // The target is checked before the child is touched, so a failed call leaves the child where it
  // was. The error names `contentView`, the message the target would have had to answer.
  if (!window)
    throw pf::NoMethodError::with_message("contentView",
                                          "undefined method `contentView' for " + inspect(t));
  add_child_view(*window->content_view(), child, options);
  return Value();
}

Value WindowLayout::remove_child(const Element& child) {
  // The target plays no part: the child is resolved to its view and detached, so this works
  // whatever the current target is.
  child_view(child, "removeFromSuperview")->remove_from_superview();
  return Value();
}

pf::ClassInfo& NSWindowHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSWindowHelpers>("DiruziRev::NSWindowHelpers", WindowLayout::klass());
  return c;
}

Value NSWindowHelpers::screen() {
  auto window = target_window(*this, "screen");
  std::shared_ptr<ak::Screen> s = window->screen();
  // A window that is on no screen still needs something to resolve relative amounts against.
  if (!s) s = ak::Screen::main();
  return boxed(s);
}

Value NSWindowHelpers::fix_frame_value(const Value& amount) {
  // The direction is fixed, so no target is needed; this is why the method can be static.
  return frame_words::fix_frame_value(amount, Value(true));
}

Value NSWindowHelpers::frame_word(std::string_view word, const Value& amount,
                                  const Value& autosave_name) {
  Value fixed = fix_frame_value(amount);
  auto window = target_window(*this, "frame");
  frame_words::Access access;
  access.element = Value(std::static_pointer_cast<pf::Object>(window));
  access.full_view = screen();
  // Screens share one global space, so an offset within a screen needs that screen's origin added:
  // with a screen starting at x 1440, a position resolved to 100 means 1540. With no screen the
  // shift keeps its initial value.
  if (auto s = access.full_view.object_as<ak::Screen>()) access.shift = s->frame().origin;
  access.up = true;
  access.read = [window] { return window->frame(); };
  access.write = [window](const ak::Rect& r) { window->set_frame(r, true); };
  Value answer = frame_words::apply(word, fixed, access);
  // The name is set after the frame is written, so a frame kept under it wins over the one just
  // given. The answer is then read again because the earlier one may no longer match the window.
  // Other words ignore the name.
  if (word == "frame" && is_set(autosave_name)) {
    window->set_frame_autosave_name(to_s(autosave_name));
    answer = ak::to_value(window->frame());
  }
  return answer;
}

Value NSWindowHelpers::calculate_frame(const Value& f, const Value& given_from,
                                       const Value& relative_to) {
  auto window = target_window(*this, "frame");
  Value from = frame_words::reference_element(*this, given_from);
  frame_words::Reference r;
  r.element = from;
  const ak::Rect reference = frame_of(from);
  r.size = reference.size;
  // Windows and screens lie in the global space: their frames start where they are.
  if (from.object_as<ak::Window>() || from.object_as<ak::Screen>()) r.origin = reference.origin;
  return ak::to_value(frame_words::place(
      f, r, relative_to, Value(std::static_pointer_cast<pf::Object>(window)),
      [](const ak::Size& s) {
        // Never shown: it only lends its frame to the calculators.
        auto scratch = ak::Window::make(ak::Rect(ak::Point{}, s), ak::kWindowStyleBorderless);
        return Value(std::static_pointer_cast<pf::Object>(scratch));
      },
      Value(true), true));
}

void NSWindowHelpers::register_frame_words(pf::ClassInfo& cls) {
  using H = NSWindowHelpers;
  frame_words::register_words<H>(
      cls, [](H&, const Value& v) { return fix_frame_value(v); },
      [](H& h, const std::string& word, const pf::Args& a) {
        // A missing second argument becomes nil, which leaves the autosave step out.
        return h.frame_word(word, a[0], a.size() > 1 ? a[1] : Value());
      },
      2,
      [](H& h, const Value& f, const Value& from, const Value& how) {
        return h.calculate_frame(f, from, how);
      },
      [](H& h) { return h.screen(); });
}

}  // namespace DiruziRev
