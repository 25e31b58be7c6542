#pragma once
// The off-screen page of an item for printing and the PDF and web-archive exports: a window far
// off the screen, never shown, with a NoteLegacyWebView at a page width derived from the paper
// width; `execute` builds and loads the item's page (a note's, or a folder's children's) and waits
// until the load has ended (at most the web layer's limit of a load wait).
//
// The view that `execute` answers keeps its window: the window goes when the last copy of that
// pointer goes.

#include <memory>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/Geometry.h"

class NoteLegacyWebView;

class GeneratePDFViewService {
 public:
  GeneratePDFViewService(Concerns::NodePtr export_note, platform::foundation::Size content_size);

  const Concerns::NodePtr& export_note() const { return export_note_; }
  void set_export_note(Concerns::NodePtr note) { export_note_ = std::move(note); }
  const platform::foundation::Size& content_size() const { return content_size_; }
  void set_content_size(platform::foundation::Size size) { content_size_ = size; }

  std::shared_ptr<NoteLegacyWebView> execute();

  // The page size for a paper size: a width strictly between 500 and 800 becomes 800.
  static platform::foundation::Size page_size(platform::foundation::Size paper);

 private:
  std::shared_ptr<NoteLegacyWebView> create_hidden_view();

  Concerns::NodePtr export_note_;
  platform::foundation::Size content_size_;
};
