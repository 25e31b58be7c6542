/*
 * Turns lists, texts and paths into index paths, sets, URLs and requests, and back again. The
 * collection builders pass elements through index_of, which refuses bad values before anything is
 * returned. The URL makers come in pairs: a plain form that computes the URL, and a form for text
 * objects that wraps it in remembered and keeps the result in the object's associated data. The
 * text functions work byte by byte on UTF-8 and share no state.
 */
#include "libs/roridurov/cocoa/Foundation.h"

#include <filesystem>
#include <stdexcept>

#include "platform/foundation/Text.h"

namespace RoridUrov {

namespace {

uint64_t index_of(const pf::Value& value) {
  // The sign is tested before the cast, since -1 would otherwise turn into 18446744073709551615
  // and pass as an index.
  if (!value.is_integer() || value.as_integer() < 0)
    throw std::invalid_argument("An index must be a non-negative integer, not " + value.inspect());
  return static_cast<uint64_t>(value.as_integer());
}

// Answers 0 to 15, so 'b' gives 11, or -1 for other characters; unescape_url relies on that
// negative answer to leave a stray "%" alone.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_directory(const std::string& path) {
  // The error_code overload answers false for a path that is absent or cannot be examined, where
  // the other overload would throw.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// What a text object remembers of one of the two conversions: the URL and the characters it was
// made from.
struct UrlMemo {
  std::string made_from;
  std::shared_ptr<const pf::Url> url;
};

// The keys of the two memos among the object's associated data (their addresses).
char kUrlMemoKey;
// Two separate variables have two addresses, so the plain URL and the file URL of one text never
// replace each other. Their contents are not read.
char kFileUrlMemoKey;

template <class Make>
std::shared_ptr<const pf::Url> remembered(pf::StringObject& text, const void* key, Make make) {
  // The cast is unchecked: only a UrlMemo may ever be stored under these two keys.
  auto memo = std::static_pointer_cast<UrlMemo>(text.associated(key));
  if (memo && memo->made_from == text.string()) return memo->url;
  std::optional<pf::Url> made = make(text.string());
  // Returning before set_associated leaves an earlier memo in place; it is answered again if the
  // text goes back to the characters in made_from.
  if (!made) return nullptr;
  auto url = std::make_shared<const pf::Url>(std::move(*made));
  text.set_associated(key, std::make_shared<UrlMemo>(UrlMemo{text.string(), url}));
  return url;
}

}  // namespace

// ---- Collections -------------------------------------------------------------------------------

std::shared_ptr<pf::IndexPath> nsindexpath(const pf::Array& indexes) {
  if (indexes.empty()) throw std::runtime_error("An index path must have at least one index");
  std::shared_ptr<pf::IndexPath> path;
  // The first index starts the path and each later one extends it: 2, 0, 5 gives [2], then [2, 0],
  // then [2, 0, 5].
  for (const pf::Value& v : indexes)
    path = path ? path->by_adding_index(index_of(v))
                : pf::IndexPath::index_path_with_index(index_of(v));
  return path;
}

std::shared_ptr<pf::MutableIndexSet> nsindexset(const pf::Array& indexes) {
  if (indexes.empty()) throw std::runtime_error("An index set must have at least one index");
  auto set = std::make_shared<pf::MutableIndexSet>();
  for (const pf::Value& v : indexes)
    set->add_index(index_of(v));
  return set;
}

std::shared_ptr<pf::Set> nsset(const pf::Array& values) {
  return pf::Set::set_with_array(values);
}

std::shared_ptr<pf::OrderedSet> nsorderedset(const pf::Array& values) {
  return pf::OrderedSet::ordered_set_with_array(values);
}

pf::Array to_a(const pf::Set& set) {
  return set.all_objects();
}

pf::Array to_a(const pf::OrderedSet& set) {
  return set.array();
}

pf::Array to_a(const pf::IndexSet& set) {
  pf::Array out;
  set.enumerate_indexes([&](uint64_t index, bool&) { out.emplace_back(index); });
  return out;
}

pf::Array to_a(const pf::IndexPath& path) {
  pf::Array out;
  for (size_t i = 0; i < path.length(); ++i)
    out.emplace_back(path.index_at_position(i));
  return out;
}

// ---- URLs --------------------------------------------------------------------------------------

std::optional<pf::Url> nsurl(std::string_view text, const std::optional<pf::Url>& base) {
  return base ? pf::Url::from_string(text, *base) : pf::Url::from_string(text);
}

std::optional<pf::Url> fileurl(std::string_view path, const std::optional<pf::Url>& base) {
  // This test has to come first, because front() and back() below are undefined on an empty
  // string.
  if (path.empty()) return std::nullopt;
  std::string p(path);
  // A relative path whose base is not a file URL skips this branch and is read against the current
  // folder.
  if (p.front() != '/' && base && base->is_file_url()) {
    // The path escaped as a relative reference, then read against the base.
    const std::string escaped = pf::Url::file_url("/" + p).absolute_string();
    std::string reference = escaped.substr(std::string("file:///").size());
    const std::string& base_path = base->path();
    // A base path without a final "/" names a file, so the folder holding that file is used.
    const std::string folder = !base_path.empty() && base_path.back() == '/'
                                   ? base_path
                                   : base->deleting_last_path_component().path();
    // The disk is asked with the unescaped p, while the slash goes onto the escaped reference;
    // without it, later references would resolve beside the folder instead of inside it.
    if (reference.back() != '/' && is_directory(folder + p)) reference += '/';
    return base->resolve(reference);
  }
  if (p.front() != '/') {
    std::error_code ec;
    p = (std::filesystem::current_path(ec) / p).string();
  }
  if (p.back() != '/' && is_directory(p)) p += '/';
  return pf::Url::file_url(p);
}

std::shared_ptr<const pf::Url> nsurl(pf::StringObject& text, const std::optional<pf::Url>& base) {
  return remembered(text, &kUrlMemoKey, [&](std::string_view t) { return nsurl(t, base); });
}

std::shared_ptr<const pf::Url> fileurl(pf::StringObject& text, const std::optional<pf::Url>& base) {
  return remembered(text, &kFileUrlMemoKey, [&](std::string_view t) { return fileurl(t, base); });
}

std::shared_ptr<pf::UrlRequest> nsurlrequest(const pf::Url& url) {
  return pf::UrlRequest::request_with_url(url);
}

std::shared_ptr<pf::MutableUrlRequest> nsmutableurlrequest(const pf::Url& url) {
  return std::make_shared<pf::MutableUrlRequest>(url);
}

// ---- Texts -------------------------------------------------------------------------------------

std::string escape_url(std::string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Plain char may be signed, and a negative value would index outside kDigits. As unsigned,
    // 0xC3 splits into 12 and 3 and gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    }
  }
  return out;
}

std::optional<std::string> unescape_url(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hexadecimal digits after it is copied as it stands, so "100%" comes back
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      // Together with the loop's own step this passes the whole escape. Decoded bytes are not
      // scanned again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  // The decoded form is used only as a validity check; the bytes themselves are returned.
  if (!pf::encoding::decode(bytes, "UTF-8")) return std::nullopt;
  return bytes;
}

std::string remove_accents(std::string_view text) {
  return pf::text::to_ascii(text);
}

}  // namespace RoridUrov
