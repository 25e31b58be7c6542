#pragma once
// URL requests: what is to be loaded and how ("NSURLRequest" and "NSMutableURLRequest" in the
// class registry). Nothing here loads anything.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

// The platform's cache policies and network service types, numbered as the platform numbers
// them.
enum class UrlRequestCachePolicy : int64_t {
  UseProtocolCachePolicy = 0,
  ReloadIgnoringLocalCacheData = 1,
  ReturnCacheDataElseLoad = 2,
  ReturnCacheDataDontLoad = 3,
  ReloadIgnoringLocalAndRemoteCacheData = 4,
  ReloadRevalidatingCacheData = 5,
};
enum class UrlRequestNetworkServiceType : int64_t {
  Default = 0,
  VoIP = 1,
  Video = 2,
  Background = 3,
  Voice = 4,
  ResponsiveData = 6,
  AVStreaming = 8,
  ResponsiveAV = 9,
  CallSignaling = 11,
};

class UrlRequest : public Object {
 public:
  // A GET request with the protocol's cache policy and a time-out of 60 seconds.
  explicit UrlRequest(Url url,
                      UrlRequestCachePolicy policy = UrlRequestCachePolicy::UseProtocolCachePolicy,
                      double timeout_interval = 60.0);
  static std::shared_ptr<UrlRequest> request_with_url(const Url& url);

  const Url& url() const { return url_; }
  const std::string& http_method() const { return method_; }
  // The header fields in the order they were set; nothing when none was ever set.
  const std::optional<Dictionary>& all_http_header_fields() const { return headers_; }
  // A field's value, its name compared without regard to letter case.
  std::optional<std::string> value_for_http_header_field(std::string_view field) const;
  UrlRequestCachePolicy cache_policy() const { return cache_policy_; }
  bool http_should_use_pipelining() const { return pipelining_; }
  const std::optional<Url>& main_document_url() const { return main_document_url_; }
  double timeout_interval() const { return timeout_; }
  UrlRequestNetworkServiceType network_service_type() const { return service_type_; }

  // The object's identity number: distinct for every request made in this process.
  uint64_t identity_number() const { return identity_; }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

 protected:
  Url url_;
  std::string method_ = "GET";
  std::optional<Dictionary> headers_;
  UrlRequestCachePolicy cache_policy_;
  bool pipelining_ = false;
  std::optional<Url> main_document_url_;
  double timeout_;
  UrlRequestNetworkServiceType service_type_ = UrlRequestNetworkServiceType::Default;
  uint64_t identity_;
};

class MutableUrlRequest : public UrlRequest {
 public:
  using UrlRequest::UrlRequest;

  void set_url(Url url) { url_ = std::move(url); }
  void set_http_method(std::string method) { method_ = std::move(method); }
  // Sets a field, replacing one of the same name (letter case aside); no value removes it.
  void set_value_for_http_header_field(std::optional<std::string> value, std::string_view field);
  void set_all_http_header_fields(std::optional<Dictionary> fields) {
    headers_ = std::move(fields);
  }
  void set_cache_policy(UrlRequestCachePolicy policy) { cache_policy_ = policy; }
  void set_http_should_use_pipelining(bool on) { pipelining_ = on; }
  void set_main_document_url(std::optional<Url> url) { main_document_url_ = std::move(url); }
  void set_timeout_interval(double seconds) { timeout_ = seconds; }
  void set_network_service_type(UrlRequestNetworkServiceType type) { service_type_ = type; }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
};

}  // namespace platform::foundation
