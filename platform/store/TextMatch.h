#pragma once
// The text comparisons of fetch conditions and sort orders. SQL queries call them through
// functions registered on every connection, and conditions evaluated in memory (over unsaved
// objects) call them directly, so both give the same answers.

#include <string>
#include <string_view>

namespace platform::store::text {

enum Options : int { kCaseInsensitive = 1, kDiacriticInsensitive = 2 };

// The text as compared under the options (case folded, marks removed).
std::string fold(std::string_view text, int options);

bool equals(std::string_view a, std::string_view b, int options);
bool contains(std::string_view haystack, std::string_view needle, int options);
bool begins_with(std::string_view text, std::string_view prefix, int options);
bool ends_with(std::string_view text, std::string_view suffix, int options);
// "*" matches any run of characters and "?" one character; the whole text must match.
bool like(std::string_view text, std::string_view pattern, int options);
// A regular expression that must match the whole text; an invalid expression matches nothing.
bool matches(std::string_view text, std::string_view pattern, int options);
// The order of the case-insensitive sort: folded texts compared bytewise, then the texts.
int compare_nocase(std::string_view a, std::string_view b);

// Operation codes of the SQL function zq_text(op, options, lhs, rhs).
enum class Op : int {
  Equals = 0,
  Contains = 1,
  BeginsWith = 2,
  EndsWith = 3,
  Like = 4,
  Matches = 5
};
bool apply(Op op, std::string_view lhs, std::string_view rhs, int options);

}  // namespace platform::store::text
