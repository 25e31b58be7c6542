#pragma once
// URLs. Parsing is strict: text that is not a valid URL (unescaped spaces, for one) gives nothing.

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class Url {
 public:
  static std::optional<Url> from_string(std::string_view text);
  // A file URL for an absolute path (escaped as a URL needs).
  static Url file_url(const std::string& path);

  // The reference resolved against this URL as its base by the standard rules (RFC 3986: dot
  // segments removed, the empty reference gives the base without its fragment). A reference with
  // a scheme of its own stands for itself, as written. Nothing when the reference is not a valid
  // URL reference (spaces, for one).
  std::optional<Url> resolve(std::string_view reference) const;

  const std::string& absolute_string() const { return absolute_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  // The path with escapes replaced.
  const std::string& path() const { return path_; }
  const std::string& query() const { return query_; }
  const std::string& fragment() const { return fragment_; }
  bool has_fragment() const { return has_fragment_; }
  bool is_file_url() const { return scheme_ == "file"; }

  friend bool operator==(const Url& a, const Url& b) { return a.absolute_ == b.absolute_; }

 private:
  std::string absolute_, scheme_, host_, path_, query_, fragment_;
  bool has_fragment_ = false;
};

}  // namespace platform::foundation
