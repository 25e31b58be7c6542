// Print information in the toolkit's terms and back (a table of papers, orientations and
// margins), and the real file panels: the name proposed, the extension added, the PDF panel's
// paper and orientation, Cancel; each answering through its completion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <functional>
#include <string>

#include "platform/appkit/Panels.h"
#include "platform/appkit/PrintSetup.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/PrintInfo.h"
#include "tests/support/ColourPixels.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace t = radodora::testing;
using Orientation = pf::PrintInfo::Orientation;

// One row of the table: the toolkit's name, size and orientation on one side, the Qt page size
// expected for them on the other. The label goes into the failure trace.
struct PaperCase {
  const char* label;
  std::string name;
  pf::Size size;
  Orientation orientation;
  QPageSize::PageSizeId id;
};

// Gives the four margins different values, so that two sides mixed up in a conversion show in the
// comparisons. 30.5 and 12.25 are exact in binary, which lets the tests compare them with plain
// equality.
pf::PrintInfo::Settings settings_for(const PaperCase& c) {
  pf::PrintInfo::Settings s;
  s.paper_name = c.name;
  s.paper_size = c.size;
  s.orientation = c.orientation;
  s.top_margin = 25;
  s.bottom_margin = 30.5;
  s.left_margin = 20;
  s.right_margin = 12.25;
  return s;
}

// The size stays upright in the landscape rows, A4 being 595 by 842 in both, since the orientation
// is a field of its own. The custom rows have an empty name and a size that must come out as
// QPageSize::Custom.
const PaperCase kPapers[] = {
    {"A4 portrait", "iso-a4", {595, 842}, Orientation::Portrait, QPageSize::A4},
    {"A4 landscape", "iso-a4", {595, 842}, Orientation::Landscape, QPageSize::A4},
    {"US Letter portrait", "na-letter", {612, 792}, Orientation::Portrait, QPageSize::Letter},
    {"US Letter landscape", "na-letter", {612, 792}, Orientation::Landscape, QPageSize::Letter},
    {"custom portrait", "", {420.5, 600.25}, Orientation::Portrait, QPageSize::Custom},
    {"custom landscape", "", {420.5, 600.25}, Orientation::Landscape, QPageSize::Custom},
};

// Each row goes from settings to a layout and then from that layout into new settings, so both
// directions are checked on the same values.
TEST(PrintSetup, PageLayoutsCarryPaperOrientationAndMarginsBothWays) {
  for (const auto& c : kPapers) {
    SCOPED_TRACE(c.label);
    const auto s = settings_for(c);
    const QPageLayout layout = ak::page_layout(s);
    EXPECT_EQ(layout.pageSize().id(), c.id);
    EXPECT_EQ(layout.orientation() == QPageLayout::Landscape,
              c.orientation == Orientation::Landscape);
    const QMarginsF m = layout.margins(QPageLayout::Point);
    // QMarginsF takes left, top, right, bottom, while the vectors further down list top, bottom,
    // left, right; hence the different order of the same four numbers.
    EXPECT_EQ(m, QMarginsF(20, 25, 12.25, 30.5));
    // The page as it lies: landscape swaps the sheet.
    const QRectF full = layout.fullRect(QPageLayout::Point);
    // For A4 landscape both sides come to 842 by 595, though paper_size still says 595 by 842.
    const pf::Size oriented = pf::PrintInfo(s).oriented_paper_size();
    EXPECT_NEAR(full.width(), oriented.width, 0.01);
    EXPECT_NEAR(full.height(), oriented.height, 0.01);

    // Starts from defaults and not from a copy of s, so a field that the reader leaves alone keeps
    // its default and cannot pass as carried over.
    pf::PrintInfo::Settings back;
    ak::read_page_layout(layout, back);
    EXPECT_EQ(back.paper_name, s.paper_name);
    // The upright size must come back in the landscape rows too; a reader that returned the turned
    // sheet would give 842 by 595 here.
    EXPECT_EQ(back.paper_size, s.paper_size);
    EXPECT_EQ(back.orientation, s.orientation);
    EXPECT_EQ(std::vector<double>(
                  {back.top_margin, back.bottom_margin, back.left_margin, back.right_margin}),
              std::vector<double>({25, 30.5, 20, 12.25}));
  }
}

TEST(PrintSetup, PrintersCarryTheLayoutTheFileCopiesAndPagesBothWays) {
  for (const auto& c : kPapers) {
    SCOPED_TRACE(c.label);
    auto s = settings_for(c);
    // The save disposition together with the path is what the PDF output format and the file name
    // below are expected from.
    s.job_disposition = pf::PrintInfo::kSaveJob;
    s.job_settings.set(pf::PrintInfo::kSavePath, pf::Value("/tmp/out.pdf"));
    s.job_settings.set(pf::PrintInfo::kCopies, pf::Value(3));
    s.job_settings.set(pf::PrintInfo::kMustCollate, pf::Value(false));
    // Turned off explicitly because pages 2 to 4 are given; the printer must then report a page
    // range instead of all pages.
    s.job_settings.set(pf::PrintInfo::kAllPages, pf::Value(false));
    s.job_settings.set(pf::PrintInfo::kFirstPage, pf::Value(2));
    s.job_settings.set(pf::PrintInfo::kLastPage, pf::Value(4));
    QPrinter printer(QPrinter::HighResolution);
    ak::set_up_printer(printer, s);
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));
    EXPECT_EQ(printer.pageLayout().pageSize().id(), c.id);
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_FALSE(printer.collateCopies());
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
    EXPECT_EQ(printer.fromPage(), 2);
    EXPECT_EQ(printer.toPage(), 4);

    pf::PrintInfo::Settings back;
    ak::read_printer(printer, back);
    EXPECT_EQ(back.paper_name, s.paper_name);
    EXPECT_EQ(back.paper_size, s.paper_size);
    EXPECT_EQ(back.orientation, s.orientation);
    EXPECT_EQ(std::vector<double>(
                  {back.top_margin, back.bottom_margin, back.left_margin, back.right_margin}),
              std::vector<double>({25, 30.5, 20, 12.25}));
    EXPECT_EQ(back.job_disposition, pf::PrintInfo::kSaveJob);
    // Compares the job settings as a whole, so the reader has to bring back all six entries set
    // above and add none of its own.
    EXPECT_EQ(back.job_settings, s.job_settings);
  }
}

// Two contradictions in one set of settings: an A4 name on a Letter size, and a range running from
// page 5 to page 2. The first is settled by the size, the second ends as all pages.
TEST(PrintSetup, AllPagesAndANameThatDisagreesWithItsSize) {
  pf::PrintInfo::Settings s;
  s.paper_name = "iso-a4";
  s.paper_size = {612, 792};  // not A4: the size decides
  s.job_settings.set(pf::PrintInfo::kFirstPage, pf::Value(5));
  s.job_settings.set(pf::PrintInfo::kLastPage, pf::Value(2));
  EXPECT_EQ(ak::page_layout(s).pageSize().id(), QPageSize::Letter);
  // The test has not touched the all-pages entry at this point; the same answer is asked for again
  // once it is false, where the reversed range alone has to rule a range out.
  EXPECT_FALSE(ak::page_range(s).has_value());
  s.job_settings.set(pf::PrintInfo::kAllPages, pf::Value(false));
  EXPECT_FALSE(ak::page_range(s).has_value()) << "a range that ends before it starts";
  QPrinter printer;
  ak::set_up_printer(printer, s);
  EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
  pf::PrintInfo::Settings back;
  ak::read_printer(printer, back);
  // What comes back is an explicit all-pages entry without a first page, so the unusable 5 to 2
  // does not survive the trip through the printer.
  EXPECT_EQ(back.job_settings.get(pf::PrintInfo::kAllPages), pf::Value(true));
  EXPECT_FALSE(back.job_settings.contains(pf::PrintInfo::kFirstPage));
}

// ---- The real panels ---------------------------------------------------------------------------

class RealPanels : public ::testing::Test {
 protected:
  // Puts the real presenter in and takes the interceptor out, so that the panels open Qt dialogs.
  // TearDown reverses both for the tests that follow.
  void SetUp() override {
    ak::install_panel_presenter();
    pf::Panels::set_interceptor(nullptr);
    folder = t::fixture_folder("panels");
  }
  void TearDown() override {
    // A test stopped by a failed ASSERT can leave its dialog on the screen, where the next
    // open_dialog would find it in place of its own.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) d->reject();
    // Lets what the rejections queued run while the presenter is still installed.
    QApplication::processEvents();
    t::PanelRecorder::install();
    pf::Panels::set_presenter(nullptr);
  }
  // The dialog of that kind on the screen, once one is.
  template <class Dialog = QFileDialog>
  static Dialog* open_dialog() {
    // Stays null when run_until gives up before a dialog shows, so callers assert the pointer
    // before using it.
    Dialog* found = nullptr;
    t::run_until([&] {
      // Closed dialogs may still exist as top-level widgets; the visibility check passes over
      // them, which matters to tests that open several in a row. With more than one visible, the
      // last in the list is returned.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }
  // Presses the dialog's accept button (the dialog's own accept, as the button calls it).
  static void accept(QFileDialog& dialog) {
    // QFileDialog::accept is protected, so it is invoked by name as a slot. The direct connection
    // runs it before this call returns. A failed ASSERT leaves this helper but not the calling
    // test.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection));
  }
  // Types the name into the dialog's name field and accepts.
  static void type_and_accept(QFileDialog& dialog, const QString& name) {
    // The object name belongs to Qt's own file dialog; a native dialog of the platform has no such
    // child, and the assertion below would fail.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(name);
    accept(dialog);
  }
  std::string folder;
};

// Opens a new panel for each row, accepts it with the typed name or untouched, and compares the
// URL with the name expected in the folder.
TEST_F(RealPanels, TheSavePanelProposesTheNameAndAddsItsExtension) {
  struct Case {
    QString typed;
    std::string written;
  };
  // The last row already ends in the extension in capitals: it counts as present and the name
  // keeps its typed case.
  const Case cases[] = {{"", "Plan.html"},                // as proposed
                        {"Other", "Other.html"},          // the extension added
                        {"Notes.txt", "Notes.txt.html"},  // another one is not enough
                        {"Page.HTML", "Page.HTML"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    auto panel = ak::SavePanel::save_panel();
    panel->set_name_field_string_value("Plan");
    panel->set_allowed_file_types({"html"});
    panel->set_directory(folder);
    // Empty until the completion runs, which tells "not answered yet" from every result code. The
    // completion holds a reference to it, so it has to outlive the dialog.
    std::optional<int> result;
    panel->begin_sheet_modal_for_window(nullptr, [&](int r) { result = r; });
    QFileDialog* dialog = open_dialog();
    ASSERT_TRUE(dialog);
    // The panel was given "Plan" alone, so the extension is already added in the proposal, before
    // anything is accepted.
    EXPECT_EQ(dialog->selectedFiles().value(0), QString::fromStdString(folder + "/Plan.html"));
    EXPECT_TRUE(dialog->nameFilters().value(0).contains("*.html"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export as HTML"));
    if (c.typed.isEmpty())
      accept(*dialog);
    else
      type_and_accept(*dialog, c.typed);
    // The completion may arrive through the event loop after accept has returned, so the result is
    // waited for and not read at once.
    ASSERT_TRUE(t::run_until([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ak::kOKButton);
    EXPECT_EQ(panel->url(), folder + "/" + c.written);
  }

}

// The save panel's name field is a text field like the application's own: a name with an emoji
// shows it in colour.
TEST_F(RealPanels, TheSavePanelsNameFieldDrawsEmojiInColour) {
  auto panel = ak::SavePanel::save_panel();
  panel->set_name_field_string_value("Party");
  panel->set_allowed_file_types({"html"});
  panel->set_directory(folder);
  panel->begin_sheet_modal_for_window(nullptr, [](int) {});
  QFileDialog* dialog = open_dialog();
  ASSERT_TRUE(dialog);
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(field);
  // Counts the colour pixels in a picture of the field. The selection is cleared first, since its
  // highlight could be counted as colour.
  const auto colour = [&] {
    field->deselect();
    return radodora::testing::colour_pixels(field->grab().toImage());
  };
  field->setText("Party.html");
  // The same field without the emoji gives the baseline, so colour from its frame or focus ring is
  // not taken for the emoji's.
  const int plain = colour();
  field->setText(QString::fromUtf8("\xF0\x9F\x98\x80 Party.html"));
  EXPECT_GT(colour(), plain + 20);
  dialog->reject();
}

// The open panel for notes names its filter in words (the patterns that take any letter case
// stay out of sight) and still takes a note whose extension is in capitals.
TEST_F(RealPanels, TheOpenPanelShowsItsFilterInWordsAndTakesAnyLetterCase) {
  t::write_file(folder + "/NOTES.MD", "upper\n");
  t::write_file(folder + "/plain.md", "lower\n");
  t::write_file(folder + "/picture.png", "not a note\n");
  auto panel = ak::OpenPanel::open_panel();
  panel->set_allowed_file_types({"md", "markdown"});
  panel->set_directory(folder);
  std::optional<int> result;
  // run returns while the dialog is still open, as the begin calls do; the test goes on to find
  // and answer it.
  panel->run([&](int r) { result = r; });
  QFileDialog* dialog = open_dialog();
  ASSERT_TRUE(dialog);
  auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_TRUE(types);
  // An exact comparison, so patterns shown after the word would fail it.
  EXPECT_EQ(types->currentText().toStdString(), "Notes");
  type_and_accept(*dialog, QStringLiteral("NOTES.MD"));
  ASSERT_TRUE(t::run_until([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ak::kOKButton);
  // Asserted and not just expected, because the next line indexes the first element.
  ASSERT_EQ(panel->urls().size(), 1u);
  EXPECT_EQ(panel->urls()[0], folder + "/NOTES.MD");
}

TEST_F(RealPanels, TheSavePanelCancels) {
  auto panel = ak::SavePanel::save_panel();
  panel->set_name_field_string_value("Plan");
  panel->set_allowed_file_types({"md"});
  std::optional<int> result;
  panel->begin_sheet_modal_for_window(nullptr, [&](int r) { result = r; });
  QFileDialog* dialog = open_dialog();
  ASSERT_TRUE(dialog);
  dialog->reject();
  ASSERT_TRUE(t::run_until([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ak::kCancelButton);
  // The proposed name must not turn into a URL when the panel is cancelled.
  EXPECT_FALSE(panel->url().has_value());
}

TEST_F(RealPanels, ThePdfPanelShowsAndAnswersPaperAndOrientation) {
  // The panel writes the answers into this object; the test keeps its own reference to read them
  // after the dialog has closed.
  auto info = std::make_shared<ak::PDFInfo>();
  info->set_paper_size({612, 792});
  info->set_orientation(Orientation::Landscape);
  auto panel = ak::PDFPanel::panel();
  panel->set_default_file_name("Plan");
  panel->set_options(ak::PDFPanel::kShowsPaperSize | ak::PDFPanel::kShowsOrientation);
  std::optional<int> result;
  panel->begin_sheet_with_pdf_info(info, nullptr, [&](int r) { result = r; });
  QFileDialog* dialog = open_dialog();
  ASSERT_TRUE(dialog);
  // The folder is set on the open dialog here, and the path expected below depends on it.
  dialog->setDirectory(QString::fromStdString(folder));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export as PDF"));
  const auto boxes = dialog->findChildren<QComboBox*>();
  QComboBox *paper = nullptr, *orientation = nullptr;
  // The dialog may hold other combo boxes, so the two wanted are recognised by an entry they
  // contain; findText gives -1 where there is none.
  for (QComboBox* box : boxes) {
    if (box->findText("US Letter") >= 0) paper = box;
    if (box->findText("Landscape") >= 0) orientation = box;
  }
  ASSERT_TRUE(paper && orientation);
  EXPECT_EQ(paper->currentText(), "US Letter");
  EXPECT_EQ(orientation->currentText(), "Landscape");
  paper->setCurrentIndex(paper->findText("A4"));
  orientation->setCurrentIndex(orientation->findText("Portrait"));
  type_and_accept(*dialog, "Plan");
  ASSERT_TRUE(t::run_until([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ak::kOKButton);
  EXPECT_EQ(info->url(), folder + "/Plan.pdf");
  // Choosing A4 must replace the 612 by 792 that the info came with, again as an upright size.
  EXPECT_EQ(info->paper_size(), (pf::Size{595, 842}));
  EXPECT_EQ(info->orientation(), Orientation::Portrait);

  // Cancel leaves the info as it was, without a file.
  auto other = std::make_shared<ak::PDFInfo>();
  other->set_paper_size({612, 792});
  // Without the reset the result of the first run would still be there, and the wait below would
  // end before Cancel was reported.
  result.reset();
  panel->begin_sheet_with_pdf_info(other, nullptr, [&](int r) { result = r; });
  dialog = open_dialog();
  ASSERT_TRUE(dialog);
  dialog->reject();
  ASSERT_TRUE(t::run_until([&] { return result.has_value(); }));
  EXPECT_EQ(*result, ak::kCancelButton);
  EXPECT_FALSE(other->url().has_value());
  EXPECT_EQ(other->paper_size(), (pf::Size{612, 792}));
}

// The print dialog proposes a file to print into in the folder of the file the last print into a
// file wrote (kept by a print information that goes to a printer), named after the job; without
// one the dialog's own proposal stands.
TEST_F(RealPanels, ThePrintDialogProposesAFileInTheFolderOfTheLastPrintIntoAFile) {
  for (const bool printed_before : {true, false}) {
    SCOPED_TRACE(printed_before);
    // New for each pass, so the saved path of the first pass cannot reach the second.
    auto info = std::make_shared<pf::PrintInfo>();
    if (printed_before)
      info->settings().job_settings.set(pf::PrintInfo::kSavePath,
                                        pf::Value(folder + "/Earlier.pdf"));
    // Three states: empty while the dialog is open, false when the callback gets a null job, true
    // when it gets one.
    std::optional<bool> confirmed;
    ak::PrintPanel::run(info, "Plan",
                        [&](std::shared_ptr<pf::PrintInfo> job) { confirmed = job != nullptr; });
    QPrintDialog* dialog = open_dialog<QPrintDialog>();
    ASSERT_TRUE(dialog);
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(file);
    // The folder comes from Earlier.pdf but the file name from the job "Plan". In the other pass,
    // rfind with position 0 can match just at the start, so a result other than 0 means that the
    // text does not begin with the folder.
    if (printed_before)
      EXPECT_EQ(file->text().toStdString(), folder + "/Plan.pdf");
    else
      EXPECT_NE(file->text().toStdString().rfind(folder, 0), 0u) << file->text().toStdString();
    dialog->reject();
    ASSERT_TRUE(t::run_until([&] { return confirmed.has_value(); }));
    EXPECT_FALSE(*confirmed);
  }
}

}  // namespace
