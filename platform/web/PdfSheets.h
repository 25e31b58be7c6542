#pragma once
// Filling the sheets of a PDF with a colour, under what the pages already show.
//
// The web engine paints a page's background only where the page's content lies: inside the
// margins of each sheet, and on the last sheet only down to the end of the document. A page with
// a coloured background (a dark display theme) then prints as a coloured box on white paper.
// Every page of the PDF is given a first content stream that fills its media box with the colour;
// the engine's own drawing follows unchanged, so the text, its margins and the pagination stay as
// the engine made them. The file is read and written again by libqpdf; a file that it cannot read
// as it stands (it would have to guess at a damaged one) is refused rather than repaired.

#include <optional>
#include <string>
#include <string_view>

namespace platform::web {

// An opaque colour, each component from 0 to 1.
struct SheetColor {
  double red = 1, green = 1, blue = 1;
  friend bool operator==(const SheetColor&, const SheetColor&) = default;
};

// The PDF with every page's sheet filled with the colour; nothing when the file is not a PDF
// that reads without repair, or has a page without a media box, or no page at all.
std::optional<std::string> pdf_with_sheet_color(std::string_view pdf, SheetColor color);

}  // namespace platform::web
