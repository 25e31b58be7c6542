#pragma once
// URLs. Parsing is strict: text that is not a valid URL (unescaped spaces, for one) gives nothing.

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class Url {
 public:
  static std::optional<Url> from_string(std::string_view text);
  // The text read relative to a base URL ("b.html" against "https://x.org/a/" is
  // "https://x.org/a/b.html"); nothing when the text is not a valid URL string.
  static std::optional<Url> from_string(std::string_view text, const Url& base);
  // A file URL for an absolute path (escaped as a URL needs).
  static Url file_url(const std::string& path);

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
