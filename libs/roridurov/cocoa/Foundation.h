#pragma once
// URLs from texts, as the preferences window's link field opens them.
//
//   if (auto url = RoridUrov::nsurl(link_text)) App::open_url(*url);

#include <optional>
#include <string_view>

#include "platform/foundation/Url.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// The URL the text spells, read against `base` when one is given; nothing for a text that is not
// a valid URL string (a blank in it, for one). The same text always gives the same URL.
std::optional<pf::Url> nsurl(std::string_view text,
                             const std::optional<pf::Url>& base = std::nullopt);
// A URL is already one: the same URL.
inline const pf::Url& nsurl(const pf::Url& url) {
  return url;
}

}  // namespace RoridUrov
