#pragma once
// The current target while a `constraints` block runs: it stands for the constrained view and
// collects the records that the block's words make. Its helper class, `ConstraintsHelpers`,
// holds the words; once the block has run, `apply_all_constraints` resolves every record and
// installs the active ones on the nearest view that contains both of their views.

#include <memory>
#include <string>
#include <vector>

#include "libs/diruzirev/BaseLayout.h"
#include "libs/diruzirev/Constraint.h"

namespace DiruziRev {

class ConstraintsTarget : public pf::Object {
 public:
  explicit ConstraintsTarget(std::shared_ptr<ak::View> view) : view_(std::move(view)) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::shared_ptr<ak::View>& view() const { return view_; }
  const std::vector<std::shared_ptr<Constraint>>& constraints() const { return constraints_; }
  std::vector<std::shared_ptr<Constraint>>& add_constraints(
      const std::vector<std::shared_ptr<Constraint>>& records);
  // Equal to itself and to the view it stands for (one-sided: the view does not say so).
  bool equals(const pf::Value& other) const;
  // Resolves each record in order and installs the platform constraints of the active ones;
  // answers every platform constraint made, record by record.
  PlatformConstraints apply_all_constraints(BaseLayout& layout,
                                            const std::shared_ptr<ak::View>& view);

 private:
  std::shared_ptr<ak::View> view_;
  std::vector<std::shared_ptr<Constraint>> constraints_;
};

// The words of a `constraints` block, reached through forwarding while a ConstraintsTarget is
// the current target.
class ConstraintsHelpers : public BaseLayout {
 public:
  ConstraintsHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  enum class Kind { Plain, Point, Size };
  std::shared_ptr<ConstraintsTarget> constraint_target();
  // Makes a record for the target's view and records it. `scale` as the value ties a width or
  // height to the other side by the view's natural aspect ratio; a view whose natural size
  // gives no finite ratio is refused (std::invalid_argument).
  std::shared_ptr<Constraint> target_constraint(const pf::Value& attribute,
                                                const pf::Value& relationship,
                                                const pf::Value& value = {},
                                                Kind kind = Kind::Plain);
  // above, below, before, after: the styled view's edge against the other view's opposite one.
  std::shared_ptr<Constraint> relative(const std::string& word, const char* attribute,
                                       const char* other_attribute, const pf::Value& other);

  // Registers the words in the class table.
  static void register_words(pf::ClassInfo& cls);
};

}  // namespace DiruziRev
