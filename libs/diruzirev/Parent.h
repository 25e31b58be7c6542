#pragma once
// A read-only proxy of the element that encloses the current target: its geometry, read afresh
// at every call, or nil where the element (or a value on the way) does not answer.

#include <initializer_list>
#include <string_view>

#include "libs/diruzirev/DiruziRev.h"

namespace DiruziRev {

class Parent : public pf::Object {
 public:
  explicit Parent(pf::Value element) : element_(std::move(element)) {}
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const pf::Value& element() const { return element_; }
  pf::Value frame() const { return try_({"frame"}); }
  pf::Value origin() const { return try_({"frame", "origin"}); }
  pf::Value size() const { return try_({"frame", "size"}); }
  pf::Value x() const { return try_({"frame", "origin", "x"}); }
  pf::Value y() const { return try_({"frame", "origin", "y"}); }
  pf::Value width() const { return try_({"frame", "size", "width"}); }
  pf::Value height() const { return try_({"frame", "size", "height"}); }
  // Half the width and height, measured from the element's own origin.
  pf::Value center_x() const;
  pf::Value center_y() const;
  pf::Value center() const;

 protected:
  // Sends the names one after the other from the element; nil at the first that is not answered.
  pf::Value try_(std::initializer_list<std::string_view> names) const;

 private:
  pf::Value element_;
};

}  // namespace DiruziRev
