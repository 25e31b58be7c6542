#pragma once
// Extensions of platform types, as free functions: position access and iteration over index
// paths, reading and writing a user-defaults object by key, and a readable text form of URL
// requests.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"

namespace Kamuvet {

namespace pf = platform::foundation;

// The index at the position (kIndexNotFound past the end); std::invalid_argument for a position
// that is not an integer (a text, or 1.0).
int64_t at(const pf::IndexPath& path, const pf::Value& position);
// Calls the block with each index in order; answers the path.
const pf::IndexPath& each(const pf::IndexPath& path, const std::function<void(int64_t)>& block);

// The value stored under the key's text form, as it is.
pf::Value at(const pf::UserDefaults& defaults, const pf::Value& key);
// Stores the value under the key's text form (nil removes it) and flushes; answers the flush's
// result. A value the defaults refuse is not stored and nothing is flushed: false.
bool set(pf::UserDefaults& defaults, const pf::Value& key, const pf::Value& value);

// "#<NSURLRequest:<id> - url: <url>,\n    headers: <headers>,\n    cache policy: <n>,
// Pipelining: <true|false>, main doc url: <url or nothing>,    timeout: <seconds>, network
// service type: <n> >", the headers as their inspection text (nil without any).
std::string to_s(const pf::UrlRequest& request);

}  // namespace Kamuvet
