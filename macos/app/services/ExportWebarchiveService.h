#pragma once
// The web-archive export of a note or a folder: a save panel (the item's name, type "mhtml") as a
// sheet on the window; once a file is chosen, the item's page is loaded off screen at the shared
// print information's paper and saved as an MHTML archive over that file. The archive holds the
// page and what the page server gave it (the application's resources and image files), nothing
// else. See ExportHtmlService.h for what the export family shares.

#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

namespace platform::appkit {
class Window;
}

class ExportWebarchiveService : public std::enable_shared_from_this<ExportWebarchiveService> {
 public:
  ExportWebarchiveService(Concerns::NodePtr export_note, const platform::appkit::Window* window)
      : export_note_(std::move(export_note)), window_(window) {}

  const Concerns::NodePtr& export_note() const { return export_note_; }

  // Shows the panel and returns at once.
  void execute();
  // Writes the archive to the file (what the panel's answer does); false when it did not.
  bool export_to(const std::string& path);

 private:
  Concerns::NodePtr export_note_;
  const platform::appkit::Window* window_;
};
