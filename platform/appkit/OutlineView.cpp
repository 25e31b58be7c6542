/*
 * Shows a data source's tree as a list of equally tall rows and turns mouse, key and drag input
 * into expansion, selection and drops. `rebuild_rows` flattens the expanded part of the `Node`
 * tree into `rows_` and `row_of_`, `fit_to_viewport` sizes the widget from the row count, and
 * `update_visible_views` makes views for the rows in sight. A change of the tree runs them in that
 * order, as each reads what the one before left. Loading children replaces their nodes, so state
 * that must survive is carried as items and looked up again. Exceptions from the data source or
 * delegate end in `guarded`.
 */
#include "platform/appkit/OutlineView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_set>
#include <utility>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/TableCellView.h"
#include "platform/foundation/Log.h"

namespace platform::appkit {

namespace {

// The room of the disclosure triangle at the start of an outline row.
constexpr double kDisclosureWidth = 16;
// Room kept after the cell at the end of the row.
constexpr double kTrailingMargin = 4;

void log_failure(const std::string& what, const std::exception* e) {
  pf::Logger("appkit", "OutlineView")
      .error(what + " failed" + (e ? std::string(": ") + e->what() : std::string()));
}

// Runs a delegate's or data source's call; a failure is logged and the fallback answered, so that
// nothing escapes into Qt's event handling.
template <class F, class R>
R guarded(const char* what, F&& call, R fallback) {
  // The type of the fallback is also the return type, and the call's result is converted to it.
  // That is why callers write `int64_t{0}`: a plain 0 would make the result an int.
  try {
    return call();
  } catch (const std::exception& e) {
    log_failure(what, &e);
  } catch (...) {
    log_failure(what, nullptr);
  }
  return fallback;
}

template <class F>
void guarded_void(const char* what, F&& call) {
  // `guarded` has to return something, so the call is wrapped in one that yields a bool which is
  // then ignored.
  guarded(
      what,
      [&] {
        call();
        return true;
      },
      false);
}

// The text field in a cell, if the cell has one: a cell view's outlet, else the first field
// among its subviews.
std::shared_ptr<TextField> field_of(const std::shared_ptr<View>& cell) {
  if (!cell) return nullptr;
  if (auto c = std::dynamic_pointer_cast<TableCellView>(cell))
    if (c->text_field()) return c->text_field();
  // Only direct subviews are searched. A cell whose field sits deeper counts as having none:
  // `edit_row` refuses it and `is_pinned` sees no editor in it.
  for (const auto& sub : cell->subviews())
    if (auto f = std::dynamic_pointer_cast<TextField>(sub)) return f;
  return nullptr;
}

}  // namespace

// A node's address is its identity: `nodes_`, `rows_`, `row_of_` and `selected_` hold raw
// pointers, while the parent's `children` owns the node. Clearing `children` therefore invalidates
// those pointers, and whoever does it has to rebuild them. The root is never shown and has no
// item; its level of -1 gives the top rows level 0.
struct OutlineView::Node {
  OutlineItem item;
  Node* parent = nullptr;
  int64_t level = -1;
  bool expandable = false;
  bool expanded = false;
  bool loaded = false;
  bool group = false;
  std::vector<std::unique_ptr<Node>> children;

  // Calls `fn` for every node below this one (not for this one), depth first.
  template <class F>
  void for_each_below(F fn) const {
    // The last child pushed is the first one visited, so siblings come in reverse order. That is
    // enough for collecting and erasing; code that needs the order of display uses `rows_`.
    std::vector<const Node*> stack;
    for (const auto& c : children)
      stack.push_back(c.get());
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      fn(*n);
      for (const auto& c : n->children)
        stack.push_back(c.get());
    }
  }
  // The items of the expanded nodes below this one.
  std::vector<OutlineItem> expanded_below() const {
    std::vector<OutlineItem> out;
    // Collapsed nodes are searched too. A child left expanded inside a collapsed parent is thus in
    // the list, and `expand_node` can open it again together with the parent.
    for_each_below([&](const Node& n) {
      if (n.expanded) out.push_back(n.item);
    });
    return out;
  }
};

// ---- The widget -------------------------------------------------------------------------------

// Draws the outline's background, follows the scroll area it sits in (its width is the visible
// width, its height the rows' or the visible height, whichever is larger) and turns mouse and key
// input into the outline's operations.
class OutlineWidget : public QWidget {
 public:
  explicit OutlineWidget(OutlineView* owner) : owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }
  void forget_owner() { owner_ = nullptr; }

  // The scroll area's viewport the widget is shown in, or null.
  QWidget* viewport() const {
    // In a scroll area the widget's parent is the viewport and its grandparent the area itself.
    // Testing the grandparent tells a viewport from an ordinary parent widget.
    QWidget* p = parentWidget();
    if (p && qobject_cast<QAbstractScrollArea*>(p->parentWidget())) return p;
    return nullptr;
  }
  QAbstractScrollArea* scroll_area() const {
    QWidget* p = parentWidget();
    return p ? qobject_cast<QAbstractScrollArea*>(p->parentWidget()) : nullptr;
  }

 protected:
  bool event(QEvent* e) override {
    const bool handled = QWidget::event(e);
    if (!owner_) return handled;
    switch (e->type()) {
      case QEvent::ParentChange:
        // The filter sits on one viewport at a time. It leaves the old one before the new one is
        // watched, so a former scroll area's resizes no longer change this outline.
        if (watched_) watched_->removeEventFilter(this);
        watched_ = viewport();
        if (watched_) watched_->installEventFilter(this);
        owner_->fit_to_viewport();
        break;
      // What is in sight, or whether the selection is drawn emphasized, may have changed.
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        owner_->update_visible_views();
        break;
      default:
        break;
    }
    return handled;
  }

  // The viewport's size decides what is in sight. An outline taller than its viewport keeps its
  // size and place when the viewport grows (the window going full screen or maximised), so no
  // resize or move of its own would bring the views of the rows that came into sight.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == watched_ && e->type() == QEvent::Resize && owner_) {
      owner_->fit_to_viewport();
      owner_->update_visible_views();
    }
    // False lets the viewport go on to handle its own resize.
    return false;
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), palette().color(QPalette::Base));
  }

  int64_t row_at(const QPoint& pos) const {
    // The widget can be taller than its rows, so a point below the last row is normal and gives
    // -1, as one above the first does. With three rows of 26, y 60 gives floor(60 / 26) = 2, while
    // y 80 gives 3 and so -1.
    if (!owner_) return -1;
    const double h = owner_->effective_row_height();
    if (pos.y() < 0 || h <= 0) return -1;
    const auto row = static_cast<int64_t>(std::floor(pos.y() / h));
    return row < owner_->number_of_rows() ? row : -1;
  }

  bool on_disclosure(int64_t row, const QPoint& pos) const {
    if (row < 0) return false;
    // The triangle lies directly before the cell and moves right with the level. At level 1 with
    // an indentation of 14 the cell starts at 30, so x from 14 up to but not including 30 hits the
    // triangle.
    const Rect cell = owner_->frame_of_cell_at_row(row);
    return pos.x() >= cell.origin.x - kDisclosureWidth && pos.x() < cell.origin.x;
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!owner_) return;
    setFocus(Qt::MouseFocusReason);
    const int64_t row = row_at(e->position().toPoint());
    // Only a left press on a row arms a drag. `mouseMoveEvent` takes the row out and leaves -1, so
    // one press starts at most one drag, and a release disarms it.
    press_row_ = e->button() == Qt::LeftButton ? row : -1;
    press_pos_ = e->position().toPoint();
    if (e->button() == Qt::LeftButton)
      owner_->mouse_down_at_row(row, on_disclosure(row, e->position().toPoint()));
    e->accept();
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!owner_ || e->button() != Qt::LeftButton) return;
    const int64_t row = row_at(e->position().toPoint());
    if (!on_disclosure(row, e->position().toPoint())) owner_->double_click_at_row(row);
    e->accept();
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!owner_ || press_row_ < 0 || !(e->buttons() & Qt::LeftButton)) return;
    // Small movements of the hand during a click stay below Qt's drag distance and start nothing.
    // The row stays armed, so a later move can still pass the distance, which is measured from the
    // point of the press.
    if ((e->position().toPoint() - press_pos_).manhattanLength() <
        QApplication::startDragDistance())
      return;
    const int64_t row = std::exchange(press_row_, -1);
    auto item = owner_->pasteboard_item_for_row(row);
    if (!item) return;
    auto* data = new QMimeData;
    for (const auto& [type, text] : item->strings())
      data->setData(QString::fromStdString(type), QByteArray::fromStdString(text));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // What the drag does is decided at the drop; the source never removes anything itself.
    const uint64_t offered = owner_->dragging_source_operation_mask(true) |
                             owner_->dragging_source_operation_mask(false);
    drag->exec(qt_actions(offered), Qt::MoveAction);
  }

  void mouseReleaseEvent(QMouseEvent* e) override {
    press_row_ = -1;
    QWidget::mouseReleaseEvent(e);
  }

  // A drag over the outline: its information as the outline reads it.
  DraggingInfo info_of(const QDropEvent& e) const {
    // Qt names a source object only for a drag that began in this application. A local drag is
    // measured by this outline's own local mask, one from elsewhere by what its source offers.
    const bool local = e.source() != nullptr;
    const uint64_t mask =
        local ? owner_->dragging_source_operation_mask(true) : from_qt(e.possibleActions());
    const auto mods = e.modifiers();
    return DraggingInfo(
        e.mimeData(),
        narrowed_operation_mask(mask, mods & Qt::ControlModifier, mods & Qt::ShiftModifier), local);
  }

  static Point point_of(const QDropEvent& e) { return Point{e.position().x(), e.position().y()}; }

  // A drop from another program is always a copy for it: it must never remove what it dragged.
  static Qt::DropAction action_for(uint64_t operation, bool local) {
    if (!local) return Qt::CopyAction;
    // When the operation has several bits, move goes before link and link before copy. An
    // operation with neither a move nor a link bit, such as the generic one alone, ends as a copy.
    if (operation & kDragOperationMove) return Qt::MoveAction;
    if (operation & kDragOperationLink) return Qt::LinkAction;
    return Qt::CopyAction;
  }

  void dragEnterEvent(QDragEnterEvent* e) override {
    if (!owner_) return;
    if (!owner_->accepts_drop_of(info_of(*e))) {
      e->ignore();
      return;
    }
    e->accept();
    dragMoveEvent(e);
    // `dragMoveEvent` may have ignored the event because the entry point takes no drop. Accepting
    // it again keeps the drag alive: Qt sends no move events to a widget that refused the enter
    // event, so better places further in could not be reached.
    e->accept();
  }

  void dragMoveEvent(QDragMoveEvent* e) override {
    if (!owner_) return;
    const DraggingInfo info = info_of(*e);
    const uint64_t operation = owner_->dragging_updated(info, point_of(*e));
    if (operation == kDragOperationNone) {
      e->ignore();
      return;
    }
    e->setDropAction(action_for(operation, info.is_from_this_application()));
    e->accept();
  }

  void dragLeaveEvent(QDragLeaveEvent* e) override {
    if (owner_) owner_->dragging_exited();
    e->accept();
  }

  // The drop is answered at once from its validation and carried out at the next turn of the
  // event loop: whatever the drop does (alerts included) happens after the dragging program has
  // its answer, never inside the drag protocol.
  void dropEvent(QDropEvent* e) override {
    if (!owner_) return;
    const DraggingInfo info = info_of(*e);
    // The place is recorded as an item and a child index, not as a point. The drop carried out
    // later then means the same place even if the rows have moved or scrolled by that time.
    const OutlineView::DropProposal proposal = owner_->drop_proposal_at(point_of(*e));
    const uint64_t operation = owner_->dragging_updated(info, point_of(*e));
    owner_->dragging_exited();
    if (operation == kDragOperationNone) {
      e->ignore();
      return;
    }
    e->setDropAction(action_for(operation, info.is_from_this_application()));
    e->accept();
    // The event's data belongs to Qt and does not outlive the drop, so each format is copied for
    // the later call. Copying also fetches the contents while the dragging program is still there
    // to deliver them.
    auto copy = std::make_shared<QMimeData>();
    for (const QString& format : e->mimeData()->formats())
      copy->setData(format, e->mimeData()->data(format));
    // The weak pointer lets the drop lapse if the outline is gone by then, and giving the timer
    // `this` as its context cancels the call if the widget is destroyed.
    std::weak_ptr<pf::Object> outline = owner_->shared_from_this();
    QTimer::singleShot(0, this,
                       [outline, copy, proposal, mask = info.source_operation_mask(),
                        local = info.is_from_this_application()] {
                         if (auto o = std::static_pointer_cast<OutlineView>(outline.lock()))
                           o->perform_drop(DraggingInfo(copy.get(), mask, local), proposal);
                       });
  }

  void contextMenuEvent(QContextMenuEvent* e) override {
    if (!owner_) return;
    QPoint pos = e->pos();
    int64_t row = -1;
    // A menu asked for by key belongs to the selected row, not to the place of the mouse, so it
    // opens at that row's top left. With nothing selected the row stays -1 and Qt's position is
    // kept.
    if (e->reason() == QContextMenuEvent::Keyboard) {
      row = owner_->selected_row();
      if (row >= 0) pos = QPoint(0, static_cast<int>(owner_->rect_of_row(row).origin.y));
    } else {
      row = row_at(pos);
    }
    owner_->context_menu_at_row(row, Point{static_cast<double>(pos.x()),
                                           static_cast<double>(pos.y())});
    e->accept();
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (!owner_) return;
    std::string key;
    switch (e->key()) {
      case Qt::Key_Up: key = "up"; break;
      case Qt::Key_Down: key = "down"; break;
      case Qt::Key_Left: key = "left"; break;
      case Qt::Key_Right: key = "right"; break;
      case Qt::Key_Home: key = "home"; break;
      case Qt::Key_End: key = "end"; break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_F2: key = "return"; break;
      case Qt::Key_Delete:
        // The Delete key of the keypad reports the keypad modifier, so that one is disregarded.
        // With Shift, Control or another modifier the name stays empty and the key goes to the
        // base class.
        if (!(e->modifiers() & ~Qt::KeypadModifier)) key = "delete";
        break;
      default: break;
    }
    // A key that has no name here, or that `key_down` does not take, goes to the base class, which
    // ignores it so that parent widgets can have it.
    if (!key.empty() && owner_->key_down(key))
      e->accept();
    else
      QWidget::keyPressEvent(e);
  }

 private:
  static Qt::DropActions qt_actions(uint64_t mask) {
    Qt::DropActions actions;
    if (mask & kDragOperationCopy) actions |= Qt::CopyAction;
    if (mask & kDragOperationLink) actions |= Qt::LinkAction;
    // Qt has no generic action, so a generic operation is offered as a move. `from_qt` cannot tell
    // the two apart again and reports just the move bit.
    if (mask & (kDragOperationMove | kDragOperationGeneric)) actions |= Qt::MoveAction;
    return actions;
  }
  static uint64_t from_qt(Qt::DropActions actions) {
    uint64_t mask = 0;
    if (actions & Qt::CopyAction) mask |= kDragOperationCopy;
    if (actions & Qt::LinkAction) mask |= kDragOperationLink;
    if (actions & Qt::MoveAction) mask |= kDragOperationMove;
    return mask;
  }

  OutlineView* owner_;
  QWidget* watched_ = nullptr;
  int64_t press_row_ = -1;
  QPoint press_pos_;
};

// The drop highlight, drawn above the rows: a frame round a row, or a line at a gap.
class DropIndicator : public QWidget {
 public:
  explicit DropIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }
  void show_at(const QRect& rect, bool frame) {
    frame_ = frame;
    // The rectangle of a gap is 1 high. One more above and below makes it 3, which gives the line
    // of width 2, drawn at half height, its room.
    setGeometry(frame ? rect : rect.adjusted(0, -1, 0, 1));
    // Row views made after the indicator would be stacked above it, so it is raised at each
    // showing.
    raise();
    show();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::Highlight);
    if (frame_) {
      p.setPen(QPen(colour, 2));
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    } else {
      p.setPen(QPen(colour, 2));
      p.drawLine(QPointF(4, height() / 2.0), QPointF(width(), height() / 2.0));
      p.setBrush(palette().color(QPalette::Base));
      p.drawEllipse(QPointF(3, height() / 2.0), 2.5, 2.5);
    }
  }

 private:
  bool frame_ = true;
};

// ---- Set-up -----------------------------------------------------------------------------------

OutlineView::OutlineView()
    : TableView(new OutlineWidget(this)),
      view_widget_(static_cast<OutlineWidget*>(widget())),
      root_(std::make_unique<Node>()) {}

OutlineView::~OutlineView() {
  // The widget lets go of the outline first, because unparenting the row widgets below can send it
  // events, and its handlers would otherwise call into an object that is being destroyed.
  view_widget_->forget_owner();
  // The row views' widgets were given to this widget by hand: take them back before it goes.
  for (auto& [item, views] : views_)
    if (views.row_view) {
      views.row_view->widget()->setParent(nullptr);
      views.row_view->set_host_view(nullptr);
    }
  for (auto& [item, views] : detached_)
    if (views.row_view) {
      views.row_view->widget()->setParent(nullptr);
      views.row_view->set_host_view(nullptr);
    }
}

std::shared_ptr<OutlineView> OutlineView::make(const Rect& frame) {
  auto o = std::make_shared<OutlineView>();
  o->set_frame(frame);
  return o;
}

pf::ClassInfo& OutlineView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSOutlineView", &TableView::klass());
  return c;
}

void OutlineView::set_outline_table_column(const std::shared_ptr<TableColumn>& column) {
  outline_column_ = column;
  columns_changed();
}

void OutlineView::set_indentation_per_level(double points) {
  // The indentation decides where cells and triangles start, so the rows in sight are placed again
  // at once. A negative value counts as 0.
  indentation_ = std::max(0.0, points);
  update_visible_views();
}

void OutlineView::set_row_size_style(TableViewRowSizeStyle style) {
  row_size_style_ = style;
  drop_all_views();
  fit_to_viewport();
}

void OutlineView::set_selection_highlight_style(TableViewSelectionHighlightStyle style) {
  highlight_style_ = style;
  view_widget_->update();
}

// All rows share one height, and rows are found by dividing a y position by it. Heights that
// differ by row would need changes in `row_at`, `rect_of_row`, `rows_in_visible_rect`,
// `content_height` and the drop code together.
double OutlineView::effective_row_height() const {
  switch (row_size_style_) {
    case TableViewRowSizeStyle::Custom: return row_height();
    case TableViewRowSizeStyle::Small: return 22;
    case TableViewRowSizeStyle::Large: return 30;
    default: return 26;
  }
}

void OutlineView::size_last_column_to_fit() {
  // The last column takes what the visible columns before it leave, but at least its minimum. In a
  // frame 300 wide with 180 taken it gets 120, or 150 if that is its minimum. The other columns
  // keep their widths.
  const auto& columns = table_columns();
  if (columns.empty()) return;
  double others = 0;
  for (size_t i = 0; i + 1 < columns.size(); ++i)
    if (!columns[i]->is_hidden()) others += columns[i]->width();
  columns.back()->set_width(std::max(columns.back()->min_width(), frame().size.width - others));
}

void OutlineView::apply_columns() {
  update_visible_views();
}

OutlineViewDataSource* OutlineView::data_source() const {
  // The outline holds its source weakly, and the lock taken here ends with the return. The caller
  // must keep the source alive while it uses the pointer; methods of this class that call the
  // source hold a locked shared pointer instead.
  return data_source_.lock().get();
}

void OutlineView::set_data_source(const std::shared_ptr<OutlineViewDataSource>& source) {
  data_source_ = source;
}

OutlineViewDelegate* OutlineView::delegate() const {
  return delegate_.lock().get();
}

void OutlineView::set_delegate(const std::shared_ptr<OutlineViewDelegate>& delegate) {
  delegate_ = delegate;
}

// ---- The tree ---------------------------------------------------------------------------------

OutlineView::Node* OutlineView::node_for(const OutlineItem& item) const {
  if (!item) return nullptr;
  // The map is keyed by address, so an item is found by identity: an equal but separate object
  // gives null. So does an item whose parent has not been loaded.
  auto it = nodes_.find(item.get());
  return it == nodes_.end() ? nullptr : it->second;
}

OutlineView::Node* OutlineView::node_at_row(int64_t row) const {
  if (row < 0 || row >= number_of_rows()) return nullptr;
  return rows_[static_cast<size_t>(row)];
}

// Destroys all nodes below `node` and asks for them again. A caller has to save the selection and
// the expanded items beforehand, call `reselect` afterwards and rebuild the rows, since
// `selected_` and `rows_` may still point at destroyed nodes. Without a data source the node ends
// up with no children.
void OutlineView::load_children(Node& node, const std::vector<OutlineItem>& keep_expanded) {
  // Forget the old subtree's nodes first.
  node.for_each_below([&](const Node& n) {
    // An item can occur at two places in the tree while the map names just one of its nodes. The
    // entry is erased only if it is the node about to go.
    auto it = nodes_.find(n.item.get());
    if (it != nodes_.end() && it->second == &n) nodes_.erase(it);
  });
  node.children.clear();
  node.loaded = true;
  auto source = data_source_.lock();
  if (!source) return;
  auto delegate = delegate_.lock();
  const int64_t count = guarded(
      "Counting children", [&] { return source->number_of_children_of_item(*this, node.item); },
      int64_t{0});
  // A failed count arrives as 0. A negative one reserves nothing, and the loop below does not run
  // for it.
  node.children.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  std::unordered_set<const pf::Object*> expand;
  for (const auto& i : keep_expanded)
    expand.insert(i.get());
  for (int64_t i = 0; i < count; ++i) {
    OutlineItem child = guarded(
        "Asking for a child", [&] { return source->child_of_item(*this, i, node.item); },
        OutlineItem());
    // A null child, or one whose request failed, gets no node and so no row; the rest are still
    // loaded.
    if (!child) continue;
    auto made = std::make_unique<Node>();
    made->item = child;
    made->parent = &node;
    made->level = node.level + 1;
    made->expandable = guarded(
        "Asking for expandability", [&] { return source->is_item_expandable(*this, child); },
        false);
    if (delegate)
      made->group = guarded(
          "Asking for a group row", [&] { return delegate->is_group_item(*this, child); }, false);
    // `emplace` leaves an existing entry alone, so an item that occurs twice keeps mapping to the
    // node loaded first, and lookups by item answer for that one.
    nodes_.emplace(child.get(), made.get());
    node.children.push_back(std::move(made));
  }
  // Items that were expanded open again, asking for their own children.
  if (!expand.empty())
    for (auto& c : node.children)
      if (c->expandable && expand.count(c->item.get())) {
        // The same list is passed down unchanged and each level picks out its own items. An item
        // that is no longer expandable stays closed, and one below a closed parent is not reached,
        // since that parent's children are not loaded here.
        c->expanded = true;
        load_children(*c, keep_expanded);
      }
}

void OutlineView::rebuild_rows() {
  // Children are pushed in reverse, so the first is popped next. For A (expanded, with A1 and A2)
  // and B, A becomes row 0, A1 row 1, A2 row 2 and B row 3. A node inside a collapsed one gets no
  // entry in `row_of_`, and other methods use that to tell whether a node is shown.
  rows_.clear();
  row_of_.clear();
  std::vector<Node*> stack;
  for (auto it = root_->children.rbegin(); it != root_->children.rend(); ++it)
    stack.push_back(it->get());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    row_of_[n] = static_cast<int64_t>(rows_.size());
    rows_.push_back(n);
    if (n->expanded)
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
        stack.push_back(it->get());
  }
}

void OutlineView::reload_data() {
  // What stays: the expanded items and the selected ones, by identity.
  const std::vector<OutlineItem> expanded = root_->expanded_below();
  const std::vector<OutlineItem> selected = selected_items();

  // Views of rows are made anew, except those an editor or a menu holds.
  std::vector<std::pair<OutlineItem, RowViews>> pinned;
  for (auto& [raw, views] : views_) {
    Node* n = nodes_.count(raw) ? nodes_.at(raw) : nullptr;
    // The old nodes are still needed here: `views_` knows bare addresses, and the node supplies
    // the item under which pinned views wait for the new tree. `stale` makes `drop_if_stale`
    // replace them once the editor or menu lets go.
    if (n && is_pinned(raw, views)) {
      views.stale = true;
      pinned.emplace_back(n->item, std::move(views));
    } else {
      drop_views(views);
    }
  }
  views_.clear();

  // Both hold raw pointers to nodes that the old root owns, so they are emptied before it is
  // replaced.
  selected_.clear();
  nodes_.clear();
  root_ = std::make_unique<Node>();
  load_children(*root_, expanded);
  rebuild_rows();
  reselect(selected);

  for (auto& [item, views] : pinned) {
    // An item that still has a row gets its pinned views back. One that has left the tree, or now
    // lies inside a collapsed item, moves to `detached_`, where its views are hidden but kept
    // while they are in use.
    Node* n = node_for(item);
    if (n && row_of_.count(n))
      views_.emplace(item.get(), std::move(views));
    else
      detached_.emplace_back(item, std::move(views));
  }
  for (auto& [item, views] : detached_)
    if (views.row_view) views.row_view->widget()->hide();
  fit_to_viewport();
  update_visible_views();
  end_edits_out_of_sight();
}

void OutlineView::end_edits_out_of_sight() {
  // A name edited in a row that has left the outline is finished as it stands: its delegate
  // knows the node the cell stands for.
  std::vector<std::shared_ptr<TextField>> fields;
  // The fields are collected first because ending an edit runs other code, which may reload the
  // outline and so change `detached_` during the loop.
  for (auto& [item, views] : detached_)
    if (auto field = field_of(views.cell); field && field->is_editing()) fields.push_back(field);
  for (auto& field : fields)
    field->end_editing(false);
  prune_detached();
}

void OutlineView::reload_item(const OutlineItem& item, bool children) {
  Node* n = node_for(item);
  if (!n) return;
  auto source = data_source_.lock();
  if (source)
    n->expandable = guarded(
        "Asking for expandability", [&] { return source->is_item_expandable(*this, item); }, false);
  // A collapsed item needs no loading: its children are not shown, and `expand_node` asks for them
  // afresh when it opens.
  if (children && n->expanded) {
    const auto selected = selected_items();
    load_children(*n, n->expanded_below());
    reselect(selected);
  }
  // `rebuild_rows` looks at `expanded` alone, so an item that can no longer be expanded would go
  // on showing its old children.
  if (!n->expandable) n->expanded = false;
  rebuild_rows();
  // Rows below an item that has just closed are gone, and their nodes leave the selection here
  // directly, not through `set_selection`, so this step sends the delegate no report.
  selected_.erase(std::remove_if(selected_.begin(), selected_.end(),
                                 [&](Node* s) { return !row_of_.count(s); }),
                  selected_.end());
  auto it = views_.find(item.get());
  if (it != views_.end()) {
    // Removing the views makes `update_visible_views` below ask the delegate for new ones. Views
    // in use by an editor or a menu are marked instead and replaced later.
    if (!is_pinned(item.get(), it->second)) {
      drop_views(it->second);
      views_.erase(it);
    } else {
      it->second.stale = true;
    }
  }
  fit_to_viewport();
  update_visible_views();
}

OutlineItem OutlineView::item_at_row(int64_t row) const {
  Node* n = node_at_row(row);
  return n ? n->item : nullptr;
}

int64_t OutlineView::row_for_item(const OutlineItem& item) const {
  Node* n = node_for(item);
  if (!n) return -1;
  auto it = row_of_.find(n);
  return it == row_of_.end() ? -1 : it->second;
}

OutlineItem OutlineView::parent_for_item(const OutlineItem& item) const {
  Node* n = node_for(item);
  // The parent of a top-level item is the root, whose item is empty, so the answer is null, just
  // as for an unknown item.
  return n && n->parent ? n->parent->item : nullptr;
}

int64_t OutlineView::level_for_item(const OutlineItem& item) const {
  Node* n = node_for(item);
  return n ? n->level : -1;
}

int64_t OutlineView::level_for_row(int64_t row) const {
  Node* n = node_at_row(row);
  return n ? n->level : -1;
}

bool OutlineView::is_expandable(const OutlineItem& item) const {
  Node* n = node_for(item);
  return n && n->expandable;
}

bool OutlineView::is_item_expanded(const OutlineItem& item) const {
  Node* n = node_for(item);
  return n && n->expanded;
}

void OutlineView::expand_item(const OutlineItem& item, bool expand_children) {
  // A null item stands for the root, which has no state of its own to open. With `expand_children`
  // set the whole tree is expanded; without it nothing opens.
  Node* n = item ? node_for(item) : root_.get();
  if (!n) return;
  expand_node(*n, expand_children, true);
  rebuild_rows();
  fit_to_viewport();
  update_visible_views();
}

void OutlineView::expand_node(Node& node, bool recursive, bool report) {
  if (&node != root_.get()) {
    if (!node.expandable) return;
    if (!node.expanded) {
      // The children are asked for afresh; those expanded before stay expanded, and so does the
      // selection.
      const auto selected = selected_items();
      load_children(node, node.expanded_below());
      reselect(selected);
      // Set before the report, so that a delegate asking `is_item_expanded` hears true. The rows
      // are rebuilt once, by `expand_item`, after the whole recursion.
      node.expanded = true;
      if (report)
        if (auto d = delegate_.lock())
          guarded_void("Reporting an expansion", [&] { d->item_did_expand(*this, node.item); });
    }
  }
  // The recursion also enters nodes that were expanded already, because collapsed ones may lie
  // inside them. Items that cannot be expanded return at the top.
  if (recursive)
    for (auto& c : node.children)
      expand_node(*c, true, report);
}

void OutlineView::collapse_item(const OutlineItem& item, bool collapse_children) {
  Node* n = item ? node_for(item) : nullptr;
  if (!n) return;
  // The climb starts at the parent of each selected node, so the item itself being selected does
  // not count as a selection inside it.
  const bool was_selected_inside = std::any_of(selected_.begin(), selected_.end(), [&](Node* s) {
    for (Node* p = s->parent; p; p = p->parent)
      if (p == n) return true;
    return false;
  });
  collapse_node(*n, collapse_children);
  rebuild_rows();
  if (was_selected_inside) {
    // A selection hidden by the collapse moves to the collapsed item, as the user would expect.
    std::vector<Node*> kept;
    for (Node* s : selected_)
      if (row_of_.count(s)) kept.push_back(s);
    kept.push_back(n);
    set_selection(kept, true);
  }
  fit_to_viewport();
  update_visible_views();
}

void OutlineView::collapse_node(Node& node, bool recursive) {
  // This comes before the early return, so a recursive collapse also closes nodes left open inside
  // one that is already closed. Without recursion the children keep their `expanded` flags, and
  // `expand_node` brings them back open.
  if (recursive)
    for (auto& c : node.children)
      collapse_node(*c, true);
  if (!node.expanded) return;
  node.expanded = false;
  if (auto d = delegate_.lock())
    guarded_void("Reporting a collapse", [&] { d->item_did_collapse(*this, node.item); });
}

// ---- Selection --------------------------------------------------------------------------------

std::vector<OutlineItem> OutlineView::selected_items() const {
  std::vector<OutlineItem> items;
  for (Node* n : selected_)
    items.push_back(n->item);
  return items;
}

void OutlineView::reselect(const std::vector<OutlineItem>& items) {
  // Without a report: the items are the same, only their nodes are new (or gone).
  selected_.clear();
  // Items that have no node any more are dropped from the selection. The others may still be
  // without a row until `rebuild_rows` has run.
  for (const auto& item : items)
    if (Node* n = node_for(item)) selected_.push_back(n);
}

int64_t OutlineView::selected_row() const {
  // `selected_` is in the order of selecting, not of rows, so the topmost row has to be searched
  // for. Nodes without a row are passed over, and -1 means that no selected node is shown.
  int64_t best = -1;
  for (Node* n : selected_) {
    auto it = row_of_.find(n);
    if (it != row_of_.end() && (best < 0 || it->second < best)) best = it->second;
  }
  return best;
}

std::vector<int64_t> OutlineView::selected_row_indexes() const {
  std::vector<int64_t> rows;
  for (Node* n : selected_)
    if (auto it = row_of_.find(n); it != row_of_.end()) rows.push_back(it->second);
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool OutlineView::is_row_selected(int64_t row) const {
  Node* n = node_at_row(row);
  return n && std::find(selected_.begin(), selected_.end(), n) != selected_.end();
}

void OutlineView::select_row_indexes(const std::vector<int64_t>& rows, bool extend) {
  // Rows out of range are skipped and a row given twice is taken once. With `extend` the present
  // selection stays, with the new rows after it.
  std::vector<Node*> nodes = extend ? selected_ : std::vector<Node*>{};
  for (int64_t r : rows)
    if (Node* n = node_at_row(r); n && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
      nodes.push_back(n);
  set_selection(std::move(nodes), true);
}

void OutlineView::deselect_all() {
  set_selection({}, true);
}

void OutlineView::set_selection(std::vector<Node*> nodes, bool report) {
  // The order of the nodes does not matter here. Stopping at an unchanged selection spares the
  // delegate a report, and it also ends the recursion when a delegate selects the same row again
  // from within its report.
  auto same = [&] {
    if (nodes.size() != selected_.size()) return false;
    for (Node* n : nodes)
      if (std::find(selected_.begin(), selected_.end(), n) == selected_.end()) return false;
    return true;
  }();
  if (same) return;
  selected_ = std::move(nodes);
  // Only rows that have views need the new state now; the rest get it from `make_views` when they
  // come into sight.
  for (auto& [raw, views] : views_)
    if (Node* n = nodes_.count(raw) ? nodes_.at(raw) : nullptr) apply_row_state(views, *n);
  if (report) report_selection_change();
}

void OutlineView::report_selection_change() {
  // The delegate may release the last other reference to the outline during the call. Holding one
  // here keeps the object alive until the method has returned; the same line does so in the other
  // methods that run foreign code.
  std::shared_ptr<pf::Object> keep = shared_from_this();
  if (auto d = delegate_.lock())
    guarded_void("Reporting a change of selection", [&] { d->selection_did_change(*this); });
}

// ---- Clicks, keys and the menu ----------------------------------------------------------------

int64_t OutlineView::clicked_row() const {
  // The click is kept as an item and turned into a row at each call, so the answer follows the
  // item when rows are added or removed above it. Outside a click or an open menu it is -1.
  return clicked_ ? row_for_item(clicked_) : -1;
}

void OutlineView::mouse_down_at_row(int64_t row, bool on_disclosure) {
  std::shared_ptr<pf::Object> keep = shared_from_this();
  Node* n = node_at_row(row);
  clicked_ = n ? n->item : nullptr;
  if (n && on_disclosure && n->expandable) {
    // The item is copied because the methods below take it by reference and call the delegate. If
    // that reloads the outline, `n` and the item stored in it are gone.
    OutlineItem item = n->item;
    if (n->expanded)
      collapse_item(item);
    else
      expand_item(item);
  } else if (!n) {
    if (allows_empty_selection_) deselect_all();
  } else if (!(selected_.size() == 1 && selected_.front() == n)) {
    // A click on one of several selected rows reduces the selection to that row. A row that is
    // already the only one selected is left as it is, without asking the delegate.
    user_selects(n->item);
  }
  clicked_ = nullptr;
}

bool OutlineView::user_selects(const OutlineItem& item) {
  // Without a delegate every selection is allowed, but a delegate that throws counts as refusing.
  auto d = delegate_.lock();
  const bool allowed = !d || guarded(
                                 "Asking whether a row may be selected",
                                 [&] { return d->should_select_item(*this, item); }, false);
  // The delegate may have reloaded the outline: the item's node is looked up again.
  Node* again = allowed ? node_for(item) : nullptr;
  if (again) set_selection({again}, true);
  return again != nullptr;
}

void OutlineView::double_click_at_row(int64_t row) {
  // The first click of the pair normally selected the row. If the delegate refused that, the row
  // is not selected and no editing begins.
  if (row >= 0 && is_row_selected(row)) edit_row(row);
}

void OutlineView::context_menu_at_row(int64_t row, const Point& at) {
  std::shared_ptr<pf::Object> keep = shared_from_this();
  Node* n = node_at_row(row);
  clicked_ = n ? n->item : nullptr;
  if (menu_) {
    // The local copy keeps the menu alive while it is open, even if its command gives the outline
    // another one. The selection is not touched: the command learns the row meant from
    // `clicked_row`. Together, `menu_item_` and `menu_open_` pin the row's views.
    std::shared_ptr<Menu> menu = menu_;
    menu_item_ = clicked_;
    menu_open_ = true;
    // The command runs inside `pop_up`, after the menu has closed: the clicked row lives until
    // then.
    menu->pop_up(at, this);
    menu_open_ = false;
    menu_item_ = nullptr;
  }
  clicked_ = nullptr;
  // These steps need the menu's pin to be lifted already. The first lets go of detached views that
  // the menu alone held, the second replaces stale ones, and the last finishes edits in rows that
  // are no longer shown.
  prune_detached();
  update_visible_views();
  end_edits_out_of_sight();
}

bool OutlineView::key_down(const std::string& key) {
  std::shared_ptr<pf::Object> keep = shared_from_this();
  const int64_t current = selected_row();
  auto try_select = [&](int64_t row) {
    Node* n = node_at_row(row);
    if (!n) return;
    OutlineItem item = n->item;
    // Selecting may run delegate code that changes the rows, so the row to scroll to is looked up
    // again by item.
    if (user_selects(item)) scroll_row_to_visible(row_for_item(item));
  };
  if (key == "up") {
    // With nothing selected, up starts at the last row and down at the first. A step past either
    // end gives a row that `node_at_row` refuses, so the selection stays; the key still counts as
    // handled.
    try_select(current < 0 ? number_of_rows() - 1 : current - 1);
  } else if (key == "down") {
    try_select(current < 0 ? 0 : current + 1);
  } else if (key == "home") {
    try_select(0);
  } else if (key == "end") {
    try_select(number_of_rows() - 1);
  } else if (key == "left" || key == "right") {
    Node* n = node_at_row(current);
    if (!n) return true;
    OutlineItem item = n->item;
    if (key == "right") {
      if (n->expandable && !n->expanded) expand_item(item);
    } else if (n->expanded) {
      collapse_item(item);
    } else if (n->parent && n->parent != root_.get()) {
      // Left on a leaf or a closed item goes to its parent. A top-level item has only the hidden
      // root above it, so nothing happens there.
      try_select(row_for_item(n->parent->item));
    }
  } else if (key == "return") {
    if (current >= 0) edit_row(current);
  } else if (key == "delete" && !delete_key_action_.empty()) {
    // The item is never shown: it carries the action, so that the key is validated and sent as a
    // menu command would be. If validation fails nothing is sent, yet the key counts as handled.
    // With no action set the key is left to others.
    auto sender = MenuItem::make({}, delete_key_action_);
    if (ResponderChain::validate(*sender, nullptr, this))
      ResponderChain::send_action(delete_key_action_, nullptr, *sender, this);
  } else {
    return false;
  }
  return true;
}

// ---- Views of rows ----------------------------------------------------------------------------

Rect OutlineView::rect_of_row(int64_t row) const {
  const double h = effective_row_height();
  return Rect(0, static_cast<double>(row) * h, view_widget_->width(), h);
}

Rect OutlineView::frame_of_cell_at_row(int64_t row) const {
  // At level 2 with an indentation of 14 the cell starts at 2 * 14 + 16 = 44, and in a widget 300
  // wide it is 300 - 44 - 4 = 252 wide. A row out of range is treated as level 0. The y is 0
  // because the frame is relative to the row view.
  const int64_t level = std::max<int64_t>(level_for_row(row), 0);
  const double x = static_cast<double>(level) * indentation_ + kDisclosureWidth;
  const double width = std::max(0.0, view_widget_->width() - x - kTrailingMargin);
  return Rect(x, 0, width, effective_row_height());
}

double OutlineView::content_height() const {
  return static_cast<double>(number_of_rows()) * effective_row_height();
}

void OutlineView::fit_to_viewport() {
  QWidget* port = view_widget_->viewport();
  // Outside a scroll area there is nothing to follow, and the frame stays as it was set.
  if (!port) return;
  const int width = port->width();
  // Twelve rows of 26 need 312. A viewport 200 high thus gets a widget of 312 that scrolls, one
  // 500 high a widget of 500, so that the empty space below the rows also takes clicks and drops.
  const int height = std::max(port->height(), static_cast<int>(std::ceil(content_height())));
  if (view_widget_->width() != width || view_widget_->height() != height)
    set_frame(Rect(view_widget_->x(), view_widget_->y(), width, height));
}

std::pair<int64_t, int64_t> OutlineView::rows_in_visible_rect() const {
  const double h = effective_row_height();
  // {0, -1} is the empty range: a loop from first to last does not run, and no row number lies
  // inside it.
  if (rows_.empty() || h <= 0) return {0, -1};
  double top = 0;
  double bottom = view_widget_->height();
  if (QWidget* port = view_widget_->viewport()) {
    // Scrolling moves the widget up, so its negative y is the first visible point. At y -60 in a
    // viewport 100 high, 60 to 160 is in sight, and with rows of 26 that gives rows 2 to 6. Taking
    // 1 from the ceiling leaves out a row that only begins at the bottom edge.
    top = std::max(0.0, -static_cast<double>(view_widget_->y()));
    bottom = top + port->height();
  }
  if (bottom <= top) return {0, -1};
  const auto first = static_cast<int64_t>(std::floor(top / h));
  const auto last = std::min<int64_t>(number_of_rows() - 1,
                                      static_cast<int64_t>(std::ceil(bottom / h)) - 1);
  if (first > last) return {0, -1};
  return {first, last};
}

OutlineView::RowViews OutlineView::make_views(Node& node, int64_t row) {
  RowViews views;
  auto d = delegate_.lock();
  if (d) {
    views.row_view = guarded(
        "Making a row view", [&] { return d->row_view_for_item(*this, node.item); },
        std::shared_ptr<TableRowView>());
    // The delegate is asked for one cell per row: for the outline column, else for the first
    // column, else with a null column.
    TableColumn* column = outline_column_ ? outline_column_.get()
                          : table_columns().empty() ? nullptr
                                                    : table_columns().front().get();
    views.cell = guarded(
        "Making a cell view", [&] { return d->view_for_item(*this, column, node.item); },
        std::shared_ptr<View>());
  }
  // Each entry of `views_` has a row view, which `place_views` and `apply_row_state` use without a
  // test. The cell may be null, and they do test for that.
  if (!views.row_view) views.row_view = TableRowView::make();
  if (views.cell) views.row_view->add_subview(views.cell);
  // The row view is not added to the outline as a subview. Its host and its widget's parent are
  // set by hand, so `drop_views` and the destructor have to undo both.
  views.row_view->set_host_view(this);
  views.row_view->widget()->setParent(view_widget_);
  place_views(views, row);
  apply_row_state(views, node);
  // Qt hides a widget when its parent changes, so it must be shown explicitly. Doing this last
  // means it appears in its final place and state.
  views.row_view->widget()->show();
  return views;
}

void OutlineView::place_views(RowViews& views, int64_t row) {
  views.row_view->set_frame(rect_of_row(row));
  if (views.cell) views.cell->set_frame(frame_of_cell_at_row(row));
  guarded_void("Laying out a row", [&] { views.row_view->layout_subtree_if_needed(); });
}

void OutlineView::apply_row_state(RowViews& views, const Node& node) {
  const bool selected = std::find(selected_.begin(), selected_.end(), &node) != selected_.end();
  // The focus may be in the outline itself or in an editor inside a row; the selection is drawn
  // emphasized in both cases.
  const bool emphasized = view_widget_->hasFocus() || view_widget_->isAncestorOf(
                                                          QApplication::focusWidget());
  views.row_view->set_selected(selected);
  views.row_view->set_emphasized(emphasized);
  views.row_view->set_group_row_style(node.group);
  const Rect cell = frame_of_cell_at_row(row_of_.count(&node) ? row_of_.at(&node) : 0);
  const Rect triangle(cell.origin.x - kDisclosureWidth, 0, kDisclosureWidth,
                      effective_row_height());
  views.row_view->set_disclosure(!node.expandable ? TableRowView::Disclosure::None
                                 : node.expanded  ? TableRowView::Disclosure::Expanded
                                                  : TableRowView::Disclosure::Collapsed,
                                 triangle);
  if (auto c = std::dynamic_pointer_cast<TableCellView>(views.cell))
    c->set_background_style(selected && emphasized ? BackgroundStyle::Emphasized
                                                   : BackgroundStyle::Normal);
}

// Pinned views must not be replaced: an open menu belongs to the row it was opened on, and an
// editor would lose the text being typed.
bool OutlineView::is_pinned(const pf::Object* item, const RowViews& views) const {
  if (menu_open_ && menu_item_ && menu_item_.get() == item) return true;
  auto field = field_of(views.cell);
  return field && field->is_editing();
}

void OutlineView::drop_views(RowViews& views) {
  // Views that were dropped or moved away have no row view, so a second call does nothing.
  if (!views.row_view) return;
  views.row_view->widget()->hide();
  views.row_view->widget()->setParent(nullptr);
  views.row_view->set_host_view(nullptr);
  views.row_view.reset();
  views.cell.reset();
}

// True means that the entry is gone, so the caller's next lookup finds nothing and makes new
// views. Stale views in use stay and are tried again at a later call.
bool OutlineView::drop_if_stale(const pf::Object* item) {
  auto it = views_.find(item);
  if (it == views_.end() || !it->second.stale || is_pinned(item, it->second)) return false;
  drop_views(it->second);
  views_.erase(it);
  return true;
}

void OutlineView::drop_all_views() {
  // Erasing from the map inside this loop would invalidate its iterator. The views are emptied
  // first, and the empty row view then marks the entries to erase.
  for (auto& [raw, views] : views_)
    if (!is_pinned(raw, views)) drop_views(views);
  std::erase_if(views_, [](const auto& entry) { return !entry.second.row_view; });
}

void OutlineView::prune_detached() {
  std::vector<std::pair<OutlineItem, RowViews>> keep;
  for (auto& [item, views] : detached_) {
    if (is_pinned(item.get(), views))
      keep.emplace_back(item, std::move(views));
    else
      drop_views(views);
  }
  detached_ = std::move(keep);
}

void OutlineView::update_visible_views() {
  // Showing, moving and hiding widgets can send events that lead back here. The flag makes such an
  // inner call return at once, so it does not change `views_` under the loops below.
  if (updating_views_) return;
  updating_views_ = true;
  std::shared_ptr<pf::Object> keep;
  try {
    keep = shared_from_this();
  } catch (const std::bad_weak_ptr&) {
    // During construction or destruction: nothing to update.
    updating_views_ = false;
    return;
  }
  prune_detached();
  const auto [first, last] = rows_in_visible_rect();
  // Views of rows out of sight go, unless an editor or a menu holds them.
  for (auto it = views_.begin(); it != views_.end();) {
    // An item that has left the tree has no node, and one inside a collapsed item has no row. Both
    // give -1, which lies in no visible range.
    Node* n = nodes_.count(it->first) ? nodes_.at(it->first) : nullptr;
    const int64_t row = n && row_of_.count(n) ? row_of_.at(n) : -1;
    if (row >= first && row <= last) {
      ++it;
      continue;
    }
    if (is_pinned(it->first, it->second)) {
      // Pinned views whose row is merely scrolled away stay in the map and are placed by the last
      // loop. Those without a row move to `detached_`, which `prune_detached` empties as editors
      // and menus finish.
      if (row >= 0) {
        ++it;
        continue;
      }
      it->second.row_view->widget()->hide();
      detached_.emplace_back(n ? n->item : nullptr, std::move(it->second));
    } else {
      drop_views(it->second);
    }
    it = views_.erase(it);
  }
  // The row count is tested at each step because `make_views` calls the delegate, which may have
  // shortened the list since `last` was computed.
  for (int64_t row = first; row <= last && row < number_of_rows(); ++row) {
    Node* n = rows_[static_cast<size_t>(row)];
    // A row whose views a menu or an editor kept through a reload shows what the reload brought.
    drop_if_stale(n->item.get());
    auto it = views_.find(n->item.get());
    if (it == views_.end()) {
      views_.emplace(n->item.get(), make_views(*n, row));
    } else {
      // Kept views are placed again as well, since a row's number, its level or the widget's width
      // may have changed since the last update.
      place_views(it->second, row);
      apply_row_state(it->second, *n);
      it->second.row_view->widget()->show();
    }
  }
  // A pinned row out of sight keeps its place.
  for (auto& [raw, views] : views_) {
    Node* n = nodes_.count(raw) ? nodes_.at(raw) : nullptr;
    if (!n || !row_of_.count(n)) continue;
    const int64_t row = row_of_.at(n);
    if (row < first || row > last) place_views(views, row);
  }
  updating_views_ = false;
}

std::shared_ptr<View> OutlineView::view_at_column_row(int64_t /*column*/, int64_t row,
                                                      bool make_if_necessary) {
  // A row has a single cell, so the column plays no part. Views made here for a row out of sight
  // last until the next `update_visible_views`, which drops them unless they are pinned.
  Node* n = node_at_row(row);
  if (!n) return nullptr;
  drop_if_stale(n->item.get());
  auto it = views_.find(n->item.get());
  if (it != views_.end()) return it->second.cell;
  if (!make_if_necessary) return nullptr;
  auto made = views_.emplace(n->item.get(), make_views(*n, row)).first;
  return made->second.cell;
}

std::shared_ptr<TableRowView> OutlineView::row_view_at_row(int64_t row, bool make_if_necessary) {
  Node* n = node_at_row(row);
  if (!n) return nullptr;
  drop_if_stale(n->item.get());
  auto it = views_.find(n->item.get());
  if (it != views_.end()) return it->second.row_view;
  if (!make_if_necessary) return nullptr;
  return views_.emplace(n->item.get(), make_views(*n, row)).first->second.row_view;
}

int64_t OutlineView::row_for_view(const View* view) const {
  if (!view) return -1;
  // Only rows with an entry in `views_` are searched, so a view whose row was detached gives -1.
  for (const auto& [raw, views] : views_) {
    if (!views.row_view) continue;
    if (view->is_descendant_of(*views.row_view)) {
      Node* n = nodes_.count(raw) ? nodes_.at(raw) : nullptr;
      return n && row_of_.count(n) ? row_of_.at(n) : -1;
    }
  }
  return -1;
}

void OutlineView::scroll_row_to_visible(int64_t row) {
  if (row < 0 || row >= number_of_rows()) return;
  // A scroll bar clamps its value to its range, so the widget gets its full height before a
  // position is set.
  fit_to_viewport();
  auto* area = view_widget_->scroll_area();
  if (!area) return;
  const Rect r = rect_of_row(row);
  QScrollBar* bar = area->verticalScrollBar();
  const int top = static_cast<int>(std::floor(r.origin.y));
  const int bottom = static_cast<int>(std::ceil(r.origin.y + r.size.height));
  const int port = view_widget_->viewport()->height();
  // The area scrolls no further than needed. With a viewport 100 high at value 0, row 5 of height
  // 26 spans 130 to 156, so the value becomes 56 and the row ends at the bottom edge. A row
  // already in full view moves nothing.
  if (top < bar->value())
    bar->setValue(top);
  else if (bottom > bar->value() + port)
    bar->setValue(bottom - port);
  update_visible_views();
}

bool OutlineView::edit_row(int64_t row) {
  auto cell = view_at_column_row(0, row, true);
  auto field = field_of(cell);
  // A row without a cell, a cell without a text field and a field that is not editable all answer
  // false, before anything is scrolled.
  if (!field || !field->is_editable()) return false;
  scroll_row_to_visible(row);
  return field->begin_editing();
}

}  // namespace platform::appkit

// ---- Drag and drop ------------------------------------------------------------------------------

namespace platform::appkit {

void OutlineView::register_for_dragged_types(std::vector<std::string> types) {
  dragged_types_ = std::move(types);
  // With an empty list of types the widget takes no drops at all, and Qt sends it no drag events.
  view_widget_->setAcceptDrops(!dragged_types_.empty());
}

void OutlineView::set_dragging_source_operation_mask(uint64_t mask, bool local) {
  (local ? local_mask_ : outside_mask_) = mask;
}

bool OutlineView::accepts_drop_of(const DraggingInfo& info) const {
  // One registered type among the dragged data is enough. Whether the place under the pointer
  // takes the drop is a separate question, which `dragging_updated` puts to the data source.
  return std::any_of(dragged_types_.begin(), dragged_types_.end(),
                     [&](const std::string& type) { return info.has_type(type); });
}

OutlineView::DropProposal OutlineView::drop_proposal_at(const Point& point) const {
  const double h = effective_row_height();
  if (h <= 0 || point.y < 0) return {};
  const auto row = static_cast<int64_t>(std::floor(point.y / h));
  if (row >= number_of_rows()) return {};
  const Node* n = rows_[static_cast<size_t>(row)];
  // The middle half of a row means the item itself, with index -1, and the outer quarters mean the
  // gaps above and below. With rows of 26, y 58 is 6 into row 2, a fraction of about 0.23, and so
  // names the gap above that row.
  const double fraction = (point.y - static_cast<double>(row) * h) / h;
  if (fraction >= 0.25 && fraction <= 0.75) return {n->item, -1};
  // Below an expanded item with children is its first child's place.
  if (fraction > 0.75 && n->expanded && !n->children.empty()) return {n->item, 0};
  // Below the last child of a folder, a point further left than its indentation names the gap
  // after the folder (or after the folder's folder...), as the indentation of the line shows.
  if (fraction > 0.75)
    while (n->parent && n->parent != root_.get() && n == n->parent->children.back().get() &&
           point.x < static_cast<double>(n->level) * indentation_)
      n = n->parent;
  const Node* parent = n->parent;
  int64_t index = 0;
  for (size_t i = 0; parent && i < parent->children.size(); ++i)
    if (parent->children[i].get() == n) index = static_cast<int64_t>(i);
  // The index counts the children before the gap: above child 1 it is 1, below it 2.
  if (fraction > 0.75) ++index;
  return {parent && parent != root_.get() ? parent->item : nullptr, index};
}

std::optional<Point> OutlineView::point_for_drop_proposal(const DropProposal& proposal) const {
  // Works `drop_proposal_at` backwards: the middle of a row for an item, a tenth into a row for
  // the gap above it. A place that has no row at present, such as a gap inside a collapsed item,
  // gives no point.
  const double h = effective_row_height();
  if (proposal.child_index < 0) {
    if (!proposal.item) return Point{10, static_cast<double>(number_of_rows()) * h + 2};
    const int64_t row = row_for_item(proposal.item);
    if (row < 0) return std::nullopt;
    return Point{10, (static_cast<double>(row) + 0.5) * h};
  }
  const Node* parent = proposal.item ? node_for(proposal.item) : root_.get();
  if (!parent || (proposal.item && !parent->expanded)) return std::nullopt;
  const auto index = static_cast<size_t>(proposal.child_index);
  if (index < parent->children.size()) {
    const int64_t row = row_for_item(parent->children[index]->item);
    if (row < 0) return std::nullopt;
    return Point{10, static_cast<double>(row) * h + h * 0.1};
  }
  if (index != parent->children.size() || parent->children.empty()) return std::nullopt;
  // The bottom of the last row shown below the parent, left enough to climb to its level.
  const Node* last = parent->children.back().get();
  // A last child at level 1 with an indentation of 14 gives x 18. That is left of 28, so the climb
  // leaves that child's own children, but not left of 14, so it stops at the child itself.
  const double x = static_cast<double>(last->level) * indentation_ + 4;
  while (last->expanded && !last->children.empty())
    last = last->children.back().get();
  const int64_t row = row_for_item(last->item);
  if (row < 0) return std::nullopt;
  return Point{x, static_cast<double>(row) * h + h * 0.9};
}

std::optional<PasteboardItem> OutlineView::pasteboard_item_for_row(int64_t row) {
  const Node* n = node_at_row(row);
  auto source = data_source_.lock();
  // No value means that this row cannot be dragged, and `mouseMoveEvent` then starts no drag. A
  // data source that throws has the same effect.
  if (!n || !source) return std::nullopt;
  const OutlineItem item = n->item;
  return guarded(
      "Writing a dragged row", [&] { return source->pasteboard_writer_for_item(*this, item); },
      std::optional<PasteboardItem>());
}

uint64_t OutlineView::dragging_updated(const DraggingInfo& info, const Point& point) {
  auto source = data_source_.lock();
  if (!source || !accepts_drop_of(info)) {
    show_drop_highlight(std::nullopt);
    return kDragOperationNone;
  }
  const DropProposal proposal = drop_proposal_at(point);
  const uint64_t operation = guarded(
      "Validating a drop",
      [&] { return source->validate_drop(*this, info, proposal.item, proposal.child_index); },
      uint64_t{kDragOperationNone});
  // The highlight follows the data source's answer, so a refused place shows none. The drop event
  // calls this method too, and the answer it gets there decides whether the drop is taken.
  show_drop_highlight(operation == kDragOperationNone ? std::nullopt
                                                      : std::optional<DropProposal>(proposal));
  return operation;
}

void OutlineView::dragging_exited() {
  show_drop_highlight(std::nullopt);
}

bool OutlineView::perform_drag_operation(const DraggingInfo& info, const Point& point) {
  return perform_drop(info, drop_proposal_at(point));
}

bool OutlineView::perform_drop(const DraggingInfo& info, const DropProposal& proposal) {
  std::shared_ptr<pf::Object> keep = shared_from_this();
  show_drop_highlight(std::nullopt);
  last_drop_operation_ = kDragOperationNone;
  auto source = data_source_.lock();
  if (!source || !accepts_drop_of(info)) return false;
  // The data source is asked again, because a drop from the widget arrives here a turn of the
  // event loop later and the data may have changed. The answer is stored before `accept_drop`
  // runs, and it stays at none when the drop is refused.
  last_drop_operation_ = guarded(
      "Validating a drop",
      [&] { return source->validate_drop(*this, info, proposal.item, proposal.child_index); },
      uint64_t{kDragOperationNone});
  if (last_drop_operation_ == kDragOperationNone) return false;
  return guarded(
      "Accepting a drop",
      [&] { return source->accept_drop(*this, info, proposal.item, proposal.child_index); }, false);
}

std::optional<Rect> OutlineView::drop_highlight_rect() const {
  if (!drop_highlight_) return std::nullopt;
  const double h = effective_row_height();
  const double width = frame().size.width;
  const DropProposal& p = *drop_highlight_;
  if (p.child_index < 0) {
    // A drop on the outline as a whole frames all rows, or the height of one row when there are
    // none, so that an empty outline still shows a frame.
    if (!p.item) return Rect(0, 0, width, std::max(content_height(), h));
    const int64_t row = row_for_item(p.item);
    if (row < 0) return std::nullopt;
    return rect_of_row(row);
  }
  const Node* parent = p.item ? node_for(p.item) : root_.get();
  if (!parent) return std::nullopt;
  const int64_t level = parent == root_.get() ? 0 : parent->level + 1;
  const double x = static_cast<double>(level) * indentation_ + kDisclosureWidth;
  double y = 0;
  const auto index = static_cast<size_t>(p.child_index);
  if (index < parent->children.size()) {
    y = rect_of_row(row_for_item(parent->children[index]->item)).origin.y;
  } else if (!parent->children.empty()) {
    // After the last child and everything shown below it.
    const Node* last = parent->children.back().get();
    while (last->expanded && !last->children.empty())
      last = last->children.back().get();
    const Rect r = rect_of_row(row_for_item(last->item));
    y = r.origin.y + r.size.height;
  } else if (p.item) {
    // An item without loaded children gets the line directly below its own row. For an outline
    // with no rows at all y stays 0, which puts the line at the top.
    const Rect r = rect_of_row(row_for_item(p.item));
    y = r.origin.y + r.size.height;
  }
  return Rect(x, y, std::max(0.0, width - x), 1);
}

void OutlineView::show_drop_highlight(std::optional<DropProposal> proposal) {
  // Stored first, because `drop_highlight_rect` reads it. The indicator is created at the first
  // highlight and from then on only hidden and shown; the outline's widget is its Qt parent and
  // deletes it.
  drop_highlight_ = std::move(proposal);
  const auto rect = drop_highlight_rect();
  if (!rect) {
    if (drop_indicator_) drop_indicator_->hide();
    return;
  }
  if (!drop_indicator_) drop_indicator_ = new DropIndicator(view_widget_);
  drop_indicator_->show_at(QRect(static_cast<int>(std::round(rect->origin.x)),
                                 static_cast<int>(std::round(rect->origin.y)),
                                 static_cast<int>(std::round(rect->size.width)),
                                 static_cast<int>(std::round(rect->size.height))),
                           drop_highlight_->child_index < 0);
}

}  // namespace platform::appkit
