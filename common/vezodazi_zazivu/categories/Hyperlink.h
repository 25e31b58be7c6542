#pragma once
// Link text for labels: text that shows as a link (pure blue, single underline) and carries the
// address it leads to.

#include <string>

#include "platform/foundation/AttributedString.h"
#include "platform/foundation/Url.h"

namespace Categories {

// A new attributed text holding `text`, with the link (the URL's absolute string), the blue
// foreground and the single underline over all of it; the empty text carries no attributes.
platform::foundation::AttributedString hyperlink_from_string(std::string text,
                                                             const platform::foundation::Url& url);

}  // namespace Categories
