/*
 * Loads the item's page off screen as built, takes its archive and passes the bytes to the shared
 * writer, reporting a failed load or archive itself.
 */
#include "macos/app/services/ExportWebarchiveService.h"

#include "macos/app/services/ExportSupport.h"
#include "macos/app/views/NoteLegacyWebView.h"
#include "platform/appkit/BusyCursor.h"
#include "platform/foundation/PrintInfo.h"

namespace pf = platform::foundation;

void ExportWebarchiveService::execute() {
  ExportSupport::run_save_panel(
      export_note_, window_, "mhtml",
      [self = shared_from_this()](const std::string& path) { self->export_to(path); });
}

bool ExportWebarchiveService::export_to(const std::string& path) {
  platform::web::PageOutput archive;
  {
    platform::appkit::BusyCursor busy;
    if (auto view =
            ExportSupport::load_page(export_note_, pf::PrintInfo::shared()->oriented_paper_size(),
                                     ExportSupport::PageUse::AsBuilt, archive.error))
      archive = view->web_archive();
  }
  // This one check covers both failures: a load that returned no view has put its reason in the
  // error field, and a loaded page has replaced the struct with the archive's own result.
  if (!archive.ok) {
    ExportSupport::report_export_failure(path, archive.error);
    return false;
  }
  return ExportSupport::write_export(path, archive.bytes);
}
