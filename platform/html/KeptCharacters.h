#pragma once
// The standard's input stream reports the control characters other than white space and NUL
// (U+0001-U+0008, U+000B, U+000E-U+001F, U+007F-U+009F) and the noncharacters (U+FDD0-U+FDEF and
// the last two code points of every plane) as parse errors, and keeps them; gumbo's input stream
// turns each into U+FFFD. So that gumbo's road keeps them too, gumbo reads a copy of the text in
// which each stands replaced by a stand-in, and every string taken out of its tree gets the
// characters back.
//
// The stand-ins are code points of one block of 256 of the private-use planes (U+F0000-U+10FFFD)
// that the text does not use, neither as a character nor through a numeric reference: only a
// stand-in can then be found in that block after the parse. Any code point beyond ASCII that is
// neither a noncharacter nor one of these controls is one the tokenizer and the tree construction
// treat exactly alike, so a stand-in takes the very road through the parse that the character it
// stands for takes in the standard's algorithm.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::html::detail {

class KeptCharacters {
 public:
  // Nothing when the text holds none of these characters (or, against all likelihood, uses a
  // code point of every block of the private-use planes).
  static std::optional<KeptCharacters> protect(std::string_view text);

  // The text with the stand-ins, for gumbo to read.
  const std::string& text() const { return text_; }

  // A string of gumbo's tree with the characters the stand-ins stand for put back.
  void restore(std::string& s) const;

 private:
  KeptCharacters(uint32_t base, std::string text) : base_(base), text_(std::move(text)) {}

  uint32_t base_;  // the block's first code point
  std::string text_;
};

}  // namespace platform::html::detail
