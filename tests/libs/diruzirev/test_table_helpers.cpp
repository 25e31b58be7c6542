// Table and column helpers: columns given to the current table by identifier, headers set while
// a column is the target.
#include <gtest/gtest.h>

#include "libs/diruzirev/TableHelpers.h"
#include "platform/appkit/OutlineView.h"
#include "tests/libs/diruzirev/ScriptLayout.h"
#include "tests/support/Support.h"

namespace {

using namespace DiruziRev;
using diruzirev_test::as;
using diruzirev_test::ScriptLayout;
using diruzirev_test::sym;
namespace ak = platform::appkit;
using V = pf::Value;

// Identifiers come out in column order with duplicates kept, so comparing the result checks both
// the position of each column and the presence of a repeated identifier.
std::vector<std::string> identifiers(const ak::TableView& t) {
  std::vector<std::string> out;
  for (const auto& c : t.table_columns())
    out.push_back(c->identifier());
  return out;
}

// The column is made inside the style block, where the outline view is the target, and the same
// object is then handed back to the view as its outline column.
TEST(TableHelpers, AddColumnAsTheSidebarDoes) {
  auto layout = ScriptLayout::make();
  V column;
  layout->style("outline_view", [&](ScriptLayout& l) {
    column = l.send("add_column", {sym("table_column")});
    l.send("outlineTableColumn=", {column});  // forwarded to the outline view
  });
  layout->script = [](ScriptLayout& l) {
    l.root(sym("root"), {}, [&] { l.add(ak::OutlineView::klass(), sym("outline_view")); });
  };
  // Building the tree runs the script and, through it, the style block. Until this call column is
  // still nil, so the lookups below have to come after it.
  layout->view();
  auto outline = as<ak::OutlineView>(layout->get(sym("outline_view")));
  auto made = as<ak::TableColumn>(column);
  ASSERT_TRUE(outline && made);
  EXPECT_EQ(made->identifier(), "table_column");
  // No title was given, so the identifier doubles as the title.
  EXPECT_EQ(made->title(), "table_column");
  EXPECT_EQ(outline->table_columns(), (std::vector<std::shared_ptr<ak::TableColumn>>{made}));
  EXPECT_EQ(outline->outline_table_column(), made);
  EXPECT_TRUE(layout->get(sym("table_column")).is_nil());  // columns are not elements
}

TEST(TableHelpers, ColumnsBlocksTitlesAndLookups) {
  auto layout = ScriptLayout::make();
  auto table = ak::TableView::make();
  // The title differs from the identifier on purpose: if adding a ready-made column reset its
  // title to the identifier, the check on "Kept title" below would fail.
  auto existing = ak::TableColumn::make("kept");
  existing->set_title("Kept title");
  layout->context(V(table), [&] {
    V first = layout->send("add_column", {V("name")});
    EXPECT_EQ(as<ak::TableColumn>(first)->title(), "name");
    // In the block the column is the target and already in the table; after it, the table.
    layout->send("add_table_column", {V("size")}, [&](const pf::Args&) {
      EXPECT_TRUE(as<ak::TableColumn>(layout->target()));
      EXPECT_EQ(table->number_of_columns(), 2);
      EXPECT_EQ(layout->send("title", {V("Size")}), V("Size"));
      return V();
    });
    EXPECT_EQ(as<ak::TableView>(layout->target()), table);
    EXPECT_EQ(as<ak::TableColumn>(layout->send("add_column", {V(existing)})), existing);
    layout->send("add_column", {V("name")});  // a second column with the same identifier

    EXPECT_EQ(identifiers(*table), (std::vector<std::string>{"name", "size", "kept", "name"}));
    EXPECT_EQ(existing->title(), "Kept title");
    EXPECT_EQ(table->table_columns()[1]->title(), "Size");

    // A nil expected value means that the argument itself should come back; the loop below tells
    // the two cases apart by it.
    struct Case {
      const char* name;
      V argument;
      V expected;
    };
    // The columns are now name, size, kept, name at positions 0 to 3. So "size" gives position 1,
    // "name" gives position 0 rather than 3, and "nope" matches nothing and falls back to position
    // 3. The table is read while this list is built, so it must follow the additions above.
    const Case cases[] = {
        {"the second of four", V("size"), V(table->table_columns()[1])},
        {"the first of two with one identifier", V("name"), V(table->table_columns()[0])},
        {"a symbol counts as its name", sym("kept"), V(existing)},
        {"a column object, whatever table it is in", V(ak::TableColumn::make("elsewhere")), V()},
        {"an unknown identifier gives the last column", V("nope"), V(table->table_columns()[3])},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      V found = layout->send("column", {c.argument});
      if (c.expected.is_nil()) {
        EXPECT_EQ(found, c.argument);
      } else {
        EXPECT_EQ(found, c.expected);
      }
      // Both words must agree in each case, including the fallback and the column that belongs to
      // no table.
      EXPECT_EQ(layout->send("table_column", {c.argument}), found);
    }
  });
  // An empty table has no column to fall back to.
  auto empty = ak::TableView::make();
  // The fallback to the last column must cope with a count of zero and answer nil.
  layout->context(V(empty), [&] { EXPECT_TRUE(layout->send("column", {V("x")}).is_nil()); });
}

}  // namespace
