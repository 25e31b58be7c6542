/*
 * Turns the words of a constraint block, such as `left` or `above`, into Constraint records and
 * later into installed platform constraints. The attribute and relative words check their
 * arguments and go through target_constraint or relative, which find the current
 * ConstraintsTarget, build a record for its view and append it to that target's list. That list is
 * the state the words share, so records keep the order in which the words ran.
 * apply_all_constraints has to come after the words, since it resolves just the records collected
 * by then, and it leaves the list in place.
 */
#include "libs/diruzirev/ConstraintsTarget.h"

#include <cmath>

#include "libs/diruzirev/Calculator.h"

namespace DiruziRev {

// The reference is a function-local static, so `define` runs once, on first use, and later calls
// answer the same ClassInfo.
pf::ClassInfo& ConstraintsTarget::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("DiruziRev::ConstraintsTarget");
  return c;
}

// Appends without looking for duplicates, so a record given twice is resolved twice. The answer is
// the live list and not a copy: changing it changes what apply_all_constraints will see. `records`
// must not be this target's own list, because a vector can't insert a range of itself.
std::vector<std::shared_ptr<Constraint>>& ConstraintsTarget::add_constraints(
    const std::vector<std::shared_ptr<Constraint>>& records) {
  constraints_.insert(constraints_.end(), records.begin(), records.end());
  return constraints_;
}

// Two targets are equal only when they are the same object, even if both stand for one view. Any
// other object is compared by address with the view, and a value that holds no object is never
// equal.
bool ConstraintsTarget::equals(const pf::Value& other) const {
  if (!other.is_object()) return false;
  if (auto target = other.object_as<ConstraintsTarget>()) return target.get() == this;
  return other.as_object() == view_;
}

PlatformConstraints ConstraintsTarget::apply_all_constraints(
    BaseLayout& layout, const std::shared_ptr<ak::View>& view) {
  PlatformConstraints all;
  for (const auto& record : constraints_) {
    const PlatformConstraints& made = record->resolve_all(layout, view);
    for (const auto& platform : made) {
      // `active` is read for each platform constraint, not once per record. An inactive one is not
      // installed but still joins the answer.
      if (record->active().truthy()) {
        // Without a common ancestor there is no view to hold the constraint, so it is left
        // uninstalled without an error and is still answered.
        if (auto holder = record->common_ancestor()) holder->add_constraint(platform);
      }
      all.push_back(platform);
    }
  }
  return all;
}

pf::ClassInfo& ConstraintsHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<ConstraintsHelpers>("DiruziRev::ConstraintsHelpers", BaseLayout::klass());
  return c;
}

// Throws ApplyError when the current target is of another type, so the words can use the result
// without a null test.
std::shared_ptr<ConstraintsTarget> ConstraintsHelpers::constraint_target() {
  auto t = target().object_as<ConstraintsTarget>();
  if (!t) throw ApplyError("Constraint words need a constraints target, not " + inspect(target()));
  return t;
}

// The record joins the target's list as the last step, so a refused attribute or ratio throws with
// the list unchanged.
std::shared_ptr<Constraint> ConstraintsHelpers::target_constraint(const pf::Value& attribute,
                                                                  const pf::Value& relationship,
                                                                  const pf::Value& value,
                                                                  Kind kind) {
  auto ct = constraint_target();
  pf::Value view(std::static_pointer_cast<pf::Object>(ct->view()));
  std::shared_ptr<Constraint> record;
  // The kind picks the class of the record: point words carry a pair of attributes, size words the
  // symbol `size`, and the rest a single attribute.
  switch (kind) {
    case Kind::Plain:
      record = Constraint::make(view, attribute, relationship);
      break;
    case Kind::Point:
      record = PointConstraint::make(view, attribute, relationship);
      break;
    case Kind::Size:
      record = SizeConstraint::make(view, attribute, relationship);
      break;
  }
  // With a natural size of 200 by 100, `scale` for `width` ties it to the view's own height times
  // 2, and for `height` to its own width times 0.5.
  if (is_sym(value, "scale")) {
    ak::Size natural = ViewCalculator::intrinsic_size(*constraint_target()->view());
    const bool width = is_sym(attribute, "width");
    // Only these two attributes have another side to scale from. `size` is refused here, and so
    // are the point pairs, which are arrays and match no symbol.
    if (!width && !is_sym(attribute, "height"))
      throw std::runtime_error("Cannot apply :scale relationship to " + to_s(attribute));
    double ratio = width ? natural.width / natural.height : natural.height / natural.width;
    // Floating-point division by zero raises nothing by itself: a natural height of 0 gives
    // infinity for `width`, or NaN if the width is 0 too. Both are stopped here before they become
    // a multiplier.
    if (!std::isfinite(ratio))
      throw std::invalid_argument("Cannot apply :scale relationship to " + to_s(attribute) +
                                  ": the natural size " + ak::to_string(natural) + " of " +
                                  ct->view()->description() + " gives no finite ratio");
    record->equals(sym("self"), sym(width ? "height" : "width")).times(pf::Value(ratio));
  } else if (value.truthy()) {
    // Without a truthy value the record gets no right-hand side here. The caller can still supply
    // one through the answered record, which is the same object the target holds.
    record->equals(value);
  }
  ct->add_constraints({record});
  return record;
}

// Ties one edge of the target's view to an edge of `other` by equality. The test of `other` comes
// first, so a refused call records nothing; `word` serves only its message.
std::shared_ptr<Constraint> ConstraintsHelpers::relative(const std::string& word,
                                                         const char* attribute,
                                                         const char* other_attribute,
                                                         const pf::Value& other) {
  if (!other.truthy())
    throw std::invalid_argument("`" + inspect(other) + "` is not a valid target for making a `" +
                                word + "` constraint.");
  auto ct = constraint_target();
  auto record = Constraint::make(pf::Value(std::static_pointer_cast<pf::Object>(ct->view())),
                                 sym(attribute), sym("equal"));
  record->equals(other, sym(other_attribute));
  ct->add_constraints({record});
  return record;
}

namespace {

// Reading past the end gives a default value instead of undefined behaviour; this is how an
// omitted value or relationship reaches target_constraint.
pf::Value arg(const pf::Args& args, size_t i) {
  return i < args.size() ? args[i] : pf::Value();
}

// Both bounds are inclusive. Equal bounds print as one number, as in `expected 1`, and others as a
// range, as in `expected 0..2`.
void check_arity(const pf::Args& args, size_t most, const std::string& word, size_t least = 0) {
  if (args.size() < least || args.size() > most)
    throw std::invalid_argument("wrong number of arguments for " + word + " (given " +
                                std::to_string(args.size()) + ", expected " +
                                (least == most
                                     ? std::to_string(most)
                                     : std::to_string(least) + ".." + std::to_string(most)) +
                                ")");
}

pf::Value record_value(const std::shared_ptr<Constraint>& r) {
  return pf::Value(std::static_pointer_cast<pf::Object>(r));
}

// The reference form of dynamic_cast throws std::bad_cast if a word is called on an object that is
// not a ConstraintsHelpers.
ConstraintsHelpers& helpers(pf::Object& self) {
  return dynamic_cast<ConstraintsHelpers&>(self);
}

}  // namespace

// The registered closures outlive this call, so they capture names, attributes and relations by
// value. Only the local helpers, which finish here, hold `cls` by reference.
void ConstraintsHelpers::register_words(pf::ClassInfo& cls) {
  using K = Kind;
  cls.define_method(
      "constraint_target", [](pf::Object& self, const pf::Args& args, const pf::Block&) {
        check_arity(args, 0, "constraint_target");
        return pf::Value(std::static_pointer_cast<pf::Object>(helpers(self).constraint_target()));
      });

  // A word over an attribute (a symbol or a pair of symbols): `word(value, relationship)`, and
  // its min_ and max_ forms with `gte` and `lte`.
  auto define_word = [&cls](const std::vector<std::string>& names, pf::Value attribute, K kind,
                            const std::vector<std::string>& min_names,
                            const std::vector<std::string>& max_names) {
    for (const std::string& name : names) {
      cls.define_method(
          name, [name, attribute, kind](pf::Object& self, const pf::Args& args, const pf::Block&) {
            // Callers give the value first and the relationship second, the reverse of
            // target_constraint's parameters, hence the swapped indexes. `left(10, :gte)` passes
            // `gte` as the relationship and 10 as the value.
            check_arity(args, 2, name);
            return record_value(
                helpers(self).target_constraint(attribute, arg(args, 1), arg(args, 0), kind));
          });
    }
    // The bounded forms fix the relation and so take one argument: `min_left(10)` relates left to
    // 10 by `gte`, and a second argument is refused.
    auto bounded = [&cls, attribute, kind](const std::vector<std::string>& forms,
                                           const char* relation) {
      for (const std::string& name : forms) {
        cls.define_method(name, [name, attribute, kind, relation](
                                    pf::Object& self, const pf::Args& args, const pf::Block&) {
          check_arity(args, 1, name);
          return record_value(
              helpers(self).target_constraint(attribute, sym(relation), arg(args, 0), kind));
        });
      }
    };
    bounded(min_names, "gte");
    bounded(max_names, "lte");
  };

  define_word({"left", "x"}, sym("left"), K::Plain, {"min_left", "min_x"}, {"max_left", "max_x"});
  define_word({"leading"}, sym("leading"), K::Plain, {"min_leading"}, {"max_leading"});
  define_word({"center_x"}, sym("center_x"), K::Plain, {"min_center_x"}, {"max_center_x"});
  define_word({"right"}, sym("right"), K::Plain, {"min_right"}, {"max_right"});
  define_word({"trailing"}, sym("trailing"), K::Plain, {"min_trailing"}, {"max_trailing"});
  define_word({"top", "y"}, sym("top"), K::Plain, {"min_top", "min_y"}, {"max_top", "max_y"});
  define_word({"center_y"}, sym("center_y"), K::Plain, {"min_center_y"}, {"max_center_y"});
  define_word({"bottom"}, sym("bottom"), K::Plain, {"min_bottom"}, {"max_bottom"});
  define_word({"baseline"}, sym("baseline"), K::Plain, {"min_baseline"}, {"max_baseline"});
  define_word({"width", "w"}, sym("width"), K::Plain, {"min_width"}, {"max_width"});
  // `height` always relates by equality; its min_ and max_ forms set their own relation.
  define_word({}, sym("height"), K::Plain, {"min_height"}, {"max_height"});
  for (const std::string name : {"height", "h"}) {
    cls.define_method(name, [name](pf::Object& self, const pf::Args& args, const pf::Block&) {
      check_arity(args, 2, name);
      return record_value(
          helpers(self).target_constraint(sym("height"), sym("equal"), arg(args, 0)));
    });
  }
  define_word({"size"}, sym("size"), K::Size, {"min_size"}, {"max_size"});
  auto point = [](const char* a, const char* b) { return pf::Value(pf::Array{sym(a), sym(b)}); };
  // A point word makes a new pair on every call.
  struct PointWord {
    std::vector<std::string> names, mins, maxes;
    const char* a;
    const char* b;
  };
  const PointWord point_words[] = {
      {{"center"}, {"min_center"}, {"max_center"}, "center_x", "center_y"},
      {{"top_left", "origin"},
       {"min_top_left", "min_origin"},
       {"max_top_left", "max_origin"},
       "left",
       "top"},
      {{"top_right"}, {"min_top_right"}, {"max_top_right"}, "right", "top"},
      {{"bottom_left"}, {"min_bottom_left"}, {"max_bottom_left"}, "left", "bottom"},
      {{"bottom_right"}, {"min_bottom_right"}, {"max_bottom_right"}, "right", "bottom"},
  };
  for (const PointWord& w : point_words) {
    // A null `relation` marks the plain form, which takes the relationship from its second
    // argument; the bounded forms fix it and allow one argument.
    auto define_point = [&cls, &point, &w](const std::vector<std::string>& names,
                                           const char* relation) {
      // Copied out of `w` because the table is a local array that is gone when the closures run.
      // The pointers stay valid, as they refer to string literals.
      const char* a = w.a;
      const char* b = w.b;
      for (const std::string& name : names) {
        const size_t most = relation ? 1 : 2;
        cls.define_method(name, [name, a, b, relation, most, point](
                                    pf::Object& self, const pf::Args& args, const pf::Block&) {
          check_arity(args, most, name);
          pf::Value rel = relation ? sym(relation) : arg(args, 1);
          return record_value(
              helpers(self).target_constraint(point(a, b), rel, arg(args, 0), K::Point));
        });
      }
    };
    define_point(w.names, nullptr);
    define_point(w.mins, "gte");
    define_point(w.maxes, "lte");
  }

  struct RelativeWord {
    std::vector<std::string> names;
    std::string word;
    const char* attribute;
    const char* other;
  };
  const RelativeWord relative_words[] = {
      {{"above"}, "above", "bottom", "top"},
      {{"below"}, "below", "top", "bottom"},
      {{"before", "left_of"}, "before", "right", "left"},
      {{"after", "right_of"}, "after", "left", "right"},
  };
  for (const RelativeWord& w : relative_words) {
    for (const std::string& name : w.names) {
      // An alias reports under two names: `left_of()` is refused as `left_of` for its argument
      // count, while `left_of(nil)` is refused as `before`.
      std::string word = w.word;
      const char* attribute = w.attribute;
      const char* other = w.other;
      cls.define_method(name, [name, word, attribute, other](pf::Object& self, const pf::Args& args,
                                                             const pf::Block&) {
        // The lower bound of 1 is what makes `args[0]` valid to read below.
        check_arity(args, 1, name, 1);
        return record_value(helpers(self).relative(word, attribute, other, args[0]));
      });
    }
  }
}

}  // namespace DiruziRev
