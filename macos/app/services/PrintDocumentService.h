#pragma once
// Printing an item's page (a note, or a folder's children) with the shared print information:
// its margins are set to 25 points at top and bottom and 20 at the sides, and the print dialog
// (application-modal, never a sheet) opens at once, while the page is laid out off screen at the
// paper meanwhile (built off the main thread, loaded and typeset as the event loop goes on).
// When the user confirms, the paper, orientation and printer chosen stay in the shared print
// information for later prints, and so does the file of a print into a file, whose folder the
// next print into a file starts in; copies and pages are for this job only. A job confirmed
// before its page is ready waits under a progress indication that says what it waits for and
// stays until the page is printed; its Cancel ends the job and nothing is printed (once a
// printer has the page, it can no longer be called back). The page goes to the printer, or, for
// a file, is written there as PDF (replaced whole or not at all). The shared print information
// is stored in the settings whatever happens, Cancel included. A page that does not load or
// typeset, a printer that refuses the job or a file that cannot be written is told in an alert;
// nothing is printed then.

#include <memory>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/PrintInfo.h"

class PrintDocumentService {
 public:
  explicit PrintDocumentService(Concerns::NodePtr export_note)
      : export_note_(std::move(export_note)) {}
  const Concerns::NodePtr& export_note() const { return export_note_; }

  // Opens the print dialog and begins the page, then returns (the job goes on by itself until it
  // is printed or called off); answers the shared print information, nothing without an item.
  std::shared_ptr<platform::foundation::PrintInfo> execute();
  // The shared print information with the margins set.
  static std::shared_ptr<platform::foundation::PrintInfo> create_print_info();

 private:
  Concerns::NodePtr export_note_;
};
