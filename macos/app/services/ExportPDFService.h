#pragma once
// The PDF export of a note or a folder: a PDF panel (the item's name, with paper-size and
// orientation controls preset from the last PDF export) as a sheet on the window; once a file is
// chosen, the item's page is loaded off screen at that paper and paginated onto it with margins
// of 25 points at top and bottom and 20 at the sides, over that file. The paper and orientation
// chosen are remembered (after a confirmed panel only); the shared print information is never
// changed. While the panel is up the application delegate operates modally. See
// ExportHtmlService.h for what the export family shares.

#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/PrintInfo.h"

namespace platform::appkit {
class PDFInfo;
class Window;
}  // namespace platform::appkit

class ExportPDFService : public std::enable_shared_from_this<ExportPDFService> {
 public:
  ExportPDFService(Concerns::NodePtr export_note, const platform::appkit::Window* window)
      : export_note_(std::move(export_note)), window_(window) {}

  const Concerns::NodePtr& export_note() const { return export_note_; }

  // Shows the panel and returns at once.
  void execute();
  // Writes the PDF for the info's file, paper and orientation and remembers the paper and
  // orientation (what the panel's answer does); nothing without a file. False when nothing was
  // written.
  bool export_pdf(const platform::appkit::PDFInfo& info);
  // The job's print information: a copy of the shared one with the margins, the info's paper
  // and orientation, and a save job to the info's file.
  static std::shared_ptr<platform::foundation::PrintInfo> create_print_info(
      const platform::appkit::PDFInfo& info);

 private:
  Concerns::NodePtr export_note_;
  const platform::appkit::Window* window_;
};
