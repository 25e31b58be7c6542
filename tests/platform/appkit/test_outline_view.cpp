// The outline: the tree as its data source last answered it, selection (the delegate's veto,
// reports), reloads that keep expansion and selection by identity, views for visible rows only,
// the clicked row and the context menu, editing names in place.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/OutlineView.h"
#include "platform/appkit/TableCellView.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;

// A tree item: a name and children.
class Item : public pf::Object {
 public:
  explicit Item(std::string n) : name(std::move(n)) {}
  std::string name;
  std::vector<std::shared_ptr<Item>> children;
  bool expandable = false;
  std::shared_ptr<Item> add(const std::string& child) {
    auto c = std::make_shared<Item>(child);
    children.push_back(c);
    expandable = true;
    return c;
  }
};
using ItemRef = std::shared_ptr<Item>;

ItemRef as_item(const OutlineItem& i) {
  return std::dynamic_pointer_cast<Item>(i);
}

// Answers from the tree and counts what it is asked.
class Source : public OutlineViewDataSource {
 public:
  explicit Source(std::vector<ItemRef> roots) : roots(std::move(roots)) {}
  std::vector<ItemRef> roots;
  std::map<std::string, int> counted;  // number_of_children asks, by item name ("" for the top)
  int child_asks = 0;

  const std::vector<ItemRef>& list(const OutlineItem& item) {
    if (!item) return roots;
    return as_item(item)->children;
  }
  int64_t number_of_children_of_item(OutlineView&, const OutlineItem& item) override {
    ++counted[item ? as_item(item)->name : ""];
    return static_cast<int64_t>(list(item).size());
  }
  OutlineItem child_of_item(OutlineView&, int64_t index, const OutlineItem& item) override {
    ++child_asks;
    const auto& l = list(item);
    return index < static_cast<int64_t>(l.size()) ? l[static_cast<size_t>(index)] : nullptr;
  }
  bool is_item_expandable(OutlineView&, const OutlineItem& item) override {
    return as_item(item)->expandable;
  }
};

// Makes a cell with an editable name field per row, refuses what it is told to, records reports.
class Delegate : public OutlineViewDelegate,
                 public TextFieldDelegate,
                 public std::enable_shared_from_this<Delegate> {
 public:
  std::set<std::string> refused;
  std::set<std::string> groups;
  int selection_reports = 0;
  int cells_made = 0;
  std::vector<std::string> expanded, collapsed, edits_ended;

  bool is_group_item(OutlineView&, const OutlineItem& item) override {
    return groups.count(as_item(item)->name) > 0;
  }
  std::shared_ptr<View> view_for_item(OutlineView&, TableColumn*, const OutlineItem& item) override {
    ++cells_made;
    auto cell = TableCellView::make();
    auto field = TextField::make();
    field->set_bordered(false);
    field->set_string_value(as_item(item)->name);
    field->set_delegate(shared_from_this());
    cell->add_subview(field);
    field->set_translates_autoresizing_mask_into_constraints(true);
    field->set_autoresizing_mask(kViewWidthSizable | kViewHeightSizable);
    field->set_frame(Rect(0, 0, 100, 20));
    cell->set_text_field(field);
    return cell;
  }
  bool should_select_item(OutlineView&, const OutlineItem& item) override {
    return !refused.count(as_item(item)->name);
  }
  void selection_did_change(OutlineView&) override { ++selection_reports; }
  void item_did_expand(OutlineView&, const OutlineItem& item) override {
    expanded.push_back(as_item(item)->name);
  }
  void item_did_collapse(OutlineView&, const OutlineItem& item) override {
    collapsed.push_back(as_item(item)->name);
  }
  void control_text_did_end_editing(TextField& field) override {
    edits_ended.push_back(field.string_value());
  }
};

// A window with an outline in a scroll view 200 by 260 points (10 rows of 26 points in sight).
struct Fixture {
  std::shared_ptr<Window> window = Window::make(Rect(0, 0, 200, 260));
  std::shared_ptr<ScrollView> scroll = ScrollView::make(Rect(0, 0, 200, 260));
  std::shared_ptr<OutlineView> outline = OutlineView::make();
  std::shared_ptr<Source> source;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();

  explicit Fixture(std::vector<ItemRef> roots) : source(std::make_shared<Source>(std::move(roots))) {
    scroll->set_has_vertical_scroller(true);
    scroll->set_document_view(outline);
    window->content_view()->add_subview(scroll);
    outline->add_table_column(TableColumn::make("c"));
    outline->set_data_source(source);
    outline->set_delegate(delegate);
    window->order_front();
    outline->reload_data();
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int64_t r = 0; r < outline->number_of_rows(); ++r)
      out.push_back(as_item(outline->item_at_row(r))->name);
    return out;
  }
  int64_t row(const std::string& name) const {
    for (int64_t r = 0; r < outline->number_of_rows(); ++r)
      if (as_item(outline->item_at_row(r))->name == name) return r;
    return -1;
  }
};

// A: a1, a2 (a2: x); B: b1; C.
std::vector<ItemRef> small_tree() {
  auto a = std::make_shared<Item>("A");
  a->add("a1");
  a->add("a2")->add("x");
  auto b = std::make_shared<Item>("B");
  b->add("b1");
  return {a, b, std::make_shared<Item>("C")};
}

using Names = std::vector<std::string>;

TEST(OutlineView, TheTreeIsAskedOnlyOnReloadAndExpansion) {
  Fixture f(small_tree());
  EXPECT_EQ(f.rows(), (Names{"A", "B", "C"}));
  EXPECT_EQ(f.source->counted[""], 1);
  const int asks = f.source->child_asks;

  // Looking rows up, drawing and scrolling ask nothing.
  EXPECT_EQ(f.row("C"), 2);
  EXPECT_EQ(f.outline->row_for_item(f.source->roots[1]), 1);
  f.window->widget()->repaint();
  f.outline->scroll_row_to_visible(2);
  EXPECT_EQ(f.source->child_asks, asks);
  EXPECT_EQ(f.source->counted[""], 1);

  // Expanding asks for that item's children (again at every expansion), collapsing asks nothing.
  f.outline->expand_item(f.source->roots[0]);
  EXPECT_EQ(f.rows(), (Names{"A", "a1", "a2", "B", "C"}));
  EXPECT_EQ(f.source->counted["A"], 1);
  f.outline->collapse_item(f.source->roots[0]);
  EXPECT_EQ(f.source->counted["A"], 1);
  f.source->roots[0]->add("a3");  // unseen until asked again
  EXPECT_EQ(f.rows(), (Names{"A", "B", "C"}));
  f.outline->expand_item(f.source->roots[0]);
  EXPECT_EQ(f.source->counted["A"], 2);
  EXPECT_EQ(f.rows(), (Names{"A", "a1", "a2", "a3", "B", "C"}));
  EXPECT_EQ(f.delegate->expanded, (Names{"A", "A"}));
  EXPECT_EQ(f.delegate->collapsed, (Names{"A"}));

  // Levels and parents as shown; unknown items have none.
  const auto a2 = f.source->roots[0]->children[1];
  EXPECT_EQ(f.outline->level_for_item(a2), 1);
  EXPECT_EQ(f.outline->parent_for_item(a2), f.source->roots[0]);
  EXPECT_EQ(f.outline->parent_for_item(f.source->roots[0]), nullptr);
  EXPECT_EQ(f.outline->row_for_item(std::make_shared<Item>("A")), -1);  // identity, not name
  EXPECT_EQ(f.outline->item_at_row(99), nullptr);
}

TEST(OutlineView, AReloadKeepsExpandedAndSelectedItemsByIdentityUnreported) {
  Fixture f(small_tree());
  auto a = f.source->roots[0];
  auto b = f.source->roots[1];
  f.outline->expand_item(a);
  f.outline->expand_item(a->children[1]);  // a2
  f.outline->select_row_indexes({f.row("x")});
  ASSERT_EQ(f.delegate->selection_reports, 1);

  // Something new above moves every row; the same items stay open and selected.
  f.source->roots.insert(f.source->roots.begin(), std::make_shared<Item>("New"));
  f.outline->reload_data();
  EXPECT_EQ(f.rows(), (Names{"New", "A", "a1", "a2", "x", "B", "C"}));
  EXPECT_EQ(f.outline->selected_row(), f.row("x"));
  EXPECT_EQ(f.delegate->selection_reports, 1);
  EXPECT_TRUE(f.outline->is_item_expanded(a));
  EXPECT_FALSE(f.outline->is_item_expanded(b));

  // A selected item that is gone leaves no selection, without a report.
  a->children[1]->children.clear();
  a->children[1]->expandable = false;
  f.outline->reload_data();
  EXPECT_EQ(f.outline->selected_row(), -1);
  EXPECT_EQ(f.delegate->selection_reports, 1);
  EXPECT_FALSE(f.outline->is_item_expanded(a->children[1]));
}

TEST(OutlineView, TheDelegateMayRefuseRowsTheUserSelectsButNotTheCodes) {
  Fixture f(small_tree());
  f.delegate->refused = {"B"};
  // The code's selection is reported before the call returns.
  f.outline->select_row_indexes({0});
  EXPECT_EQ(f.delegate->selection_reports, 1);
  EXPECT_EQ(f.outline->selected_row(), 0);

  struct Case {
    const char* how;
    std::function<void()> act;
    int64_t expected_row;
  };
  const std::vector<Case> cases = {
      {"click on a refused row", [&] { f.outline->mouse_down_at_row(1, false); }, 0},
      {"key down onto a refused row", [&] { f.outline->key_down("down"); }, 0},
      {"click on a row that may be selected", [&] { f.outline->mouse_down_at_row(2, false); }, 2},
      {"key up onto a refused row", [&] { f.outline->key_down("up"); }, 2},
      {"home", [&] { f.outline->key_down("home"); }, 0},
      {"click below the rows", [&] { f.outline->mouse_down_at_row(-1, false); }, -1},
  };
  int reports = f.delegate->selection_reports;
  for (const auto& c : cases) {
    const int64_t before = f.outline->selected_row();
    c.act();
    EXPECT_EQ(f.outline->selected_row(), c.expected_row) << c.how;
    if (c.expected_row != before) ++reports;
    EXPECT_EQ(f.delegate->selection_reports, reports) << c.how;
  }
  // A click on the row that is already the only one selected changes no selection.
  f.outline->select_row_indexes({2});
  reports = f.delegate->selection_reports;
  f.outline->mouse_down_at_row(2, false);
  EXPECT_EQ(f.delegate->selection_reports, reports);
  EXPECT_EQ(f.outline->selected_row(), 2);
  // The refused row is still selectable by code.
  f.outline->select_row_indexes({1});
  EXPECT_EQ(f.outline->selected_row(), 1);
}

TEST(OutlineView, TrianglesAndKeysExpandAndCollapseAndAHiddenSelectionMovesUp) {
  Fixture f(small_tree());
  f.outline->mouse_down_at_row(0, true);  // the triangle of A
  EXPECT_EQ(f.rows(), (Names{"A", "a1", "a2", "B", "C"}));
  EXPECT_EQ(f.outline->selected_row(), -1);  // a triangle does not select
  f.outline->select_row_indexes({f.row("a2")});
  f.outline->key_down("right");
  EXPECT_EQ(f.row("x"), 3);
  f.outline->select_row_indexes({f.row("x")});
  const int reports = f.delegate->selection_reports;
  f.outline->collapse_item(f.source->roots[0]);
  EXPECT_EQ(f.rows(), (Names{"A", "B", "C"}));
  EXPECT_EQ(f.outline->selected_row(), 0);
  EXPECT_EQ(f.delegate->selection_reports, reports + 1);
  f.outline->key_down("left");  // on a collapsed top-level row: nothing
  EXPECT_EQ(f.rows(), (Names{"A", "B", "C"}));
  f.delegate->groups = {"A", "B", "C"};
  f.outline->reload_data();
  auto row_view = f.outline->row_view_at_row(0, true);
  ASSERT_TRUE(row_view);
  EXPECT_TRUE(row_view->is_group_row_style());
  EXPECT_EQ(row_view->disclosure(), TableRowView::Disclosure::Collapsed);
}

TEST(OutlineView, ViewsExistForVisibleRowsOnly) {
  auto folder = std::make_shared<Item>("Folder");
  for (int i = 0; i < 5000; ++i)
    folder->add("note " + std::to_string(i));
  Fixture f({folder});
  f.outline->expand_item(folder);
  ASSERT_EQ(f.outline->number_of_rows(), 5001);
  const auto [first, last] = f.outline->rows_in_visible_rect();
  EXPECT_EQ(first, 0);
  EXPECT_LE(last, 10);
  EXPECT_LE(f.delegate->cells_made, 1 + (last - first + 1) + 1);  // the first reload's one row too
  EXPECT_TRUE(f.outline->view_at_column_row(0, 3, false));
  EXPECT_FALSE(f.outline->view_at_column_row(0, 2000, false));

  // Scrolling far down makes the rows now in sight, and lets the others go.
  const int made = f.delegate->cells_made;
  f.outline->scroll_row_to_visible(4000);
  const auto [top, bottom] = f.outline->rows_in_visible_rect();
  EXPECT_LE(top, 4000);
  EXPECT_GE(bottom, 4000);
  EXPECT_TRUE(f.outline->view_at_column_row(0, 4000, false));
  EXPECT_FALSE(f.outline->view_at_column_row(0, 3, false));
  EXPECT_LE(f.delegate->cells_made - made, bottom - top + 1);
  // The cell sits in its row: the row view spans the outline, the cell starts after the triangle
  // and the indentation of its level.
  auto row_view = f.outline->row_view_at_row(4000, false);
  EXPECT_EQ(row_view->frame(), f.outline->rect_of_row(4000));
  EXPECT_EQ(f.outline->view_at_column_row(0, 4000, false)->frame().origin.x, 16 + 16);
  // A row asked for out of sight is made on request.
  EXPECT_TRUE(f.outline->view_at_column_row(0, 10, true));
}

// A taller viewport (the window gone full screen or maximised) brings more rows into sight while
// the outline, taller than both, keeps its size and place: each of them gets its views.
TEST(OutlineView, EveryRowInSightHasItsViewsAfterTheViewportGrows) {
  struct Case {
    const char* where;
    int64_t scrolled_to;  // the row scrolled into sight first
  };
  for (const Case& c : {Case{"at the top", 0}, Case{"scrolled to the middle", 25}}) {
    SCOPED_TRACE(c.where);
    auto folder = std::make_shared<Item>("Folder");
    for (int i = 0; i < 60; ++i)
      folder->add("note " + std::to_string(i));
    Fixture f({folder});
    f.outline->expand_item(folder);
    f.outline->scroll_row_to_visible(c.scrolled_to);
    QApplication::processEvents();
    const auto [first, last] = f.outline->rows_in_visible_rect();
    const Rect before = f.outline->frame();

    f.window->set_frame(Rect(0, 0, 200, 700));
    f.scroll->set_frame(Rect(0, 0, 200, 700));
    QApplication::processEvents();
    ASSERT_EQ(f.outline->frame(), before) << "the outline itself neither moved nor grew";
    const auto [top, bottom] = f.outline->rows_in_visible_rect();
    EXPECT_EQ(top, first);
    EXPECT_GE(bottom, last + 15);
    for (int64_t row = top; row <= bottom; ++row) {
      auto cell =
          std::dynamic_pointer_cast<TableCellView>(f.outline->view_at_column_row(0, row, false));
      ASSERT_TRUE(cell) << "row " << row;
      EXPECT_TRUE(cell->widget()->isVisible()) << "row " << row;
      EXPECT_EQ(cell->text_field()->string_value(), as_item(f.outline->item_at_row(row))->name);
    }
  }
}

TEST(OutlineView, TheClickedRowFollowsItsItemUntilTheMenusCommandHasRun) {
  Fixture f(small_tree());
  auto menu = Menu::make();
  auto item = menu->add_item_with_title("Do", "do:");
  f.outline->set_menu(menu);

  // A responder for the action that records the clicked row when the command runs.
  struct Recorder : Responder {
    OutlineView* outline = nullptr;
    std::vector<int64_t> clicked;
    bool responds_to_action(const std::string& a) const override { return a == "do:"; }
    void perform_action(const std::string&, UserInterfaceItem&) override {
      clicked.push_back(outline->clicked_row());
    }
  } recorder;
  recorder.outline = f.outline.get();
  ResponderChain::set_application_responder(&recorder);

  std::shared_ptr<View> cell_before;
  std::shared_ptr<View> cell_during;
  Menu::set_runner_for_testing([&](Menu& m) -> std::shared_ptr<MenuItem> {
    EXPECT_EQ(f.outline->clicked_row(), 2);
    cell_before = f.outline->view_at_column_row(0, 2, false);
    // The tree changes under the open menu: C moves down by one row.
    f.source->roots.insert(f.source->roots.begin(), std::make_shared<Item>("New"));
    f.outline->reload_data();
    EXPECT_EQ(f.outline->clicked_row(), 3);
    cell_during = f.outline->view_at_column_row(0, 3, false);
    return m.item_at_index(0);
  });
  f.outline->context_menu_at_row(2, Point{5, 60});
  EXPECT_EQ(recorder.clicked, (std::vector<int64_t>{3}));
  // The clicked row's views lived through the reload, at the item's new row.
  EXPECT_TRUE(cell_before);
  EXPECT_EQ(cell_before, cell_during);
  EXPECT_EQ(f.outline->clicked_row(), -1);
  // After the menu, the row gets views of its own again at the next reload.
  f.outline->reload_data();
  EXPECT_NE(f.outline->view_at_column_row(0, 3, false), cell_before);

  // Over no row the clicked row is -1 throughout.
  Menu::set_runner_for_testing([&](Menu& m) -> std::shared_ptr<MenuItem> {
    EXPECT_EQ(f.outline->clicked_row(), -1);
    return m.item_at_index(0);
  });
  f.outline->context_menu_at_row(-1, Point{5, 250});
  EXPECT_EQ(recorder.clicked, (std::vector<int64_t>{3, -1}));
  EXPECT_TRUE(item->is_enabled());
  Menu::set_runner_for_testing(nullptr);
  ResponderChain::set_application_responder(nullptr);
}

// A command of the clicked row's menu that changes the row (and reloads) shows its change as soon
// as the menu has gone: the views the open menu kept through the reload are made anew then.
TEST(OutlineView, TheClickedRowShowsWhatItsMenusCommandChanged) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "reload_data" : "reload_item");
    Fixture f(small_tree());
    auto menu = Menu::make();
    menu->add_item_with_title("Rename", "rename:");
    f.outline->set_menu(menu);
    struct Renamer : Responder {
      Fixture* f = nullptr;
      bool whole = true;
      bool responds_to_action(const std::string& a) const override { return a == "rename:"; }
      void perform_action(const std::string&, UserInterfaceItem&) override {
        auto clicked = as_item(f->outline->item_at_row(f->outline->clicked_row()));
        clicked->name = "Renamed";
        if (whole)
          f->outline->reload_data();
        else
          f->outline->reload_item(clicked, false);
      }
    } renamer;
    renamer.f = &f;
    renamer.whole = whole;
    ResponderChain::set_application_responder(&renamer);
    Menu::set_runner_for_testing([](Menu& m) { return m.item_at_index(0); });
    auto shown_name = [&](int64_t row) {
      auto cell =
          std::dynamic_pointer_cast<TableCellView>(f.outline->view_at_column_row(0, row, false));
      return cell && cell->text_field() ? cell->text_field()->string_value() : std::string("none");
    };
    ASSERT_EQ(shown_name(2), "C");
    f.outline->context_menu_at_row(2, Point{5, 60});
    EXPECT_EQ(f.rows()[2], "Renamed");
    EXPECT_EQ(shown_name(2), "Renamed");
    Menu::set_runner_for_testing(nullptr);
    ResponderChain::set_application_responder(nullptr);
  }
}

TEST(OutlineView, NamesAreEditedInPlaceAndEveryEndIsReported) {
  Fixture f(small_tree());
  auto cell = std::dynamic_pointer_cast<TableCellView>(f.outline->view_at_column_row(0, 1, true));
  ASSERT_TRUE(cell);
  auto field = cell->text_field();
  // Until editing starts, clicks pass through the name to the row.
  EXPECT_TRUE(field->line_edit()->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(field->line_edit()->isReadOnly());

  // A double click on a row that is not selected only selects it (the first click did).
  f.outline->double_click_at_row(1);
  EXPECT_FALSE(field->is_editing());
  f.outline->select_row_indexes({1});
  f.outline->double_click_at_row(1);
  ASSERT_TRUE(field->is_editing());
  EXPECT_FALSE(field->line_edit()->isReadOnly());
  EXPECT_FALSE(field->begin_editing());  // already editing

  QTest::keyClicks(field->line_edit(), "Bee");
  QTest::keyClick(field->line_edit(), Qt::Key_Return);
  EXPECT_FALSE(field->is_editing());
  EXPECT_EQ(f.delegate->edits_ended, (Names{"Bee"}));

  // Escape ends the edit with the text it had; an edit without a change is reported too.
  ASSERT_TRUE(f.outline->key_down("return"));  // Return on the selected row edits its name
  ASSERT_TRUE(field->is_editing());
  QTest::keyClicks(field->line_edit(), "zzz");
  QTest::keyClick(field->line_edit(), Qt::Key_Escape);
  EXPECT_EQ(f.delegate->edits_ended, (Names{"Bee", "Bee"}));
  ASSERT_TRUE(f.outline->edit_row(1));
  field->end_editing();
  EXPECT_EQ(f.delegate->edits_ended, (Names{"Bee", "Bee", "Bee"}));

  // A reload while the name is edited keeps the editor at its item's new row.
  ASSERT_TRUE(f.outline->edit_row(1));
  f.source->roots.insert(f.source->roots.begin(), std::make_shared<Item>("New"));
  f.outline->reload_data();
  EXPECT_EQ(f.outline->view_at_column_row(0, 2, false), cell);
  EXPECT_TRUE(field->is_editing());
  field->end_editing();
  EXPECT_EQ(f.delegate->edits_ended.size(), 4u);

  // An item that leaves the outline while its name is edited ends the edit, reported once.
  ASSERT_TRUE(f.outline->edit_row(2));
  f.source->roots.erase(f.source->roots.begin() + 2);  // B
  f.outline->reload_data();
  EXPECT_FALSE(field->is_editing());
  EXPECT_EQ(f.delegate->edits_ended.size(), 5u);
  EXPECT_EQ(f.rows(), (Names{"New", "A", "C"}));
}

}  // namespace

// ---- Drag and drop ------------------------------------------------------------------------------

namespace {

// Answers drops with a fixed operation and records what it was asked.
class DropSource : public Source {
 public:
  using Source::Source;
  uint64_t answer = kDragOperationMove;
  std::vector<std::pair<std::string, int64_t>> validated, accepted;
  static std::string name_of(const OutlineItem& item) { return item ? as_item(item)->name : ""; }
  std::optional<PasteboardItem> pasteboard_writer_for_item(OutlineView&,
                                                           const OutlineItem& item) override {
    if (name_of(item) == "C") return std::nullopt;
    PasteboardItem written;
    written.set_string("application/x-test", name_of(item));
    return written;
  }
  uint64_t validate_drop(OutlineView&, const DraggingInfo&, const OutlineItem& item,
                         int64_t index) override {
    validated.emplace_back(name_of(item), index);
    return answer;
  }
  bool accept_drop(OutlineView&, const DraggingInfo&, const OutlineItem& item,
                   int64_t index) override {
    accepted.emplace_back(name_of(item), index);
    return true;
  }
};

}  // namespace

TEST(OutlineDragAndDrop, ProposalsFollowThePointer) {
  Fixture f(small_tree());
  f.outline->expand_item(f.source->roots[0]);
  ASSERT_EQ(f.rows(), (std::vector<std::string>{"A", "a1", "a2", "B", "C"}));
  const double h = f.outline->effective_row_height();
  auto at = [&](double x, int64_t row, double fraction) {
    auto p = f.outline->drop_proposal_at(Point{x, (static_cast<double>(row) + fraction) * h});
    return std::make_pair(DropSource::name_of(p.item), p.child_index);
  };
  using P = std::pair<std::string, int64_t>;
  EXPECT_EQ(at(40, 0, 0.5), (P{"A", -1})) << "onto a row";
  EXPECT_EQ(at(40, 0, 0.1), (P{"", 0})) << "above the first row";
  EXPECT_EQ(at(40, 0, 0.9), (P{"A", 0})) << "below an expanded row: its first child's place";
  EXPECT_EQ(at(40, 1, 0.9), (P{"A", 1}));
  EXPECT_EQ(at(40, 2, 0.9), (P{"A", 2})) << "after the last child, at its indentation";
  EXPECT_EQ(at(4, 2, 0.9), (P{"", 1})) << "further left: after the folder";
  EXPECT_EQ(at(40, 3, 0.1), (P{"", 1}));
  EXPECT_EQ(at(40, 4, 0.9), (P{"", 3})) << "after the last row";
  EXPECT_EQ(at(40, 7, 0.5), (P{"", -1})) << "below the rows: the outline as a whole";
  // Every gap has a point that proposes it.
  const std::vector<OutlineView::DropProposal> gaps = {{nullptr, 0},
                                                       {nullptr, 1},
                                                       {nullptr, 2},
                                                       {nullptr, 3},
                                                       {f.source->roots[0], 0},
                                                       {f.source->roots[0], 1},
                                                       {f.source->roots[0], 2},
                                                       {f.source->roots[1], -1}};
  for (const auto& gap : gaps) {
    auto p = f.outline->point_for_drop_proposal(gap);
    ASSERT_TRUE(p) << DropSource::name_of(gap.item) << " " << gap.child_index;
    EXPECT_EQ(f.outline->drop_proposal_at(*p), gap)
        << DropSource::name_of(gap.item) << " " << gap.child_index;
  }
}

TEST(OutlineDragAndDrop, DropsOfRegisteredTypesAreValidatedHighlightedAndAccepted) {
  Fixture f(small_tree());
  auto source = std::make_shared<DropSource>(f.source->roots);
  f.outline->set_data_source(source);
  f.outline->reload_data();
  QMimeData data;
  data.setData("application/x-test", "A");
  const Point on_b{40, (f.outline->row_for_item(f.source->roots[1]) + 0.5) * 26};
  // Not registered: the data source is never asked.
  EXPECT_EQ(f.outline->dragging_updated(DraggingInfo(&data, kDragOperationEvery, true), on_b),
            kDragOperationNone);
  EXPECT_TRUE(source->validated.empty());
  f.outline->register_for_dragged_types({"application/x-test"});
  EXPECT_EQ(f.outline->dragging_updated(DraggingInfo(&data, kDragOperationEvery, true), on_b),
            kDragOperationMove);
  ASSERT_TRUE(f.outline->drop_highlight_rect());
  EXPECT_EQ(*f.outline->drop_highlight_rect(), f.outline->rect_of_row(1));
  source->answer = kDragOperationNone;
  f.outline->dragging_updated(DraggingInfo(&data, kDragOperationEvery, true), on_b);
  EXPECT_FALSE(f.outline->drop_highlight()) << "nothing to show where nothing would happen";
  EXPECT_FALSE(
      f.outline->perform_drag_operation(DraggingInfo(&data, kDragOperationEvery, true), on_b));
  EXPECT_TRUE(source->accepted.empty()) << "a drop validated as None is not carried out";
  source->answer = kDragOperationCopy;
  EXPECT_TRUE(
      f.outline->perform_drag_operation(DraggingInfo(&data, kDragOperationEvery, true), on_b));
  EXPECT_EQ(source->accepted, (std::vector<std::pair<std::string, int64_t>>{{"B", -1}}));
  EXPECT_EQ(f.outline->last_drop_operation(), kDragOperationCopy);
  // What a row drag writes, by the data source; a row it refuses cannot be dragged.
  auto written = f.outline->pasteboard_item_for_row(f.row("B"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->string_for_type("application/x-test"), "B");
  EXPECT_FALSE(f.outline->pasteboard_item_for_row(f.row("C")));
  EXPECT_FALSE(f.outline->pasteboard_item_for_row(99));
}

TEST(OutlineDragAndDrop, FileURLsAreLocalPathsByteForByte) {
  struct Case {
    const char* label;
    std::string list;
    std::optional<std::vector<std::string>> paths;
  };
  const std::vector<Case> cases = {
      {"plain", "file:///tmp/a.md\r\n", std::vector<std::string>{"/tmp/a.md"}},
      {"several, comments and blank lines",
       "# from a file manager\r\nfile:///a\r\n\r\nfile:///b%20c\n",
       std::vector<std::string>{"/a", "/b c"}},
      {"localhost", "file://localhost/x", std::vector<std::string>{"/x"}},
      {"bytes that are not UTF-8", "file:///caf%E9.md", std::vector<std::string>{"/caf\xE9.md"}},
      {"another host", "file://server/share/x.md", std::vector<std::string>{}},
      {"another scheme", "https://example.com/x.md\r\nfile:///y", std::vector<std::string>{"/y"}},
      {"an encoded NUL", "file:///a%00b", std::vector<std::string>{}},
      // The toolkit reads the list with a tolerant URL parser: a lone "%" stands for itself.
      {"a broken escape", "file:///a%2", std::vector<std::string>{"/a%2"}},
      {"a relative path", "file:a.md", std::vector<std::string>{}},
  };
  for (const auto& c : cases) {
    QMimeData data;
    data.setData("text/uri-list", QByteArray::fromStdString(c.list));
    EXPECT_EQ(DraggingInfo(&data, kDragOperationCopy, false).file_paths(), c.paths) << c.label;
  }
  QMimeData text;
  text.setText("file:///tmp/a.md");
  EXPECT_EQ(DraggingInfo(&text, kDragOperationCopy, false).file_paths(), std::nullopt)
      << "no URL list: none";
}

TEST(OutlineDragAndDrop, KeysNarrowTheMask) {
  const uint64_t inside = kDragOperationMove | kDragOperationLink | kDragOperationCopy;
  EXPECT_EQ(narrowed_operation_mask(inside, false, false), inside);
  EXPECT_EQ(narrowed_operation_mask(inside, true, false), kDragOperationCopy);
  EXPECT_EQ(narrowed_operation_mask(inside, true, true), kDragOperationLink);
  EXPECT_EQ(narrowed_operation_mask(inside, false, true), inside);
  EXPECT_EQ(narrowed_operation_mask(kDragOperationCopy, true, true), kDragOperationNone);
}
