/*
 * Builds request objects and reads and edits their header fields. Field names are matched without
 * regard to letter case when read and when set, through one helper, since the dictionary itself
 * compares keys exactly. An atomic counter numbers the requests as they are constructed.
 */
#include "platform/foundation/UrlRequest.h"

#include <strings.h>
#include <atomic>

namespace platform::foundation {

namespace {
std::atomic<uint64_t> g_next_identity{1};

bool same_field(std::string_view a, std::string_view b) {
  // A view need not end in a null byte, so equal sizes are required first and then bound the
  // comparison.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

UrlRequest::UrlRequest(Url url, UrlRequestCachePolicy policy, double timeout_interval)
    : url_(std::move(url)),
      cache_policy_(policy),
      timeout_(timeout_interval),
      identity_(g_next_identity++) {}

std::shared_ptr<UrlRequest> UrlRequest::request_with_url(const Url& url) {
  return std::make_shared<UrlRequest>(url);
}

std::optional<std::string> UrlRequest::value_for_http_header_field(std::string_view field) const {
  if (!headers_) return std::nullopt;
  for (const auto& [name, value] : *headers_)
    if (same_field(name, field)) return value.to_s();
  return std::nullopt;
}

ClassInfo& UrlRequest::klass() {
  static ClassInfo& c = ClassRegistry::define("NSURLRequest");
  return c;
}

ClassInfo& MutableUrlRequest::klass() {
  static ClassInfo& c = ClassRegistry::define("NSMutableURLRequest", &UrlRequest::klass());
  return c;
}

std::string UrlRequest::description() const {
  return "<" + object_class().name() + " " + url_.absolute_string() + ">";
}

void MutableUrlRequest::set_value_for_http_header_field(std::optional<std::string> value,
                                                        std::string_view field) {
  if (!headers_) headers_.emplace();
  // keys() returns a copy, so erasing does not disturb this loop. Setting "accept" over "Accept"
  // leaves one field, spelled "accept" and last in the order.
  for (const auto& name : headers_->keys()) {
    if (same_field(name, field)) {
      headers_->erase(name);
      break;
    }
  }
  if (value) headers_->set(std::string(field), Value(std::move(*value)));
}

}  // namespace platform::foundation
