#pragma once
// An outline: a tree of items shown as rows, one row per visible item, its children indented
// below it while it is expanded. Items are objects handed out by a data source and recognised by
// identity (the same object is the same item). Rows are numbered from 0; -1 means no row.
//
// The tree as the data source last answered it is kept: the children of an item are asked for
// when the outline is reloaded and when the item is expanded, never to draw or to look a row up.
// A reload keeps the expanded items and the selected items (by identity, when they are still
// there) without reporting anything; the selection changes it reports are the user's (clicks,
// keys, expanding and collapsing) and the code's (`select_row_indexes`), reported to the
// delegate before the call that made them returns. The delegate may refuse a row the user tries
// to select by click or key.
//
// Views exist for visible rows only: a row view per row (selection, group look, disclosure
// triangle) holding the cell view the delegate makes for the item. They are made when a row
// comes into view and dropped when it leaves, except while their name field is being edited or
// their row's context menu is open: such views live on (moved to the item's new row, or set
// aside out of sight) until the editor or the menu closes.
//
// A right click (or the context-menu key) opens the outline's menu; from the press until the
// chosen command has run, `clicked_row` answers the clicked item's current row (-1 below the
// rows, and once the item has left the outline).
//
// Drag and drop (DragAndDrop.h): a row dragged writes what the data source's
// `pasteboard_writer_for_item` answers (no answer: the row cannot be dragged). Drops are taken
// only of the registered types. A drop is proposed as (item, child index): onto a row's middle
// half it is (the row's item, -1); near a row's top or bottom edge it is the gap there (the
// parent and the position in the parent's shown children; the gap below an expanded item is its
// first child's place); below the rows it is (none, -1), the outline as a whole. The proposal is
// never retargeted: the data source's `validate_drop` says what it would do, the outline draws
// the standard highlight (a frame round the row, or a line at the gap) while that is not None,
// and `accept_drop` carries it out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/appkit/DragAndDrop.h"
#include "platform/appkit/TableView.h"

namespace platform::appkit {

class Menu;
class OutlineView;
class OutlineWidget;
class DropIndicator;
class TableRowView;
class TextField;

using OutlineItem = std::shared_ptr<pf::Object>;

class OutlineViewDataSource {
 public:
  virtual ~OutlineViewDataSource() = default;
  // No item (null) means the invisible top of the tree.
  virtual int64_t number_of_children_of_item(OutlineView& outline, const OutlineItem& item) = 0;
  virtual OutlineItem child_of_item(OutlineView& outline, int64_t index,
                                    const OutlineItem& item) = 0;
  virtual bool is_item_expandable(OutlineView& outline, const OutlineItem& item) = 0;

  // ---- Drag and drop (nothing can be dragged or dropped unless overridden) ----
  // What a dragged row writes; none: the row cannot be dragged.
  virtual std::optional<PasteboardItem> pasteboard_writer_for_item(OutlineView& /*outline*/,
                                                                   const OutlineItem& /*item*/) {
    return std::nullopt;
  }
  // The operation a drop proposed at (item, child index) would get (kDragOperationNone: none).
  virtual uint64_t validate_drop(OutlineView& /*outline*/, const DraggingInfo& /*info*/,
                                 const OutlineItem& /*item*/, int64_t /*child_index*/) {
    return kDragOperationNone;
  }
  // Carries the drop out; false when nothing was done.
  virtual bool accept_drop(OutlineView& /*outline*/, const DraggingInfo& /*info*/,
                           const OutlineItem& /*item*/, int64_t /*child_index*/) {
    return false;
  }
};

class OutlineViewDelegate {
 public:
  virtual ~OutlineViewDelegate() = default;
  virtual bool is_group_item(OutlineView& /*outline*/, const OutlineItem& /*item*/) {
    return false;
  }
  // A new cell view for the item (null: the row shows none).
  virtual std::shared_ptr<View> view_for_item(OutlineView& /*outline*/, TableColumn* /*column*/,
                                              const OutlineItem& /*item*/) {
    return nullptr;
  }
  // A new row view for the item (null: a plain one).
  virtual std::shared_ptr<TableRowView> row_view_for_item(OutlineView& /*outline*/,
                                                          const OutlineItem& /*item*/) {
    return nullptr;
  }
  // Asked when the user selects a row by click or key.
  virtual bool should_select_item(OutlineView& /*outline*/, const OutlineItem& /*item*/) {
    return true;
  }
  virtual void selection_did_change(OutlineView& /*outline*/) {}
  virtual void item_did_expand(OutlineView& /*outline*/, const OutlineItem& /*item*/) {}
  virtual void item_did_collapse(OutlineView& /*outline*/, const OutlineItem& /*item*/) {}
};

enum class TableViewRowSizeStyle : int { Default = -1, Custom = 0, Small = 1, Medium = 2, Large = 3 };
enum class TableViewSelectionHighlightStyle : int { None = -1, Regular = 0, SourceList = 1 };

class OutlineView : public TableView {
 public:
  OutlineView();
  ~OutlineView() override;
  static std::shared_ptr<OutlineView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- Configuration ----
  // The column that shows the disclosure triangles and indentation.
  const std::shared_ptr<TableColumn>& outline_table_column() const { return outline_column_; }
  void set_outline_table_column(const std::shared_ptr<TableColumn>& column);
  double indentation_per_level() const { return indentation_; }
  void set_indentation_per_level(double points);
  bool indentation_marker_follows_cell() const { return marker_follows_cell_; }
  void set_indentation_marker_follows_cell(bool follows) { marker_follows_cell_ = follows; }
  bool floats_group_rows() const { return floats_group_rows_; }
  void set_floats_group_rows(bool floats) { floats_group_rows_ = floats; }
  bool allows_empty_selection() const { return allows_empty_selection_; }
  void set_allows_empty_selection(bool allows) { allows_empty_selection_ = allows; }
  TableViewRowSizeStyle row_size_style() const { return row_size_style_; }
  void set_row_size_style(TableViewRowSizeStyle style);
  TableViewSelectionHighlightStyle selection_highlight_style() const { return highlight_style_; }
  void set_selection_highlight_style(TableViewSelectionHighlightStyle style);
  // The height every row gets: the row height for the custom style, else the style's own.
  double effective_row_height() const;
  // The outline draws no header row (the only kind this layer offers).
  bool has_header_view() const { return false; }
  // The last column takes the outline's whole width (there is one column in practice).
  void size_last_column_to_fit();

  // Both held weakly.
  OutlineViewDataSource* data_source() const;
  void set_data_source(const std::shared_ptr<OutlineViewDataSource>& source);
  OutlineViewDelegate* delegate() const;
  std::shared_ptr<OutlineViewDelegate> delegate_ref() const { return delegate_.lock(); }
  void set_delegate(const std::shared_ptr<OutlineViewDelegate>& delegate);

  // ---- The tree ----
  void reload_data();
  // Asks again for the item's expandability (and, with `children` and while it is expanded,
  // for its children) and rebuilds its row's views.
  void reload_item(const OutlineItem& item, bool children = false);
  int64_t number_of_rows() const { return static_cast<int64_t>(rows_.size()); }
  OutlineItem item_at_row(int64_t row) const;
  int64_t row_for_item(const OutlineItem& item) const;
  // The item above it in the tree as shown; null for a top-level item and an unknown one.
  OutlineItem parent_for_item(const OutlineItem& item) const;
  int64_t level_for_item(const OutlineItem& item) const;
  int64_t level_for_row(int64_t row) const;
  bool is_expandable(const OutlineItem& item) const;
  bool is_item_expanded(const OutlineItem& item) const;
  // Shows the item's children (asking for them afresh); nothing for an item the outline does not
  // show or that is not expandable. The delegate hears of each item expanded.
  void expand_item(const OutlineItem& item, bool expand_children = false);
  void collapse_item(const OutlineItem& item, bool collapse_children = false);

  // ---- Selection ----
  int64_t selected_row() const;
  std::vector<int64_t> selected_row_indexes() const;
  bool is_row_selected(int64_t row) const;
  // Selects the rows (rows outside the outline are left out); reported when it changed.
  void select_row_indexes(const std::vector<int64_t>& rows, bool extend = false);
  void deselect_all();

  // ---- Views ----
  // The cell view of the row; made now when asked to (for a row out of sight too).
  std::shared_ptr<View> view_at_column_row(int64_t column, int64_t row, bool make_if_necessary);
  std::shared_ptr<TableRowView> row_view_at_row(int64_t row, bool make_if_necessary);
  // The row whose views hold the view, or -1.
  int64_t row_for_view(const View* view) const;
  Rect rect_of_row(int64_t row) const;
  // The frame a row's cell view gets (row coordinates).
  Rect frame_of_cell_at_row(int64_t row) const;
  void scroll_row_to_visible(int64_t row);
  // The rows that are in sight, as [first, last]; (0, -1) when none.
  std::pair<int64_t, int64_t> rows_in_visible_rect() const;
  // Starts editing the name field of the row's cell (made when needed); false when there is no
  // editable one.
  bool edit_row(int64_t row);

  // ---- Drag and drop ----
  void register_for_dragged_types(std::vector<std::string> types);
  const std::vector<std::string>& registered_dragged_types() const { return dragged_types_; }
  // The operations a row drag offers to destinations inside this application (`local`) or
  // elsewhere.
  void set_dragging_source_operation_mask(uint64_t mask, bool local);
  uint64_t dragging_source_operation_mask(bool local) const {
    return local ? local_mask_ : outside_mask_;
  }
  struct DropProposal {
    OutlineItem item;  // none: the top level
    int64_t child_index = -1;
    bool operator==(const DropProposal&) const = default;
  };
  // The drop proposed at a point (the outline's coordinates).
  DropProposal drop_proposal_at(const Point& point) const;
  // The point of the outline where a drop is proposed as given (for a gap: its edge of a row;
  // none when no row stands there).
  std::optional<Point> point_for_drop_proposal(const DropProposal& proposal) const;
  // The pasteboard item a drag of the row would write (none: it cannot be dragged).
  std::optional<PasteboardItem> pasteboard_item_for_row(int64_t row);
  // A drag moving over the point: validated, highlighted; answers the operation.
  uint64_t dragging_updated(const DraggingInfo& info, const Point& point);
  void dragging_exited();
  // The drop at the point: validated again and carried out; answers whether it was.
  bool perform_drag_operation(const DraggingInfo& info, const Point& point);
  bool perform_drop(const DraggingInfo& info, const DropProposal& proposal);
  // The proposal highlighted now, if any.
  const std::optional<DropProposal>& drop_highlight() const { return drop_highlight_; }
  // Where the highlight is drawn (the outline's coordinates): a frame or a one-point line.
  std::optional<Rect> drop_highlight_rect() const;
  // The operation the last drop performed was validated with.
  uint64_t last_drop_operation() const { return last_drop_operation_; }

  // ---- Clicks, keys and the context menu (the widget calls these; tests may too) ----
  int64_t clicked_row() const;
  const OutlineItem& clicked_item() const { return clicked_; }
  const std::shared_ptr<Menu>& menu() const { return menu_; }
  void set_menu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
  // A click on the row (-1: below the rows), on its disclosure triangle or elsewhere.
  void mouse_down_at_row(int64_t row, bool on_disclosure);
  void double_click_at_row(int64_t row);
  // Opens the menu over the row (-1: below the rows) at the point (the outline's coordinates).
  void context_menu_at_row(int64_t row, const Point& at);
  // The keys the outline handles ("up", "down", "left", "right", "home", "end", "return", and
  // "delete" when a delete action is set); false for anything else.
  bool key_down(const std::string& key);
  // The action the Delete key sends along the chain from the outline, as a file manager's Delete
  // removes the selection ("" by default: the key does nothing here). It is validated first.
  const std::string& delete_key_action() const { return delete_key_action_; }
  void set_delete_key_action(std::string action) { delete_key_action_ = std::move(action); }

 protected:
  void apply_columns() override;

 private:
  friend class OutlineWidget;
  struct Node;
  struct RowViews {
    std::shared_ptr<TableRowView> row_view;
    std::shared_ptr<View> cell;
    // Kept through a reload because an editor or a menu held it: made anew once nothing does.
    bool stale = false;
  };

  Node* node_for(const OutlineItem& item) const;
  Node* node_at_row(int64_t row) const;
  void load_children(Node& node, const std::vector<OutlineItem>& keep_expanded);
  void rebuild_rows();
  void set_selection(std::vector<Node*> nodes, bool report);
  std::vector<OutlineItem> selected_items() const;
  // A row the user selects: the delegate may refuse it; answers whether it was selected.
  bool user_selects(const OutlineItem& item);
  void reselect(const std::vector<OutlineItem>& items);
  void report_selection_change();
  void expand_node(Node& node, bool recursive, bool report);
  void collapse_node(Node& node, bool recursive);

  // Views of rows.
  RowViews make_views(Node& node, int64_t row);
  void place_views(RowViews& views, int64_t row);
  void apply_row_state(RowViews& views, const Node& node);
  bool is_pinned(const pf::Object* item, const RowViews& views) const;
  void drop_views(RowViews& views);
  // Drops the views of the item when a reload passed them by and nothing holds them now; answers
  // whether it did.
  bool drop_if_stale(const pf::Object* item);
  void drop_all_views();
  void update_visible_views();
  void prune_detached();
  void end_edits_out_of_sight();
  void fit_to_viewport();
  double content_height() const;

  OutlineWidget* view_widget_;
  std::weak_ptr<OutlineViewDataSource> data_source_;
  std::weak_ptr<OutlineViewDelegate> delegate_;
  std::shared_ptr<TableColumn> outline_column_;
  double indentation_ = 16;
  bool marker_follows_cell_ = true;
  bool floats_group_rows_ = true;
  bool allows_empty_selection_ = true;
  TableViewRowSizeStyle row_size_style_ = TableViewRowSizeStyle::Default;
  TableViewSelectionHighlightStyle highlight_style_ = TableViewSelectionHighlightStyle::Regular;

  std::unique_ptr<Node> root_;
  std::vector<Node*> rows_;
  std::unordered_map<const Node*, int64_t> row_of_;
  std::unordered_map<const pf::Object*, Node*> nodes_;
  std::vector<Node*> selected_;
  OutlineItem clicked_;
  OutlineItem menu_item_;  // the item whose context menu is open
  bool menu_open_ = false;
  std::shared_ptr<Menu> menu_;
  std::string delete_key_action_;
  // Views of rows in sight (and pinned ones), by item.
  std::unordered_map<const pf::Object*, RowViews> views_;
  // Pinned views whose item has no row in sight now.
  std::vector<std::pair<OutlineItem, RowViews>> detached_;
  bool updating_views_ = false;
  // Drag and drop.

  bool accepts_drop_of(const DraggingInfo& info) const;
  void show_drop_highlight(std::optional<DropProposal> proposal);
  uint64_t last_drop_operation_ = kDragOperationNone;
  DropIndicator* drop_indicator_ = nullptr;
  std::vector<std::string> dragged_types_;
  uint64_t local_mask_ = kDragOperationEvery;
  uint64_t outside_mask_ = kDragOperationNone;
  std::optional<DropProposal> drop_highlight_;
};

}  // namespace platform::appkit
