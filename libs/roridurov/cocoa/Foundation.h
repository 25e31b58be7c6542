#pragma once
// Conversions between collections, URLs and texts.
//
//   if (auto url = RoridUrov::nsurl(link_text)) App::open_url(*url);
//   auto link = pf::StringObject::make("https://example.org/");
//   RoridUrov::nsurl(*link) == RoridUrov::nsurl(*link)           // the same URL, made once
//   auto path = RoridUrov::nsindexpath(pf::Array{2, 0, 5});   // indexes in order
//   auto set = RoridUrov::nsindexset(pf::Array{3, 1, 3});      // 1, 3
//   RoridUrov::escape_url("a b/é")                            // "a%20b%2F%C3%A9"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Sets.h"
#include "platform/foundation/StringObject.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlRequest.h"
#include "platform/foundation/Value.h"

namespace RoridUrov {

namespace pf = platform::foundation;

// ---- Collections -------------------------------------------------------------------------------

// An index path of the array's elements in order; a set of them (each once). Both raise
// std::runtime_error for an empty array ("An index path must have at least one index", "An index
// set must have at least one index") and std::invalid_argument for an element that is not a
// non-negative integer.
std::shared_ptr<pf::IndexPath> nsindexpath(const pf::Array& indexes);
std::shared_ptr<pf::MutableIndexSet> nsindexset(const pf::Array& indexes);
// The array's values, a repeated one once: in no promised order, or in the array's order.
std::shared_ptr<pf::Set> nsset(const pf::Array& values);
std::shared_ptr<pf::OrderedSet> nsorderedset(const pf::Array& values);

// Back to lists: a set's members in its own order, an ordered set's in order, an index set's
// indexes ascending, an index path's from position 0. (A list is what unpacks: there is no
// separate implicit conversion.)
pf::Array to_a(const pf::Set& set);
pf::Array to_a(const pf::OrderedSet& set);
pf::Array to_a(const pf::IndexSet& set);
pf::Array to_a(const pf::IndexPath& path);
inline pf::Array to_ary(const pf::IndexPath& path) {
  return to_a(path);
}

// ---- URLs --------------------------------------------------------------------------------------

// The URL the text spells, read against `base` when one is given; nothing for a text that is not
// a valid URL string (a blank in it, for one).
std::optional<pf::Url> nsurl(std::string_view text,
                             const std::optional<pf::Url>& base = std::nullopt);
// A URL is already one: the same URL.
inline const pf::Url& nsurl(const pf::Url& url) {
  return url;
}
// The file URL of a path; a relative path is read against `base` (a folder's URL ends in "/"),
// or the current folder without one. A folder that exists gets its trailing "/". Nothing for the
// empty text.
std::optional<pf::Url> fileurl(std::string_view path,
                               const std::optional<pf::Url>& base = std::nullopt);
// The same two for a text object, which remembers what they made: the first URL made of the object
// is answered again by every later call, whose base is then ignored, and the file URL is remembered
// apart from it. The memo is the object's, not its characters': another object with equal
// characters makes its own URL. A URL remembered from other characters than the object holds now
// is not answered: the URL is made again from the characters and remembered in its place. A text
// that gives no URL answers null and leaves nothing remembered, so the next call tries again.
std::shared_ptr<const pf::Url> nsurl(pf::StringObject& text,
                                     const std::optional<pf::Url>& base = std::nullopt);
std::shared_ptr<const pf::Url> fileurl(pf::StringObject& text,
                                       const std::optional<pf::Url>& base = std::nullopt);
// A GET request of the URL, immutable or mutable.
std::shared_ptr<pf::UrlRequest> nsurlrequest(const pf::Url& url);
std::shared_ptr<pf::MutableUrlRequest> nsmutableurlrequest(const pf::Url& url);

// ---- Texts -------------------------------------------------------------------------------------

// Every character but the ASCII letters and digits and "-", ".", "_" and "~" written as its UTF-8
// bytes, each "%" and two upper-case hexadecimal digits ("/" is "%2F", "é" "%C3%A9").
std::string escape_url(std::string_view text);
// Each "%" and two hexadecimal digits replaced by that byte, the bytes read as UTF-8 ("+" stays);
// nothing when they are not valid UTF-8 ("%FF").
std::optional<std::string> unescape_url(std::string_view text);
// The text in ASCII: accents removed ("Crème Brûlée" gives "Creme Brulee"), what has no ASCII
// form dropped.
std::string remove_accents(std::string_view text);

}  // namespace RoridUrov
