/*
 * Replaces each image address in the text with an image element and answers the new string. The
 * pattern is static, so it is built on the first call and shared by later ones.
 */
#include "libs/zunafel/pipeline/ImageFilter.h"

#include "platform/foundation/Text.h"
#include "platform/html/Serializer.h"

namespace Zunafel {

pf::Value Pipeline::ImageFilter::call() {
  static const pf::RegularExpression pattern(
      R"((https|http)?://.+\.(jpg|jpeg|bmp|gif|png)(\?\S+)?)",
      pf::RegularExpression::CaseInsensitive);
  return pf::Value(pattern.replace(text(), [](const pf::RegularExpression::Match& m) {
    return "<img src=\"" + platform::html::escape_attribute_value(m.text) + "\" alt=\"\"/>";
  }));
}

}  // namespace Zunafel
