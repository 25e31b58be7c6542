#pragma once
// Text helpers: the OS-version gate, CSS sizes, names reduced to word characters, and relative
// addresses completed against a base.

#include <string>
#include <string_view>

namespace Categories {

// Whether the running system is the given release or later. We behave as the platform's newest
// line, so every version the application asks about answers yes: "10.9", "10.10", "10.11",
// "10.12", "10.12.2" and "11.0". Any other text (11, 11.0.0, 10.15, " 11.0") answers no.
bool is_appkit(std::string_view version);

// "12" gives "12px"; a blank text, one ending in "px", "%" or "em", "auto" and "inherit" stay.
std::string as_css_size(std::string_view size);
// Every character but word characters (letters of every script, marks, digits, connector
// punctuation, ZWNJ, ZWJ), "." and "-" replaced; removed by default.
std::string replace_non_alphanumeric(std::string_view text, std::string_view replacement = "");
// A file name from any text: trimmed, each line cut to what follows its last "/" or "\", and every
// character outside the kept set replaced by "_".
std::string sanitize_filename(std::string_view text);
// The base followed by the text, unless the text is blank or an absolute address.
std::string expand_url(std::string_view text, std::string_view base = "");
// Contains "://" or begins with "/".
bool is_absolute_url(std::string_view text);

}  // namespace Categories
