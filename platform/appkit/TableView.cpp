/*
 * Keeps an ordered list of columns and copies it to a QTableWidget. A change to a column or its
 * header text goes through TableColumn::changed to the table's columns_changed, and from there to
 * apply_columns, which writes all columns again. The table owns its columns by shared_ptr, while
 * columns and header cells point back with raw pointers that the destructors clear.
 */
#include "platform/appkit/TableView.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform::appkit {

// ---- Header cells and columns -----------------------------------------------------------------

pf::ClassInfo& TableHeaderCell::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("NSTableHeaderCell", &PlatformObject::klass());
  return c;
}

void TableHeaderCell::set_string_value(const std::string& text) {
  text_ = text;
  if (column_) column_->changed();
}

std::shared_ptr<TableColumn> TableColumn::make(const std::string& identifier) {
  // The constructor is private, so make_shared cannot call it.
  auto c = std::shared_ptr<TableColumn>(new TableColumn());
  c->identifier_ = identifier;
  c->header_ = std::make_shared<TableHeaderCell>();
  c->header_->column_ = c.get();
  return c;
}

TableColumn::~TableColumn() {
  // Others may still hold the header cell; without this, a later set_string_value would call into
  // a destroyed column.
  if (header_) header_->column_ = nullptr;
}

pf::ClassInfo& TableColumn::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTableColumn", &PlatformObject::klass());
  return c;
}

std::string TableColumn::description() const {
  std::ostringstream os;
  os << "<NSTableColumn: " << static_cast<const void*>(this) << "; identifier = " << identifier_
     << "; width = " << width_ << '>';
  return os.str();
}

void TableColumn::set_width(double width) {
  // std::clamp needs a lower bound no greater than the upper one, so the minimum wins a conflict:
  // with a minimum of 50 and a maximum of 20, the width becomes 50.
  width_ = std::clamp(width, min_width_, std::max(min_width_, max_width_));
  changed();
}

void TableColumn::set_min_width(double width) {
  min_width_ = std::max(0.0, width);
  set_width(width_);
}

void TableColumn::set_max_width(double width) {
  max_width_ = std::max(0.0, width);
  // Setting the current width again brings it into the new range and updates the table. A width of
  // 100 under a new maximum of 60 becomes 60, and raising the maximum later does not bring back
  // 100.
  set_width(width_);
}

void TableColumn::set_hidden(bool hidden) {
  hidden_ = hidden;
  changed();
}

void TableColumn::changed() {
  // A column in no table just keeps its values; add_table_column applies them when it joins one.
  if (table_) table_->columns_changed();
}

// ---- Tables -----------------------------------------------------------------------------------

TableView::TableView() : TableView(new QTableWidget) {}

TableView::TableView(QWidget* view) : View(view), view_(view) {}

QAbstractItemView* TableView::item_view() const {
  return dynamic_cast<QAbstractItemView*>(view_);
}

TableView::~TableView() {
  // Columns can outlive the table, and changed() would otherwise call a destroyed one.
  for (auto& c : columns_)
    c->table_ = nullptr;
}

std::shared_ptr<TableView> TableView::make(const Rect& frame) {
  auto t = std::make_shared<TableView>();
  t->set_frame(frame);
  return t;
}

pf::ClassInfo& TableView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NSTableView", &View::klass());
  return c;
}

void TableView::add_table_column(const std::shared_ptr<TableColumn>& column) {
  if (!column) throw std::invalid_argument("addTableColumn: the column is nil");
  // Adding a column again leaves it at its present place.
  if (column->table_ == this) return;
  // A column has a single table_ pointer, so it leaves its old table before it joins this one.
  if (column->table_) column->table_->remove_table_column(column);
  columns_.push_back(column);
  column->table_ = this;
  columns_changed();
}

void TableView::remove_table_column(const std::shared_ptr<TableColumn>& column) {
  auto it = std::find(columns_.begin(), columns_.end(), column);
  if (it == columns_.end()) return;
  columns_.erase(it);
  column->table_ = nullptr;
  columns_changed();
}

int64_t TableView::column_with_identifier(const std::string& identifier) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i]->identifier() == identifier) return static_cast<int64_t>(i);
  return -1;
}

void TableView::set_row_height(double height) {
  row_height_ = std::max(1.0, height);
  // The row height travels with the columns, since apply_columns sets it too.
  columns_changed();
}

void TableView::columns_changed() {
  apply_columns();
}

void TableView::apply_columns() {
  auto* table = dynamic_cast<QTableWidget*>(view_);
  // With another kind of widget, given through the protected constructor, nothing is applied
  // unless a subclass overrides this.
  if (!table) return;
  // The count comes first, because the labels and the calls by index below need the columns to
  // exist.
  table->setColumnCount(static_cast<int>(columns_.size()));
  QStringList titles;
  for (const auto& c : columns_)
    titles << QString::fromStdString(c->title());
  table->setHorizontalHeaderLabels(titles);
  for (size_t i = 0; i < columns_.size(); ++i) {
    // The widget takes whole pixels, so 99.5 is shown as 100, while the column keeps its exact
    // width.
    table->setColumnWidth(static_cast<int>(i), static_cast<int>(std::lround(columns_[i]->width())));
    table->setColumnHidden(static_cast<int>(i), columns_[i]->is_hidden());
  }
  table->verticalHeader()->setDefaultSectionSize(static_cast<int>(std::lround(row_height_)));
}

}  // namespace platform::appkit
