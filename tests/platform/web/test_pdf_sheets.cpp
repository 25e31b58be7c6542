// Filling the sheets of a PDF with a colour: every page gets the colour under its own drawing,
// whatever form its contents take, the document's information stays, and a file that does not
// read without repair is refused. The result is read back by poppler's pdftoppm and pdfinfo.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/web/PdfSheets.h"
#include "tests/support/Support.h"

namespace {

namespace pw = platform::web;
namespace t = radodora::testing;

// A PDF with a classic cross-reference table, its objects given as their bodies (object 1 is
// the catalogue's, numbered from 1).
std::string pdf_of(const std::vector<std::string>& bodies, const std::string& trailer_extra = "") {
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < bodies.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + bodies[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(bodies.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    std::string o = std::to_string(offset);
    pdf += std::string(10 - o.size(), '0') + o + " 00000 n \n";
  }
  pdf += "trailer\n<</Size " + std::to_string(bodies.size() + 1) + " /Root 1 0 R" + trailer_extra +
         ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

std::string stream(const std::string& content) {
  return "<</Length " + std::to_string(content.size()) + ">> stream\n" + content + "\nendstream";
}

// Three pages of 200 by 100 points: contents as one stream, as an array (with a string holding
// brackets and a name like a key in its resources), and none at all. The first two draw a black
// square at the page's lower left corner.
std::string three_pages() {
  const std::string square = "0 0 0 rg 0 0 20 20 re f";
  return pdf_of({
      "<</Type /Catalog /Pages 2 0 R>>",
      "<</Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R]>>",
      "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 6 0 R>>",
      "<</Type /Page /Parent 2 0 R /Resources <</XObject <</Contents 7 0 R>>>> "
      "/MediaBox [0 0 200 100] /Contents [6 0 R 7 0 R] /Title (a [bracket] and a \\) paren)>>",
      "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100]>>",
      stream(square),
      stream("% nothing more"),
  });
}

// The pages as pictures at 72 pixels to the inch (one pixel a point); empty when poppler could
// not read the file.
std::vector<QImage> render(const std::string& pdf) {
  QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/sheet.pdf";
  t::write_file(path, pdf);
  QProcess process;
  process.start("pdftoppm",
                {"-r", "72", "-png", QString::fromStdString(path), folder.path() + "/page"});
  EXPECT_TRUE(process.waitForFinished(60000)) << "pdftoppm is needed (scripts/install-deps.sh)";
  std::vector<QImage> pages;
  if (process.exitCode() != 0 || !process.readAllStandardError().isEmpty()) return pages;
  for (int n = 1;; ++n) {
    QImage page(folder.path() + "/page-" + QString::number(n) + ".png");
    if (page.isNull()) break;
    pages.push_back(page);
  }
  return pages;
}

// The three pages filled with the colour (0.2, 0.4, 0.6) under their own drawing.
void expect_every_page_filled(const std::string& original) {
  const auto filled = pw::pdf_with_sheet_color(original, {0.2, 0.4, 0.6});
  ASSERT_TRUE(filled);
  const auto pages = render(*filled);
  ASSERT_EQ(pages.size(), 3u);
  const QColor sheet = QColor::fromRgbF(0.2f, 0.4f, 0.6f);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p);
    for (const QPoint at : {QPoint(199, 0), QPoint(100, 50), QPoint(199, 99), QPoint(30, 99)}) {
      const QColor c = pages[p].pixelColor(at);
      EXPECT_NEAR(c.red(), sheet.red(), 2) << at.x() << "," << at.y();
      EXPECT_NEAR(c.green(), sheet.green(), 2);
      EXPECT_NEAR(c.blue(), sheet.blue(), 2);
    }
    // The page's own square is still drawn, over the sheet.
    const QColor corner = pages[p].pixelColor(5, 95);
    if (p < 2)
      EXPECT_EQ(corner, QColor(Qt::black));
    else
      EXPECT_NE(corner, QColor(Qt::black));
  }
}

TEST(PdfSheets, EveryPageIsFilledUnderItsOwnDrawing) {
  const std::string original = three_pages();
  ASSERT_EQ(render(original).size(), 3u) << "the fixture is a PDF";
  expect_every_page_filled(original);
}

// The application runs under the user's locale, where printf writes decimal commas; the fill's
// numbers are written with points all the same.
TEST(PdfSheets, TheFillIsTheSameUnderALocaleWithDecimalCommas) {
  const std::string original = three_pages();
  const t::GermanLocale german;
  if (!german.active()) GTEST_SKIP() << "no German locale on this machine";
  expect_every_page_filled(original);
}

// What poppler's pdfinfo says of the file: its "Key: value" lines.
std::string info_of(const std::string& pdf) {
  QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/info.pdf";
  t::write_file(path, pdf);
  QProcess process;
  process.start("pdfinfo", {QString::fromStdString(path)});
  EXPECT_TRUE(process.waitForFinished(60000)) << "pdfinfo is needed (scripts/install-deps.sh)";
  return process.readAllStandardOutput().toStdString();
}

TEST(PdfSheets, TheDocumentsInformationIsKept) {
  const std::string original =
      pdf_of({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Count 1 /Kids [3 0 R]>>",
              "<</Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Contents 5 0 R>>",
              "<</Title (Kept) /Author (Someone)>>", stream("BT ET")},
             " /Info 4 0 R /ID [<0123456789abcdef> <0123456789abcdef>]");
  ASSERT_NE(info_of(original).find("Kept"), std::string::npos) << "the fixture is read";
  const auto filled = pw::pdf_with_sheet_color(original, {0, 0, 0});
  ASSERT_TRUE(filled);
  const std::string info = info_of(*filled);
  EXPECT_NE(info.find("Title:"), std::string::npos) << info;
  EXPECT_NE(info.find("Kept"), std::string::npos) << info;
  EXPECT_NE(info.find("Someone"), std::string::npos) << info;
  // The file's identity stays the one it was made with.
  EXPECT_NE(filled->find("<0123456789abcdef>"), std::string::npos);
  const auto pages = render(*filled);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].pixelColor(25, 25), QColor(Qt::black));
}

TEST(PdfSheets, AFileThatReadsOnlyWithRepairIsRefused) {
  const std::string good = three_pages();
  const size_t xref = good.rfind("xref\n");
  struct Case {
    const char* label;
    std::string pdf;
  };
  const Case cases[] = {
      {"no PDF", "just some text"},
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"startxref pointing elsewhere",
       good.substr(0, good.rfind("startxref")) + "startxref\n12\n%%EOF\n"},
      {"a table that does not end",
       good.substr(0, xref + 30) + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n"},
      {"an update over an update",
       pdf_of({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Count 1 /Kids [3 0 R]>>",
               "<</Type /Page /MediaBox [0 0 9 9]>>"},
              " /Prev 9")},
      {"no pages", pdf_of({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Count 0>>"})},
      {"a page without its box",
       pdf_of({"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Count 1 /Kids [3 0 R]>>",
               "<</Type /Page /Parent 2 0 R>>"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(pw::pdf_with_sheet_color(c.pdf, {0, 0, 0}));
  }
}

}  // namespace
