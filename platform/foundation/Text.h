#pragma once
// Unicode text services over ICU: case mapping, regular expressions (ICU syntax, as the platform's
// regular expressions), and conversion between UTF-8 and other string encodings named by the
// platform's encoding numbers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

namespace text {
// Whether every byte is ASCII (below 0x80); such text changes case by its letters alone.
bool is_ascii(std::string_view utf8);
std::string upcase(std::string_view utf8);
std::string downcase(std::string_view utf8);
// The first user-perceived character (grapheme cluster) of the text and the rest.
std::pair<std::string, std::string> split_first_character(std::string_view utf8);
// Each word (a run between blanks, tabs and line ends) with its first character in title case
// and the rest in lower case: "mONDAY morning" gives "Monday Morning".
std::string capitalized(std::string_view utf8);
// The text in ASCII: Latin letters lose their accents and ligatures come apart ("Crème Brûlée"
// gives "Creme Brulee", "Æ" gives "AE"); what has no ASCII form is dropped.
std::string to_ascii(std::string_view utf8);
}  // namespace text

class RegularExpression {
 public:
  enum Options : unsigned {
    None = 0,
    CaseInsensitive = 1,
    // `^` and `$` match at every line start and end (every Unicode line terminator ends a line).
    AnchorsMatchLines = 2,
    // `.` matches line terminators too.
    DotMatchesLineSeparators = 4,
    // White space and #-comments in the pattern are layout.
    AllowCommentsAndWhitespace = 8,
  };
  struct Match {
    std::string text;                                // the whole match
    std::vector<std::optional<std::string>> groups;  // groups[0] is group 1; nothing when unmatched
  };

  // Throws std::invalid_argument for a pattern ICU refuses.
  explicit RegularExpression(std::string_view pattern, unsigned options = None);
  ~RegularExpression();
  RegularExpression(const RegularExpression&) = delete;
  RegularExpression& operator=(const RegularExpression&) = delete;

  std::vector<Match> matches(std::string_view text) const;
  // The leftmost match only (the search stops there).
  std::optional<Match> first_match(std::string_view text) const;
  bool is_match(std::string_view text) const;
  // Replaces every match, left to right without overlap, by what the function answers.
  std::string replace(std::string_view text,
                      const std::function<std::string(const Match&)>& f) const;
  // Replaces every match by a template in which \1 to \9 stand for groups.
  std::string replace(std::string_view text, std::string_view templ) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Encoding numbers of the platform's two encoding spaces.
namespace encoding {
// String-encoding numbers (the Foundation space).
constexpr uint64_t kASCII = 1;
constexpr uint64_t kUTF8 = 4;
constexpr uint64_t kISOLatin1 = 5;
constexpr uint64_t kUTF16 = 10;
constexpr uint64_t kWindowsCP1252 = 12;
constexpr uint64_t kMacOSRoman = 30;
constexpr uint64_t kUTF16BigEndian = 0x90000100;
constexpr uint64_t kUTF16LittleEndian = 0x94000100;
constexpr uint64_t kUTF32 = 0x8c000100;
// Text-encoding numbers (the Core Foundation space).
constexpr uint32_t kCFUTF8 = 0x08000100;  // 134217984

// The converter name of an encoding of either space; nothing for an unknown number.
std::optional<std::string> converter_for_foundation(uint64_t ns_encoding);
std::optional<std::string> converter_for_core_foundation(uint32_t cf_encoding);
bool is_core_foundation_encoding_available(uint32_t cf_encoding);
// The Core Foundation number of a Foundation encoding (or an invalid number when unknown).
uint32_t core_foundation_from_foundation(uint64_t ns_encoding);

// UTF-8 text to bytes in the named converter; nothing when a character cannot be represented.
std::optional<std::string> encode(std::string_view utf8, const std::string& converter);
// Bytes in the named converter to UTF-8; nothing when the bytes are not valid in it.
std::optional<std::string> decode(std::string_view bytes, const std::string& converter);
}  // namespace encoding

}  // namespace platform::foundation
