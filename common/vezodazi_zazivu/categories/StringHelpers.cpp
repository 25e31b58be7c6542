/*
 * Plain text checks and rewrites that keep no state between calls apart from patterns compiled
 * once. Turning text into a file name first drops the folder part and then hands the rest to the
 * general character replacement, while completing an address relies on the absolute-address test.
 */
#include "common/vezodazi_zazivu/categories/StringHelpers.h"

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "platform/foundation/Text.h"

namespace Categories {

namespace {
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
const pf::RegularExpression& outside_kept_set() {
  static const pf::RegularExpression re("[^\\w.\\-]");
  return re;
}
}  // namespace

bool is_appkit(std::string_view version) {
  for (std::string_view known : {"10.9", "10.10", "10.11", "10.12", "10.12.2", "11.0"})
    if (version == known) return true;
  return false;
}

std::string as_css_size(std::string_view size) {
  if (size.empty() || ends_with(size, "px") || ends_with(size, "%") || ends_with(size, "em") ||
      size == "auto" || size == "inherit")
    return std::string(size);
  return std::string(size) + "px";
}

// The pattern matches one character at a time, so a run is not collapsed: "a  b" with "_" gives
// "a__b".
std::string replace_non_alphanumeric(std::string_view text, std::string_view replacement) {
  return outside_kept_set().replace(
      text, [&](const pf::RegularExpression::Match&) { return std::string(replacement); });
}

std::string sanitize_filename(std::string_view text) {
  static const pf::RegularExpression up_to_last_separator("(?m)^.*[/\\\\]");
  // Trimming comes first so that outer blanks do not turn into "_": " a/b c.md " becomes "a/b
  // c.md", then "b c.md", then "b_c.md". Text ending in a separator leaves an empty name.
  const std::string names = up_to_last_separator.replace(
      strip(text), [](const pf::RegularExpression::Match&) { return std::string(); });
  return replace_non_alphanumeric(names, "_");
}

std::string expand_url(std::string_view text, std::string_view base) {
  if (text.empty() || is_absolute_url(text)) return std::string(text);
  return std::string(base) + std::string(text);
}

bool is_absolute_url(std::string_view text) {
  return text.find("://") != std::string_view::npos || (!text.empty() && text[0] == '/');
}

}  // namespace Categories
