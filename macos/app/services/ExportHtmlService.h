#pragma once
// The HTML export of a note or a folder: a save panel (the item's name, type "html") as a sheet on
// the window; once a file is chosen, the page of the note, or of the folder's children in the
// folder's order, in the service's format (`Embedded`: a page that stands alone; `NoStyle`: a bare
// page without stylesheet or script), with local images put into the page, replaces that file.
// While the panel is up the application delegate operates modally.
//
// The services of the export family (this one, ExportMarkdownService, ExportWebarchiveService and
// ExportPDFService) are made for one command, run once through `execute`, and keep themselves
// alive until their panel has answered. A file is replaced whole or not at all; a failure is told
// in an alert that names the file and the reason; Cancel writes nothing.

#include <memory>
#include <string>

#include "common/vezodazi_zazivu/helpers/RenderOptions.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

namespace platform::appkit {
class Window;
}

class ExportHtmlService : public std::enable_shared_from_this<ExportHtmlService> {
 public:
  ExportHtmlService(Concerns::NodePtr export_note, const platform::appkit::Window* window,
                    RenderFormat format = RenderFormat::Embedded)
      : export_note_(std::move(export_note)), window_(window), format_(format) {}

  const Concerns::NodePtr& export_note() const { return export_note_; }
  RenderFormat format() const { return format_; }

  // Shows the panel and returns at once.
  void execute();
  // The page the export writes.
  std::string page() const;

 private:
  void export_to(const std::string& path);

  Concerns::NodePtr export_note_;
  const platform::appkit::Window* window_;
  RenderFormat format_;
};
