#include "libs/diruzirev/Layout.h"

#include "libs/diruzirev/ConstraintsTarget.h"
#include "platform/foundation/Log.h"

namespace DiruziRev {

pf::ClassInfo& Layout::klass() {
  static pf::ClassInfo& c = layout_class<Layout>("DiruziRev::Layout", TreeLayout::klass());
  return c;
}

Element Layout::default_root() {
  pf::ClassInfo* cls = targets(object_class());
  if (!cls) cls = &default_view_class();
  pf::Value made = cls->send("new");
  if (auto view = made.object_as<ak::View>()) view->set_frame(ak::Rect());
  return made;
}

pf::Value Layout::constraints(const pf::Value& view, const Body& body) {
  if (has_context()) return apply("constraints", {view}, to_block(body));
  Element root = this->view();
  return context(root, [this, view, body] { constraints(view, body); });
}

pf::ClassInfo& NSViewHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSViewHelpers>("DiruziRev::NSViewHelpers", Layout::klass());
  return c;
}

namespace {

std::shared_ptr<ak::View> view_or_throw(const pf::Value& v, const char* operation) {
  if (auto view = v.object_as<ak::View>()) return view;
  throw pf::NoMethodError::with_message(
      operation, "undefined method `" + std::string(operation) + "' for " + inspect(v));
}

}  // namespace

pf::Value NSViewHelpers::add_child(const Element& child, const pf::Dictionary& options) {
  auto parent = view_or_throw(target(), "addSubview:");
  auto view = child.object_as<ak::View>();
  if (!view) throw std::invalid_argument("addSubview: " + inspect(child) + " is not a view");
  if (const pf::Value behind = options.get("behind"); behind.truthy()) {
    parent->add_subview(view, ak::WindowOrderingMode::Below,
                        view_or_throw(behind, "addSubview:positioned:relativeTo:").get());
  } else if (const pf::Value front = options.get("in_front_of"); front.truthy()) {
    parent->add_subview(view, ak::WindowOrderingMode::Above,
                        view_or_throw(front, "addSubview:positioned:relativeTo:").get());
  } else if (options.get("z_index").truthy()) {
    pf::Log::nslog("Warning! :z_index option not supported in OS X when adding a child view");
  } else {
    parent->add_subview(view);
  }
  return pf::Value();
}

pf::Value NSViewHelpers::remove_child(const Element& child) {
  view_or_throw(child, "removeFromSuperview")->remove_from_superview();
  return pf::Value();
}

pf::Value NSViewHelpers::constraints(const pf::Value& given, const Body& body) {
  pf::Value v = given.truthy() ? given : target();
  if (v.is_symbol()) v = get_view(v);
  auto view = view_or_throw(v, "setTranslatesAutoresizingMaskIntoConstraints:");
  view->set_translates_autoresizing_mask_into_constraints(false);
  auto constraints_target = std::make_shared<ConstraintsTarget>(view);
  auto helper = std::static_pointer_cast<NSViewHelpers>(self());
  deferred(pf::Value(std::static_pointer_cast<pf::Object>(constraints_target)),
           [helper, constraints_target, body, view] {
             helper->context(pf::Value(std::static_pointer_cast<pf::Object>(constraints_target)),
                             body);
             constraints_target->apply_all_constraints(*helper, view);
           });
  return pf::Value(std::static_pointer_cast<pf::Object>(helper));
}

}  // namespace DiruziRev
