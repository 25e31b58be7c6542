/*
 * Adds and looks up columns on the current table and sets header text on the current column. Both
 * table methods run the caller's body with the column as target, which is how `title`, called
 * inside that body, finds the column to change.
 */
#include "libs/diruzirev/TableHelpers.h"

#include "platform/appkit/TableView.h"

namespace DiruziRev {

pf::ClassInfo& NSTableViewHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSTableViewHelpers>("DiruziRev::NSTableViewHelpers", NSViewHelpers::klass());
  return c;
}

namespace {

std::shared_ptr<ak::TableView> table_of(const Element& target) {
  if (auto table = target.object_as<ak::TableView>()) return table;
  throw ApplyError("Table columns need a table as the current target, not " + inspect(target));
}

}  // namespace

pf::Value NSTableViewHelpers::add_column(const pf::Value& given, const Body& body) {
  auto table = table_of(target());
  auto column = given.object_as<ak::TableColumn>();
  if (!column) {
    const std::string identifier = to_s(given);
    column = ak::TableColumn::make(identifier);
    column->header_cell()->set_string_value(identifier);
  }
  // The column joins the table before the body runs, so it stays there even if the body throws.
  table->add_table_column(column);
  pf::Value value(std::static_pointer_cast<pf::Object>(column));
  context(value, body);
  return value;
}

pf::Value NSTableViewHelpers::column(const pf::Value& given, const Body& body) {
  pf::Value found;
  // A column object is used directly: no table target is needed, and whether it belongs to one is
  // not checked.
  if (given.object_as<ak::TableColumn>()) {
    found = given;
  } else {
    auto table = table_of(target());
    int64_t index = table->column_with_identifier(to_s(given));
    const auto& columns = table->table_columns();
    int64_t n = static_cast<int64_t>(columns.size());
    // With three columns, -1 becomes 2, the last one; with none it stays -1, fails the range check
    // and leaves `found` nil.
    int64_t i = index < 0 ? n + index : index;
    if (i >= 0 && i < n)
      found = pf::Value(std::static_pointer_cast<pf::Object>(columns[static_cast<size_t>(i)]));
  }
  return context(found, body);
}

pf::ClassInfo& NSTableColumnHelpers::klass() {
  static pf::ClassInfo& c =
      layout_class<NSTableColumnHelpers>("DiruziRev::NSTableColumnHelpers", BaseLayout::klass());
  return c;
}

pf::Value NSTableColumnHelpers::title(const pf::Value& text) {
  auto column = target().object_as<ak::TableColumn>();
  if (!column)
    throw ApplyError("A column title needs a column as the current target, not " +
                     inspect(target()));
  column->header_cell()->set_string_value(to_s(text));
  // The caller gets its own value back, not the string made from it.
  return text;
}

}  // namespace DiruziRev
