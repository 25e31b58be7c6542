/*
 * Draws a row's selection and disclosure triangle, and hands a cell's background style on to its
 * contents. TableRowView holds the state, and its setters ask for a repaint; TableRowWidget reads
 * that state through a plain pointer back to the row view when it paints. A cell remembers its
 * style, so an outlet set later starts with the current one.
 */
#include "platform/appkit/TableCellView.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "platform/appkit/Controls.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/PopUpButton.h"

namespace platform::appkit {

// ---- TableCellView ----------------------------------------------------------------------------

TableCellView::TableCellView() = default;

std::shared_ptr<TableCellView> TableCellView::make(const Rect& frame) {
  auto v = std::make_shared<TableCellView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& TableCellView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTableCellView", &View::klass());
  return c;
}

// Null clears the outlet. Only the outlet is set here; the field is not added to the cell's
// subviews, and a field it replaces is left as it was.
void TableCellView::set_text_field(std::shared_ptr<TextField> field) {
  text_field_ = std::move(field);
  if (text_field_) {
    text_field_->set_edits_in_place(true);
    text_field_->set_background_style(background_style_);
  }
}

void TableCellView::set_image_view(std::shared_ptr<ImageView> view) {
  image_view_ = std::move(view);
  if (image_view_) image_view_->set_background_style(background_style_);
}

void TableCellView::set_background_style(BackgroundStyle style) {
  background_style_ = style;
  if (text_field_) text_field_->set_background_style(style);
  if (image_view_) image_view_->set_background_style(style);
  // Pop-up buttons have no outlet, so they are looked up on each call, among the direct subviews
  // only.
  for (const auto& sub : subviews())
    if (auto button = std::dynamic_pointer_cast<PopUpButton>(sub)) button->set_background_style(style);
}

// ---- TableRowView -----------------------------------------------------------------------------

class TableRowWidget : public QWidget {
 public:
  explicit TableRowWidget(TableRowView* owner) : owner_(owner) {}
  void forget_owner() { owner_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!owner_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (owner_->selected_) {
      const QPalette::ColorGroup group = owner_->emphasized_ ? QPalette::Active : QPalette::Inactive;
      QPainterPath shape;
      // The fill is inset by 4 at the sides and 1 above and below: in a row of 200 by 24 it
      // measures 192 by 22.
      shape.addRoundedRect(QRectF(rect()).adjusted(4, 1, -4, -1), 5, 5);
      p.fillPath(shape, palette().color(group, QPalette::Highlight));
    }
    if (owner_->disclosure_ != TableRowView::Disclosure::None) {
      const Rect& r = owner_->disclosure_rect_;
      const QPointF c(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
      // The highlighted text colour is used only over the active highlight; an unselected or quiet
      // row gets the placeholder colour.
      const QColor colour =
          owner_->selected_ && owner_->emphasized_
              ? palette().color(QPalette::Active, QPalette::HighlightedText)
              : palette().color(QPalette::PlaceholderText);
      QPen pen(colour, 1.6);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.setPen(pen);
      // The triangle is an open chevron of fixed size, centred in the rectangle whatever its size.
      // Around (10, 10), the collapsed one runs (8.25, 6.5), (11.75, 10), (8.25, 13.5) and points
      // right; the expanded one points down.
      const double s = 3.5;
      if (owner_->disclosure_ == TableRowView::Disclosure::Collapsed)
        p.drawPolyline(QPolygonF({QPointF(c.x() - s / 2, c.y() - s), QPointF(c.x() + s / 2, c.y()),
                                  QPointF(c.x() - s / 2, c.y() + s)}));
      else
        p.drawPolyline(QPolygonF({QPointF(c.x() - s, c.y() - s / 2), QPointF(c.x(), c.y() + s / 2),
                                  QPointF(c.x() + s, c.y() - s / 2)}));
    }
  }

 private:
  // Null once the row view is being destroyed; paintEvent then draws nothing.
  TableRowView* owner_;
};

TableRowView::TableRowView() : View(new TableRowWidget(this)) {}

TableRowView::~TableRowView() {
  // The row's fields are gone before the View base is destroyed, so the widget must stop reading
  // them now. The cast holds because the constructor passes a TableRowWidget.
  static_cast<TableRowWidget*>(widget())->forget_owner();
}

std::shared_ptr<TableRowView> TableRowView::make(const Rect& frame) {
  auto v = std::make_shared<TableRowView>();
  v->set_frame(frame);
  return v;
}

pf::ClassInfo& TableRowView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTableRowView", &View::klass());
  return c;
}

void TableRowView::set_selected(bool selected) {
  // An unchanged value costs no repaint.
  if (selected_ == selected) return;
  selected_ = selected;
  widget()->update();
}

void TableRowView::set_emphasized(bool emphasized) {
  if (emphasized_ == emphasized) return;
  emphasized_ = emphasized;
  widget()->update();
}

void TableRowView::set_group_row_style(bool group) {
  group_ = group;
  widget()->update();
}

void TableRowView::set_disclosure(Disclosure disclosure, const Rect& rect) {
  disclosure_ = disclosure;
  // Kept in row coordinates, as the widget paints with it directly; it has no effect while the
  // disclosure is None.
  disclosure_rect_ = rect;
  widget()->update();
}

}  // namespace platform::appkit
