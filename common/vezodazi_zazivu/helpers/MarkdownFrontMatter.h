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
  static const platform::foundation::RegularExpression& FRONT_MATTER_REGEXP();

  // Never changes its argument and raises nothing; nothing reads as "".
  static Result content_with_metadata(std::optional<std::string_view> text);
};

}  // namespace MarkdownTransforms
