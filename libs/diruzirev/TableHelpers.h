#pragma once
// Helpers of tables and table columns: columns are given to the current table (also an outline
// view) by identifier, and a column's header text is set while the column is the target.

#include "libs/diruzirev/Layout.h"

namespace DiruziRev {

class NSTableViewHelpers : public NSViewHelpers {
 public:
  NSTableViewHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // A column object is added as it is; anything else is the identifier (a symbol counts as its
  // name) of a new column whose header shows it. The body runs with the column as target.
  // Columns are not elements: they get no id and no style method.
  pf::Value add_column(const pf::Value& column_or_identifier, const Body& body = {});
  // The column given, or the current table's first column with the identifier (-1, no such
  // column, counts from the end: the last column, nil for a table without columns).
  pf::Value column(const pf::Value& column_or_identifier, const Body& body = {});
};

class NSTableColumnHelpers : public BaseLayout {
 public:
  NSTableColumnHelpers() = default;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // Sets the current column's header text; answers the text given.
  pf::Value title(const pf::Value& text);
};

}  // namespace DiruziRev
