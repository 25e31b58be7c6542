#pragma once
// Filling the sheets of a PDF with a colour, under what the pages already show.
//
// The web engine paints a page's background only where the page's content lies: inside the
// margins of each sheet, and on the last sheet only down to the end of the document. A page with
// a coloured background (a dark display theme) then prints as a coloured box on white paper. The
// PDF is given, as an incremental update at its end, a first content stream on every page that
// fills the page's media box with the colour; the engine's own drawing follows unchanged, so the
// text, its margins and the pagination stay as the engine made them.
//
// Only what the engine writes is read: a classic cross-reference table and trailer, page objects
// that are plain dictionaries. A file of another shape is refused (nothing is answered) rather
// than guessed at.

#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

// An opaque colour, each component from 0 to 1.
struct SheetColor {
  double red = 1, green = 1, blue = 1;
  friend bool operator==(const SheetColor&, const SheetColor&) = default;
};

// The PDF with every page's sheet filled with the colour; nothing when the file is not one the
// engine writes (no page found, an unreadable cross-reference table or trailer).
std::optional<std::string> pdf_with_sheet_color(std::string_view pdf, SheetColor color);

}  // namespace platform::web
