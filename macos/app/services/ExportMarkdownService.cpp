/*
 * Copies a note's stored file to a place the user picks, without rendering anything. The same
 * lookup of the source runs twice: before the panel, to refuse early, and after it, because the
 * library can change while the sheet is up.
 */
#include "macos/app/services/ExportMarkdownService.h"

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/services/ExportSupport.h"

namespace pf = platform::foundation;

std::optional<std::string> ExportMarkdownService::source_path(std::string& reason) const {
  auto note = std::dynamic_pointer_cast<Note>(export_note_);
  if (!note) {
    reason = "Only a note has a Markdown file to export.";
    return std::nullopt;
  }
  // The name is taken before an alias is followed, so the messages name the item the user chose
  // and not its original.
  const std::string name = note->filename();
  std::shared_ptr<Note> source = note;
  if (note->is_alias()) {
    source = note->alias_of();
    if (!source) {
      reason = "\u201c" + name +
               "\u201d is an alias whose original is not a note of the library, so there is no "
               "Markdown file to export.";
      return std::nullopt;
    }
  }
  auto path = source->absolute_path();
  if (!path) reason = "The file of \u201c" + name + "\u201d cannot be found.";
  return path;
}

void ExportMarkdownService::execute() {
  std::string reason;
  // A null item also ends here, since the cast in source_path then yields no note; the name below
  // is guarded for that case.
  if (!source_path(reason)) {
    const std::string name = export_note_ ? export_note_->name().value_or("") : std::string();
    if (auto* delegate = App::delegate())
      delegate->show_alert("Could not export \u201c" + name + "\u201d as Markdown", reason);
    return;
  }
  ExportSupport::run_save_panel(
      export_note_, window_, "md",
      [self = shared_from_this()](const std::string& path) { self->export_to(path); });
}

void ExportMarkdownService::export_to(const std::string& path) {
  std::string reason;
  const auto source = source_path(reason);
  if (!source) {
    ExportSupport::report_export_failure(path, reason);
    return;
  }
  // The lookup succeeded, so any text in the reason now comes from the copy; if the copy left
  // none, a general sentence stands in.
  if (!FileSystem::atomic_copy_item_at_URL(pf::Url::file_url(*source), pf::Url::file_url(path),
                                           &reason))
    ExportSupport::report_export_failure(
        path, reason.empty() ? std::string("The file could not be copied.") : reason);
}
