#pragma once
// Print information in the toolkit's terms, both ways: the page layout (paper, orientation,
// margins in points) and a printer set up for a job.
//
// Paper: a named paper ("iso-a4", "na-letter", …, or the toolkit's own key for papers without a
// common name) becomes that page size when its size agrees with the name; anything else is a
// custom size in points. Back from the toolkit a named page size gives its name and its size in
// whole points, a custom one its exact size and no name.
//
// A printer takes besides the layout: the printer by name (when such a printer exists), a save
// job's file ("NSSavePath": PDF output), and from the job settings the copies ("NSCopies"),
// collation ("NSMustCollate") and pages ("NSAllPages" false with "NSFirstPage" and
// "NSLastPage", counted from 1). What print information has and the toolkit has not (scaling,
// pagination, centring) stays in the print information only.

#include <QPageLayout>

#include <optional>
#include <utility>

#include "platform/foundation/PrintInfo.h"

class QPrinter;

namespace platform::appkit {

namespace pf = platform::foundation;

QPageLayout page_layout(const pf::PrintInfo::Settings& settings);
// Paper, orientation and margins from the layout into the settings.
void read_page_layout(const QPageLayout& layout, pf::PrintInfo::Settings& settings);

// The pages the job settings ask for (from 1, first and last), or nothing for all of them.
std::optional<std::pair<int, int>> page_range(const pf::PrintInfo::Settings& settings);

void set_up_printer(QPrinter& printer, const pf::PrintInfo::Settings& settings);
// Everything `set_up_printer` sets, read back from the printer into the settings.
void read_printer(const QPrinter& printer, pf::PrintInfo::Settings& settings);

}  // namespace platform::appkit
