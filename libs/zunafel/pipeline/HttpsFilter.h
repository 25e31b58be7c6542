#pragma once
// Switches the links that point into one site to the secure scheme: every "a" element whose
// "href" begins with the context's `http_url` (else its `base_url`) gets its leading "http:"
// replaced by "https:". The prefix goes into the selector as an escaped CSS string, so a prefix
// holding quotes or brackets selects exactly the links that begin with it.

#include "libs/zunafel/pipeline/Filter.h"

namespace Zunafel {

class Pipeline::HttpsFilter : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::HttpsFilter";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }

  // The context's "http_url" when set; else its "base_url" value, whatever it is (nil when that
  // key is missing too).
  pf::Value http_url() const;
  // Without a set `http_url`, the context must at least hold the key "http_url".
  void validate() override;
  pf::Value call() override;
};

}  // namespace Zunafel
