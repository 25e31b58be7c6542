#pragma once
// The layout of a rendered page in the preview pane ("NoteLayout"): a root view that follows its
// container's size, white, and in it the preview's web view pinned to all four edges, showing the
// display theme's colour until its first page has loaded. The layout makes the web view and
// hands it out as `note_container`; the controller sets it up and drives it.

#include <memory>

#include "libs/diruzirev/Layout.h"

class NoteWebView;

class NoteLayout : public DiruziRev::Layout {
 public:
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // The web view; null until the tree has been built.
  const std::shared_ptr<NoteWebView>& note_container() const { return note_container_; }

 protected:
  void layout() override;

 private:
  void root_style();
  void webview_style();
  std::shared_ptr<NoteWebView> note_container_;
};
