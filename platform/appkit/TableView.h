#pragma once
// Tables with columns. A column has an identifier and a header cell whose text is the column's
// title; the table shows its columns' titles as its header. Outline views (OutlineView.h) are
// tables too, with rows from a data source and cell views from a delegate.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/View.h"

class QAbstractItemView;
class QTableWidget;
class QWidget;

namespace platform::appkit {

class TableColumn;
class TableView;

// The header of a column: its text.
class TableHeaderCell : public PlatformObject {
 public:
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  const std::string& string_value() const { return text_; }
  void set_string_value(const std::string& text);

 private:
  friend class TableColumn;
  std::string text_;
  TableColumn* column_ = nullptr;
};

class TableColumn : public PlatformObject {
 public:
  // initWithIdentifier: the header starts empty.
  static std::shared_ptr<TableColumn> make(const std::string& identifier);
  ~TableColumn() override;
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  const std::string& identifier() const { return identifier_; }
  void set_identifier(std::string identifier) { identifier_ = std::move(identifier); }
  const std::shared_ptr<TableHeaderCell>& header_cell() const { return header_; }
  // The header cell's text.
  const std::string& title() const { return header_->string_value(); }
  void set_title(const std::string& title) { header_->set_string_value(title); }
  double width() const { return width_; }
  void set_width(double width);
  double min_width() const { return min_width_; }
  void set_min_width(double width);
  double max_width() const { return max_width_; }
  void set_max_width(double width);
  bool is_hidden() const { return hidden_; }
  void set_hidden(bool hidden);
  // The table that holds the column, or null.
  TableView* table_view() const { return table_; }

 private:
  friend class TableView;
  friend class TableHeaderCell;
  TableColumn() = default;
  void changed();

  std::string identifier_;
  std::shared_ptr<TableHeaderCell> header_;
  double width_ = 100;
  double min_width_ = 10;
  double max_width_ = 1e6;
  bool hidden_ = false;
  TableView* table_ = nullptr;
};

class TableView : public View {
 public:
  TableView();
  ~TableView() override;
  static std::shared_ptr<TableView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  const std::vector<std::shared_ptr<TableColumn>>& table_columns() const { return columns_; }
  int64_t number_of_columns() const { return static_cast<int64_t>(columns_.size()); }
  // Adds as the last column (taking it from another table first).
  void add_table_column(const std::shared_ptr<TableColumn>& column);
  void remove_table_column(const std::shared_ptr<TableColumn>& column);
  // The index of the first column with the identifier, or -1.
  int64_t column_with_identifier(const std::string& identifier) const;
  double row_height() const { return row_height_; }
  void set_row_height(double height);
  // The item view of a plain table; null for an outline.
  QAbstractItemView* item_view() const;

  // The widget follows the columns (titles, widths, hidden state).
  void columns_changed();

 protected:
  explicit TableView(QWidget* view);
  virtual void apply_columns();

 private:
  QWidget* view_;
  std::vector<std::shared_ptr<TableColumn>> columns_;
  double row_height_ = 17;
};

}  // namespace platform::appkit
