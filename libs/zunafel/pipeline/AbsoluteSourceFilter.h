#pragma once
// Makes relative image sources absolute: a source that begins with "/" is resolved against the
// context's `image_base_url`, any other relative one against its `image_subpage_url`. Sources
// that begin with "http", and empty ones, are left alone.

#include "libs/zunafel/pipeline/Filter.h"

namespace Zunafel {

class Pipeline::AbsoluteSourceFilter : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::AbsoluteSourceFilter";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }

  pf::Value call() override;
  // The context's value; std::runtime_error "Missing context :<key> for <class>" when not set.
  pf::Value image_base_url() const;
  pf::Value image_subpage_url() const;
};

}  // namespace Zunafel
