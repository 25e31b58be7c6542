#include "platform/web/PdfSheets.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform::web {

namespace {

// A number as a content stream takes it: plain decimals with a point, no exponent, whatever the
// process's locale (the application runs under the user's, where printf may write a comma).
std::string number_text(double value) {
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
  if (error != std::errc()) return "0";
  return std::string(text, end);
}

}  // namespace

std::optional<std::string> pdf_with_sheet_color(std::string_view pdf, SheetColor color) {
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    // A damaged file would be rebuilt by guesswork: such a file is left as it is.
    document.setAttemptRecovery(false);
    document.processMemoryFile("the engine's PDF", pdf.data(), pdf.size());

    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    if (pages.empty()) return std::nullopt;
    const std::string paint = number_text(std::clamp(color.red, 0.0, 1.0)) + " " +
                              number_text(std::clamp(color.green, 0.0, 1.0)) + " " +
                              number_text(std::clamp(color.blue, 0.0, 1.0)) + " rg\n";
    // Pages of one size share one fill.
    std::map<std::tuple<double, double, double, double>, QPDFObjectHandle> fills;
    for (auto& page : pages) {
      QPDFObjectHandle box = page.getMediaBox();
      if (!box.isRectangle()) return std::nullopt;
      const auto r = box.getArrayAsRectangle();
      auto [fill, made] = fills.try_emplace({r.llx, r.lly, r.urx, r.ury});
      if (made)
        // Its own graphics state, so that nothing of it reaches the engine's drawing.
        fill->second = document.newStream(
            "q\n" + paint + number_text(r.llx) + " " + number_text(r.lly) + " " +
            number_text(r.urx - r.llx) + " " + number_text(r.ury - r.lly) + " re\nf\nQ\n");
      page.addPageContents(fill->second, true);
    }
    if (document.anyWarnings()) return std::nullopt;

    QPDFWriter writer(document);
    writer.setOutputMemory();
    // The engine's streams are written as they are, not decoded and compressed again.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    if (document.anyWarnings() || !out) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace platform::web
