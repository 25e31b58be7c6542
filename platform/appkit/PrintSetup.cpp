/*
 * Carries print settings to Qt's printer and page layout, and back. set_up_printer applies
 * destination, paper, copies and page range to a QPrinter, and read_printer stores the printer's
 * values in the settings again. Both leave paper, orientation and margins to the page layout
 * functions, which work in points. The optional values sit in job_settings under their keys, and a
 * missing or unusable one falls back to a default.
 */
#include "platform/appkit/PrintSetup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <optional>
#include <string>

namespace platform::appkit {

namespace {

using Settings = pf::PrintInfo::Settings;

// Papers by the names print systems give them.
struct NamedPaper {
  const char* name;
  QPageSize::PageSizeId id;
};
// Searched in both directions, so a name and an id may each appear only once.
constexpr NamedPaper kNamedPapers[] = {
    {"iso-a3", QPageSize::A3},
    {"iso-a4", QPageSize::A4},
    {"iso-a5", QPageSize::A5},
    {"iso-a6", QPageSize::A6},
    {"iso-b5", QPageSize::B5},
    {"jis-b5", QPageSize::JisB5},
    {"na-letter", QPageSize::Letter},
    {"na-legal", QPageSize::Legal},
    {"na-executive", QPageSize::ExecutiveStandard},
    {"na-ledger", QPageSize::Tabloid},
};

std::optional<QPageSize::PageSizeId> id_for_name(const std::string& name) {
  if (name.empty()) return std::nullopt;
  for (const auto& paper : kNamedPapers)
    if (name == paper.name) return paper.id;
  for (int i = 0; i < QPageSize::LastPageSize; ++i) {
    const auto id = static_cast<QPageSize::PageSizeId>(i);
    if (id != QPageSize::Custom && QPageSize::key(id).toStdString() == name) return id;
  }
  return std::nullopt;
}

std::string name_for_id(QPageSize::PageSizeId id) {
  for (const auto& paper : kNamedPapers)
    if (paper.id == id) return paper.name;
  // Papers outside the table go by Qt's own key; id_for_name tries those keys after the table.
  return QPageSize::key(id).toStdString();
}

// One point of slack absorbs rounding: Qt gives A4 as 595 by 842, so 595.28 by 841.89 agrees,
// while the swapped 842 by 595 does not.
bool agrees(const pf::Size& size, const QSizeF& points) {
  return std::fabs(size.width - points.width()) <= 1 &&
         std::fabs(size.height - points.height()) <= 1;
}

QPageSize page_size(const Settings& s) {
  // The size wins over the name: "iso-a4" with 612 by 792 fails the check, and the page is built
  // from the size. ExactMatch keeps Qt from snapping that size to a nearby standard paper.
  if (auto id = id_for_name(s.paper_name);
      id && agrees(s.paper_size, QPageSize::size(*id, QPageSize::Point)))
    return QPageSize(*id);
  return QPageSize(QSizeF(s.paper_size.width, s.paper_size.height), QPageSize::Point, QString(),
                   QPageSize::ExactMatch);
}

const pf::Value* job_setting(const Settings& s, const char* key) {
  return s.job_settings.find(key);
}

std::optional<int64_t> job_integer(const Settings& s, const char* key) {
  const pf::Value* v = job_setting(s, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double n = v->as_number();
  // Values from 1 to 1000000 pass and lose their fraction, so 2.7 gives 2; others, 0 included,
  // count as missing. The upper bound keeps the callers' casts to int in range.
  if (!std::isfinite(n) || n < 1 || n > 1e6) return std::nullopt;
  return static_cast<int64_t>(n);
}

}  // namespace

QPageLayout page_layout(const Settings& s) {
  const auto orientation = s.orientation == pf::PrintInfo::Orientation::Landscape
                               ? QPageLayout::Landscape
                               : QPageLayout::Portrait;
  return QPageLayout(page_size(s), orientation,
                     QMarginsF(s.left_margin, s.top_margin, s.right_margin, s.bottom_margin),
                     QPageLayout::Point);
}

void read_page_layout(const QPageLayout& layout, Settings& s) {
  const QPageSize size = layout.pageSize();
  // This is the paper before it is turned, so landscape A4 still reads as 595 by 842, the upright
  // form page_layout takes.
  const QSizeF points = size.size(QPageSize::Point);
  // An empty name marks a custom paper, which page_size then builds from the size alone.
  s.paper_name = size.id() == QPageSize::Custom ? std::string() : name_for_id(size.id());
  s.paper_size = pf::Size{points.width(), points.height()};
  s.orientation = layout.orientation() == QPageLayout::Landscape
                      ? pf::PrintInfo::Orientation::Landscape
                      : pf::PrintInfo::Orientation::Portrait;
  const QMarginsF margins = layout.margins(QPageLayout::Point);
  s.left_margin = margins.left();
  s.top_margin = margins.top();
  s.right_margin = margins.right();
  s.bottom_margin = margins.bottom();
}

std::optional<std::pair<int, int>> page_range(const Settings& s) {
  const pf::Value* all = job_setting(s, pf::PrintInfo::kAllPages);
  const auto first = job_integer(s, pf::PrintInfo::kFirstPage);
  const auto last = job_integer(s, pf::PrintInfo::kLastPage);
  // A range needs the all-pages entry present and false, and both ends in order: 3 to 5 is a
  // range, while 5 to 3 or a missing end means all pages.
  if (!all || all->truthy() || !first || !last || *first > *last) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*first), static_cast<int>(*last));
}

void set_up_printer(QPrinter& printer, const Settings& s) {
  const bool to_file = s.job_disposition == pf::PrintInfo::kSaveJob;
  if (to_file) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    const pf::Value* path = job_setting(s, pf::PrintInfo::kSavePath);
    printer.setOutputFileName(path && path->is_string() ? QString::fromStdString(path->as_string())
                                                        : QString());
  } else if (!s.printer_name.empty() &&
             !QPrinterInfo::printerInfo(QString::fromStdString(s.printer_name)).isNull()) {
    // A name the system does not know is passed over, and the QPrinter keeps the printer it has.
    printer.setPrinterName(QString::fromStdString(s.printer_name));
  }
  // Set after the destination, so that the layout goes to the output chosen above.
  printer.setPageLayout(page_layout(s));
  printer.setCopyCount(static_cast<int>(job_integer(s, pf::PrintInfo::kCopies).value_or(1)));
  const pf::Value* collate = job_setting(s, pf::PrintInfo::kMustCollate);
  // Copies are collated unless the setting is present and false.
  printer.setCollateCopies(!collate || collate->truthy());
  if (const auto range = page_range(s)) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(range->first, range->second);
  } else {
    printer.setPrintRange(QPrinter::AllPages);
  }
}

void read_printer(const QPrinter& printer, Settings& s) {
  read_page_layout(printer.pageLayout(), s);
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    s.job_disposition = pf::PrintInfo::kSaveJob;
    s.job_settings.set(pf::PrintInfo::kSavePath, pf::Value(printer.outputFileName().toStdString()));
  } else {
    s.job_disposition = pf::PrintInfo::kSpoolJob;
    // A printer job drops the file path, whereas a PDF job leaves printer_name as it was.
    s.job_settings.erase(pf::PrintInfo::kSavePath);
    s.printer_name = printer.printerName().toStdString();
  }
  s.job_settings.set(pf::PrintInfo::kCopies,
                     pf::Value(static_cast<long long>(printer.copyCount())));
  s.job_settings.set(pf::PrintInfo::kMustCollate, pf::Value(printer.collateCopies()));
  // Qt reports page 0 when no range is set, which counts as all pages here.
  const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
  s.job_settings.set(pf::PrintInfo::kAllPages, pf::Value(!range));
  if (range) {
    s.job_settings.set(pf::PrintInfo::kFirstPage,
                       pf::Value(static_cast<long long>(printer.fromPage())));
    s.job_settings.set(pf::PrintInfo::kLastPage,
                       pf::Value(static_cast<long long>(printer.toPage())));
  } else {
    // Bounds left from an earlier range would come back into force if only the all-pages entry
    // were changed later.
    s.job_settings.erase(pf::PrintInfo::kFirstPage);
    s.job_settings.erase(pf::PrintInfo::kLastPage);
  }
}

}  // namespace platform::appkit
