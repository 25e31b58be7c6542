#include "common/vezodazi_zazivu/tovari/filters/LocalReferenceFilters.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/FileTypes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/html/Ascii.h"

namespace pf = platform::foundation;

namespace Tovari::Filters {

namespace {

// The prefix keeps the name the log has always shown for these filters.
void log_failure(std::string_view class_name, std::string_view what) {
  const std::string_view short_name = class_name.substr(class_name.rfind(':') + 1);
  pf::Log::nslog("Exception in HtmlRenderers::" + std::string(short_name) + ": " +
                 std::string(what));
}

// Handles every element that matches, each on its own: a failure leaves that one element as it
// was and is logged.
template <class Handle>
void each_guarded(Zunafel::Pipeline::Filter& filter, std::string_view selector, Handle&& handle) {
  for (const auto& element : filter.doc()->css(selector)) {
    try {
      handle(*element);
    } catch (const std::exception& e) {
      log_failure(filter.class_name(), e.what());
    }
  }
}

// Whether a segment of the path is "." or "..".
bool has_dot_segment(std::string_view path) {
  for (size_t dot = path.find("/."); dot != std::string_view::npos;
       dot = path.find("/.", dot + 1)) {
    const std::string_view after = path.substr(dot + 2);
    if (after.empty() || after.front() == '/' || after == "." || after.starts_with("./"))
      return true;
  }
  return false;
}

// RFC 3986 dot-segment removal on an absolute path; a ".." above the root stays at the root.
std::string remove_dot_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 1;  // after the leading "/"
  bool trailing_slash = false;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view segment = path.substr(start, slash - start);
    const bool last = slash == path.size();
    if (segment == ".") {
      trailing_slash = last;
    } else if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      trailing_slash = last;
    } else {
      segments.push_back(segment);
      trailing_slash = false;
    }
    start = slash + 1;
  }
  std::string out;
  for (const auto& s : segments) {
    out += '/';
    out += s;
  }
  if (out.empty() || trailing_slash) out += '/';
  return out;
}

pf::Value rewrite_references(Zunafel::Pipeline::Filter& filter, std::string_view selector,
                             std::string_view attribute) {
  const pf::Value& base = filter.context()->get("base_path");
  if (!base.truthy()) return pf::Value(filter.doc());
  const std::string base_path = base.to_s();
  each_guarded(filter, selector, [&](platform::html::Node& element) {
    const auto reference = element.attribute(attribute);
    if (!reference) return;
    if (auto url = local_file_url(*reference, base_path))
      element.set_attribute(attribute, std::move(*url));
  });
  return pf::Value(filter.doc());
}

// The same for one attribute of an element met in a one-pass rewrite.
void rewrite_reference(std::string_view class_name, std::string& value,
                       std::string_view base_path) {
  try {
    if (auto url = local_file_url(value, base_path)) value = std::move(*url);
  } catch (const std::exception& e) {
    log_failure(class_name, e.what());
  }
}

// Whether the reference is only a fragment ("#fn1": the footnotes' and headings' own links) or
// starts with a scheme ("https:", "mailto:"): the URL parser gives neither a path to read against
// the note's folder, and as these are most of a page's links they skip the parse.
bool names_no_local_file(std::string_view reference) {
  if (reference.empty()) return false;
  if (reference.front() == '#') return true;
  if (!platform::html::is_ascii_alpha(reference.front())) return false;
  for (size_t i = 1; i < reference.size(); ++i) {
    const char c = reference[i];
    if (c == ':') return true;
    if (!platform::html::is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Letters, digits and "-._~/": in a reference's path the URL parser reads them as themselves, and
// a file URL writes them as they stand.
bool is_plain_path(std::string_view s) {
  for (const char c : s)
    if (!platform::html::is_ascii_alnum(c) && c != '-' && c != '.' && c != '_' && c != '~' &&
        c != '/')
      return false;
  return true;
}

// The "file://" URL of an absolute path. Most paths are plain and their URL is the path behind the
// prefix; `plain_roads` false sends every path through the URL maker.
std::string file_url_text(const std::string& path, bool plain_roads) {
  if (plain_roads && is_plain_path(path)) {
    constexpr std::string_view kPrefix = "file://";
    std::string url;
    url.reserve(kPrefix.size() + path.size());
    url.append(kPrefix);
    url.append(path);
    return url;
  }
  return pf::Url::file_url(path).absolute_string();
}

// What local_file_url answers for a reference that names_no_local_file let through.
// `plain_roads` lets a plain reference (a relative or absolute path of plain bytes, which the
// parser gives back whole as the path, unless it starts with "//", a host) and a plain result skip
// the URL parse and the URL maker, which would give them back as they are.
std::optional<std::string> resolve_local_reference(std::string_view reference,
                                                   std::string_view base_path, bool plain_roads) {
  std::string joined;
  const auto join = [&](std::string_view path) {
    if (path.front() == '/') {
      joined.assign(path);
    } else {
      joined.reserve(base_path.size() + 1 + path.size());
      joined.assign(base_path);
      if (joined.empty() || joined.back() != '/') joined += '/';
      joined.append(path);
    }
  };
  if (plain_roads && !reference.empty() && !reference.starts_with("//") &&
      is_plain_path(reference)) {
    join(reference);
  } else {
    const auto parsed = pf::Url::from_string(reference);
    if (!parsed || !parsed->scheme().empty()) return std::nullopt;
    const std::string& path = parsed->path();
    if (path.empty()) return std::nullopt;
    join(path);
  }
  if (joined.front() != '/') return std::nullopt;  // the base folder was not absolute
  // Without dot segments, their removal gives the path back as it stands.
  std::string resolved = has_dot_segment(joined) ? remove_dot_segments(joined) : std::move(joined);
  // Two leading slashes would be read as a host by the URL maker.
  while (resolved.size() > 1 && resolved[1] == '/')
    resolved.erase(0, 1);
  return file_url_text(resolved, plain_roads);
}

}  // namespace

std::optional<std::string> local_file_url(std::string_view reference, std::string_view base_path) {
  if (names_no_local_file(reference)) return std::nullopt;
  return resolve_local_reference(reference, base_path, true);
}

namespace detail {

std::optional<std::string> local_file_url_parsed(std::string_view reference,
                                                 std::string_view base_path) {
  return resolve_local_reference(reference, base_path, false);
}

}  // namespace detail

std::optional<std::string> image_data_uri(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder, a device or a pipe is never read (a pipe would block the page build).
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > EmbeddedImageFilter::kMaxEmbeddedImageBytes) return std::nullopt;
  // By what the file holds: a file merely named like a picture (a link "key.png" to a private
  // key) never goes into a page that leaves the machine.
  const auto type = pf::FileTypes::mime_type_of_content(path);
  if (!type || !type->starts_with("image/")) return std::nullopt;

  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read at most one byte past the limit: a file that grew meanwhile is still refused.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() > EmbeddedImageFilter::kMaxEmbeddedImageBytes) return std::nullopt;

  const std::string encoded = pf::Data(std::move(bytes)).base64();
  std::string uri = "data:" + *type + ";base64,";
  uri.reserve(uri.size() + encoded.size() + encoded.size() / 64 + 1);
  for (size_t i = 0; i < encoded.size(); i += 64) {
    if (i > 0) uri += '\n';
    uri.append(encoded, i, 64);
  }
  return uri;
}

void rewrite_local_references(std::string_view tag,
                              std::vector<platform::html::Attribute>& attributes,
                              std::string_view base_path) {
  const bool link = tag == "a", image = tag == "img";
  if (!link && !image) return;
  for (auto& a : attributes) {
    if (link && a.name == "href")
      rewrite_reference(RewriteLocalLinksFilter::kClassName, a.value, base_path);
    else if (image && a.name == "src")
      rewrite_reference(RewriteLocalImagesFilter::kClassName, a.value, base_path);
  }
}

pf::Value RewriteLocalLinksFilter::call() {
  return rewrite_references(*this, "a[href]", "href");
}

pf::Value RewriteLocalImagesFilter::call() {
  return rewrite_references(*this, "img[src]", "src");
}

pf::Value EmbeddedImageFilter::call() {
  if (!context()->get("embed_local_images").truthy()) return pf::Value(doc());
  each_guarded(*this, "img[src]", [](platform::html::Node& element) {
    const auto source = element.attribute("src");
    if (!source) return;
    const auto url = pf::Url::from_string(*source);
    if (!url || url->scheme() != "file" || url->path().empty()) return;
    if (auto uri = image_data_uri(url->path())) element.set_attribute("src", std::move(*uri));
  });
  return pf::Value(doc());
}

}  // namespace Tovari::Filters
