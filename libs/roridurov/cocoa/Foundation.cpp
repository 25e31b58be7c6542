#include "libs/roridurov/cocoa/Foundation.h"

namespace RoridUrov {

std::optional<pf::Url> nsurl(std::string_view text, const std::optional<pf::Url>& base) {
  return base ? pf::Url::from_string(text, *base) : pf::Url::from_string(text);
}

}  // namespace RoridUrov
