/*
 * Filters a view's constraint list by first attribute and offers the two lookups as named
 * operations on the view class. The named forms convert their single argument to an attribute,
 * call the plain functions and wrap what these return as platform values.
 */
#include "macos/app/categories/ViewConstraints.h"

#include "platform/appkit/Bindings.h"

namespace ViewConstraints {

std::vector<std::shared_ptr<ak::LayoutConstraint>> constraints_for_attribute(
    const ak::View& view, ak::LayoutAttribute attribute) {
  std::vector<std::shared_ptr<ak::LayoutConstraint>> out;
  // Tests the first attribute alone: a constraint that mentions the attribute only on its second
  // side is passed over.
  for (const auto& c : view.constraints())
    if (c->first_attribute() == attribute) out.push_back(c);
  return out;
}

std::shared_ptr<ak::LayoutConstraint> constraint_for_attribute(const ak::View& view,
                                                               ak::LayoutAttribute attribute) {
  // Stops at the first match, so later constraints on the same attribute need the plural lookup.
  for (const auto& c : view.constraints())
    if (c->first_attribute() == attribute) return c;
  return nullptr;
}

void register_operations() {
  namespace bind = ak::bind;
  namespace pf = platform::foundation;
  // A reference, so that the operations are added to the shared class object itself.
  auto& v = ak::View::klass();
  auto attribute = [](const pf::Args& a, std::string_view operation) {
    return static_cast<ak::LayoutAttribute>(bind::integer(a[0], operation));
  };
  bind::method<ak::View>(
      v, "constraintsForAttribute:", 1, [attribute](ak::View& self, const pf::Args& a) {
        // No match gives an empty array.
        pf::Array out;
        for (const auto& c :
             constraints_for_attribute(self, attribute(a, "constraintsForAttribute:")))
          out.emplace_back(std::static_pointer_cast<pf::Object>(c));
        return pf::Value(out);
      });
  bind::method<ak::View>(
      v, "constraintForAttribute:", 1, [attribute](ak::View& self, const pf::Args& a) {
        return bind::object_value(
            constraint_for_attribute(self, attribute(a, "constraintForAttribute:")));
      });
}

}  // namespace ViewConstraints
