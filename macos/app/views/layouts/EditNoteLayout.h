#pragma once
// The editor pane's view tree: a root view holding a notice line for notes that cannot be edited
// (hidden otherwise) and a scroll view whose document view is the Markdown editor.
//
//   root
//     read_only_notice   a band across the top, with its text; no height unless shown
//       read_only_notice_text
//     edit_scroll_view   fills the rest: left, right and bottom edges pinned to the root's
//       note_edit_field  the MarkdownEditorTextView (the scroll view's document view)

#include <memory>
#include <optional>
#include <string>

#include "libs/diruzirev/Layout.h"

class MarkdownEditorTextView;

class EditNoteLayout : public DiruziRev::Layout {
 public:
  // Space beside the text (the editor's line-fragment padding, at least) and above and below it.
  static constexpr int TEXT_INSET_LEFT_RIGHT = 30;
  static constexpr int TEXT_INSET_TOP_BOTTOM = 30;
  // The height of the notice line while it shows.
  static constexpr double NOTICE_HEIGHT = 28;

  EditNoteLayout() = default;
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  std::shared_ptr<MarkdownEditorTextView> note_edit_field();
  // Shows the notice with the text, or hides it (nothing).
  void show_notice(const std::optional<std::string>& text);
  std::optional<std::string> notice() const { return notice_; }

 protected:
  void layout() override;

 private:
  void root_style();
  void read_only_notice_style();
  void read_only_notice_text_style();
  void edit_scroll_view_style();
  void note_edit_field_style();

  std::shared_ptr<platform::appkit::LayoutConstraint> notice_height_;
  std::optional<std::string> notice_;
};
