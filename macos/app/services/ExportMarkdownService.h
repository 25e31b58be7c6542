#pragma once
// The Markdown export of a note: a save panel (the note's name, type "md") as a sheet on the
// window; once a file is chosen, the note's file as last saved (an alias note's: its original's)
// is copied over it, byte for byte. An alias whose original is not in the library has no file to
// copy: the export is refused with an alert before any panel, and again if the original went
// while the panel was up. See ExportHtmlService.h for what the export family shares.

#include <memory>
#include <optional>
#include <string>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

namespace platform::appkit {
class Window;
}

class ExportMarkdownService : public std::enable_shared_from_this<ExportMarkdownService> {
 public:
  ExportMarkdownService(Concerns::NodePtr export_note, const platform::appkit::Window* window)
      : export_note_(std::move(export_note)), window_(window) {}

  const Concerns::NodePtr& export_note() const { return export_note_; }

  // Shows the panel and returns at once (or refuses at once, see above).
  void execute();
  // The file the export copies; nothing, with the reason, when there is none.
  std::optional<std::string> source_path(std::string& reason) const;

 private:
  void export_to(const std::string& path);

  Concerns::NodePtr export_note_;
  const platform::appkit::Window* window_;
};
