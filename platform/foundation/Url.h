#pragma once
// URLs. Parsing is strict: text that is not a valid URL (unescaped spaces, for one) gives nothing.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::foundation {

class Url {
 public:
  static std::optional<Url> from_string(std::string_view text);
  // The text read relative to a base URL ("b.html" against "https://x.org/a/" is
  // "https://x.org/a/b.html"); nothing when the text is not a valid URL string.
  static std::optional<Url> from_string(std::string_view text, const Url& base);
  // A file URL for an absolute path (escaped as a URL needs).
  static Url file_url(const std::string& path);
  // Every byte of the text but the unreserved characters (letters, digits, "-", ".", "_", "~")
  // and those in `also_kept` as "%" and two upper-case hexadecimal digits.
  static std::string percent_encoded(std::string_view text, std::string_view also_kept = {});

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

  // The URL less its last path component, ending in "/" (query and fragment dropped):
  // file:///a/b/c.md and file:///a/b/sub/ both give file:///a/b/.
  Url deleting_last_path_component() const;
  // The URL with a path component added ("/" after it when `is_directory`).
  Url appending_path_component(std::string_view component, bool is_directory = false) const;
  // The URL with "." and the extension added to its last path component.
  Url appending_path_extension(std::string_view extension) const;
  // The query's items in order, escapes replaced ("+" kept); an item without "=" has no value.
  std::vector<std::pair<std::string, std::optional<std::string>>> query_items() const;
  bool has_query() const { return has_query_; }
  // The fragment with escapes replaced.
  std::optional<std::string> decoded_fragment() const;

  friend bool operator==(const Url& a, const Url& b) { return a.absolute_ == b.absolute_; }

 private:
  std::string absolute_, scheme_, host_, path_, query_, fragment_;
  bool has_fragment_ = false;
  bool has_query_ = false;
};

}  // namespace platform::foundation
