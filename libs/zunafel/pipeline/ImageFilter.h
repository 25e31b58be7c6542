#pragma once
// Turns image addresses written in plain text into image elements: every match of
// "(https|http)?://.+\.(jpg|jpeg|bmp|gif|png)(\?\S+)?" (letter case ignored, never across a line
// break, greedy) becomes <img src="…" alt=""/>. The address is escaped for the attribute, so text
// holding quotes or ampersands cannot add markup of its own.

#include "libs/zunafel/pipeline/TextFilter.h"

namespace Zunafel {

class Pipeline::ImageFilter : public Pipeline::TextFilter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::ImageFilter";
  using TextFilter::TextFilter;
  std::string_view class_name() const override { return kClassName; }

  // A new string; `text` is not changed.
  pf::Value call() override;
};

}  // namespace Zunafel
