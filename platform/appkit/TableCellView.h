#pragma once
// The views of one table or outline row: a row view spans the whole row and draws what belongs to
// the row (the selection, the group look, the disclosure triangle); a cell view inside it shows
// one column's contents through its outlets, a text field and an image view, and carries the
// value it stands for. While the row is selected, the cell's contents are drawn emphasized.

#include <memory>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Value.h"

namespace platform::appkit {

class ImageView;
class TextField;

class TableCellView : public View {
 public:
  TableCellView();
  static std::shared_ptr<TableCellView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // The field that shows the row's text; it edits in place.
  const std::shared_ptr<TextField>& text_field() const { return text_field_; }
  void set_text_field(std::shared_ptr<TextField> field);
  const std::shared_ptr<ImageView>& image_view() const { return image_view_; }
  void set_image_view(std::shared_ptr<ImageView> view);
  // The value the cell stands for (set by whoever fills the cell).
  const pf::Value& object_value() const { return object_value_; }
  void set_object_value(pf::Value value) { object_value_ = std::move(value); }
  BackgroundStyle background_style() const { return background_style_; }
  // Passed on to the outlets and to pop-up buttons inside the cell.
  void set_background_style(BackgroundStyle style);

 private:
  std::shared_ptr<TextField> text_field_;
  std::shared_ptr<ImageView> image_view_;
  pf::Value object_value_;
  BackgroundStyle background_style_ = BackgroundStyle::Normal;
};

// Feedback styles of a row under a drag, by the platform's codes.
enum class DraggingDestinationFeedbackStyle : int { None = -1, Regular = 0, SourceList = 1, Gap = 2 };

class TableRowView : public View {
 public:
  TableRowView();
  ~TableRowView() override;
  static std::shared_ptr<TableRowView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  bool is_selected() const { return selected_; }
  void set_selected(bool selected);
  // Drawn in the accent colour (the table has the focus) or quietly.
  bool is_emphasized() const { return emphasized_; }
  void set_emphasized(bool emphasized);
  bool is_group_row_style() const { return group_; }
  void set_group_row_style(bool group);
  DraggingDestinationFeedbackStyle dragging_destination_feedback_style() const { return feedback_; }
  void set_dragging_destination_feedback_style(DraggingDestinationFeedbackStyle style) {
    feedback_ = style;
  }

  // The outline's disclosure triangle of the row, drawn in the rectangle (row coordinates).
  enum class Disclosure { None, Collapsed, Expanded };
  Disclosure disclosure() const { return disclosure_; }
  void set_disclosure(Disclosure disclosure, const Rect& rect);
  const Rect& disclosure_rect() const { return disclosure_rect_; }

 private:
  friend class TableRowWidget;
  bool selected_ = false;
  bool emphasized_ = true;
  bool group_ = false;
  DraggingDestinationFeedbackStyle feedback_ = DraggingDestinationFeedbackStyle::Regular;
  Disclosure disclosure_ = Disclosure::None;
  Rect disclosure_rect_;
};

}  // namespace platform::appkit
