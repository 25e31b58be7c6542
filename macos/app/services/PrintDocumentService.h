#pragma once
// Printing an item's page (a note, or a folder's children) with the shared print information:
// its margins are set to 25 points at top and bottom and 20 at the sides, the page is built and
// laid out off screen at its paper first, on the main thread (the pointer busy meanwhile), and
// then the print dialog (application-modal, never a sheet) opens on it. When the user confirms,
// the paper, orientation and printer chosen stay in the shared print information for later
// prints, and so does the file of a print into a file, whose folder the next print into a file
// starts in; copies and pages are for this job only. The page goes to the printer, or, for a
// file, is written there as PDF (replaced whole or not at all), the pointer busy while it is
// made. The shared print information is stored in the settings whatever happens, Cancel
// included. A page that does not load or typeset, a printer that refuses the job or a file that
// cannot be written is told in an alert; nothing is printed then.

#include <memory>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/PrintInfo.h"

class PrintDocumentService {
 public:
  explicit PrintDocumentService(Concerns::NodePtr export_note)
      : export_note_(std::move(export_note)) {}
  const Concerns::NodePtr& export_note() const { return export_note_; }

  // Lays the page out, then opens the print dialog and returns (the job runs when the dialog is
  // answered); answers the shared print information, nothing without an item.
  std::shared_ptr<platform::foundation::PrintInfo> execute();
  // The shared print information with the margins set.
  static std::shared_ptr<platform::foundation::PrintInfo> create_print_info();

 private:
  Concerns::NodePtr export_note_;
};
