#pragma once
// Front matter: a note may begin with a block of metadata between two marker lines, always read as
// YAML whatever its marker. The split gives the note's content without the block (what pages
// render) and the metadata that survives (only "title", "description" and "fullwidth").
//
// The block: an optional first line holding "coding:" (an editor's encoding comment, removed with
// the block), any blank lines, an opening marker "---", "+++" or ";;;" at a line start with an
// optional language word, the block's lines, and a closing line that starts with the same marker
// or "..."; the white space after the closing marker goes with the block. Only a block at the very
// start counts, and one without a closing marker is no block.
//
// FRONT_MATTER_REGEXP states the block's syntax; the split finds the same match with a scan that
// takes time in proportion to the text (the pattern, run by a backtracking engine, takes time
// growing with the square of a long run of white space).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

namespace MarkdownTransforms {

class FrontMatter {
 public:
  FrontMatter() = delete;

  struct Result {
    std::string content;                        // the text without the block
    platform::foundation::Dictionary metadata;  // only keys of VALID_KEYS, as YAML typed them
  };

  static const std::vector<std::string>& VALID_KEYS();
  // Marker to language name; only the markers are used.
  static const platform::foundation::Dictionary& DELIM_LANG();
  // A pattern of any one marker, each taken literally.
  static const std::string& DELIM();
  // The block's syntax as one pattern (group 3 is the block's content). The split does not run
  // it; a test holds the two in agreement.
  static const platform::foundation::RegularExpression& FRONT_MATTER_REGEXP();

  // Never changes its argument and raises nothing; nothing reads as "". Linear in the text's
  // length (plus the YAML load of the block).
  static Result content_with_metadata(std::optional<std::string_view> text);
};

}  // namespace MarkdownTransforms
