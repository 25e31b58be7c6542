#pragma once
// The base of filters whose input is plain text rather than a document. The text is the input's
// text form (nothing gives the empty text, a number its digits); a document is refused.

#include <string>

#include "libs/zunafel/pipeline/Filter.h"

namespace Zunafel {

class Pipeline::TextFilter : public Pipeline::Filter {
 public:
  static constexpr std::string_view kClassName = "Zunafel::Pipeline::TextFilter";

  // TypeError "text cannot be HTML" for a DocumentFragment; text that holds markup is accepted.
  explicit TextFilter(const pf::Value& text, RecordRef context = nullptr,
                      RecordRef result = nullptr);

  const std::string& text() const { return text_; }
  std::string_view class_name() const override { return kClassName; }

 private:
  std::string text_;
};

}  // namespace Zunafel
