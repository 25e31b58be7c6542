#pragma once
// Bytes that are not UTF-8 and the text every decoder of ours must make of them: one U+FFFD for
// each maximal subpart of an ill-formed sequence, as the Encoding standard, browsers and node
// decode (each expected text was checked against node's Buffer#toString("utf8")).

#include <string>
#include <vector>

namespace radodora::testing {

struct MalformedUtf8Case {
  const char* what;
  std::string bytes;
  std::string text;  // valid UTF-8
};

inline const std::vector<MalformedUtf8Case>& malformed_utf8_cases() {
#define R "\xEF\xBF\xBD"
  static const std::vector<MalformedUtf8Case> cases = {
      {"overlong, surrogate, overlong, above U+10FFFF",
       "a\xc0\xaf"
       "b \xed\xa0\x80"
       "c \xe0\x80\x80"
       "d \xf4\x90\x80\x80"
       "e\n",
       "a" R R "b " R R R "c " R R R "d " R R R R "e\n"},
      {"lone continuation byte", "\x80", R},
      {"continuation bytes between letters",
       "a\x80\xbf"
       "b",
       "a" R R "b"},
      {"overlong two bytes", "\xc1\xbf", R R},
      {"overlong three bytes", "\xe0\x9f\xbf", R R R},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", R R R R},
      {"encoded surrogate", "\xed\xbf\xbf", R R R},
      {"above U+10FFFF", "\xf4\x90\x80\x80", R R R R},
      {"lead of no sequence", "\xf5\x80\x80\x80", R R R R},
      {"never in UTF-8", "\xff", R},
      {"never in UTF-8, twice", "\xfe\xfe", R R},
      {"old five-byte form", "\xf8\x88\x80\x80\x80", R R R R R},
      {"three bytes cut at the end", "\xe2\x82", R},
      {"four bytes cut at the end", "\xf0\x9f\x98", R},
      {"two bytes cut at the end", "\xc3", R},
      {"cut after a letter", "a\xf0\x9f", "a" R},
      {"cut by ASCII", "\xe2\x82x", R "x"},
      {"cut by a space", "\xf0\x9f\x98 ", R " "},
      {"cut by another character", "\xe2\xe2\x82\xac", R "\xe2\x82\xac"},
      {"well-formed", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
#undef R
  return cases;
}

}  // namespace radodora::testing
