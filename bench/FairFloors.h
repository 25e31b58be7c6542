#pragma once
// The floors the library index is measured against, each at its best:
//
// - `walk`: the fastest a scan can list and examine a tree: every folder opened relative to its
//   parent's descriptor and read with getdents64, every entry examined with one statx relative to
//   the folder's descriptor (the fields a scan needs: type, mode, inode, creation time), no path
//   text built per entry.
// - `SqliteFloor`: SQLite alone writing the rows an index save wrote: the same schema (the store
//   file's own statements), the same pragmas as the store's connections, the rows bound from
//   memory, many rows a statement, in one transaction, on a connection opened on the closed file
//   as the store's saving connection is (so both make the write-ahead log anew and sync the
//   same: its header, its folder, the commit).

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bench_floor {

// The number of entries examined below `path` (0 when it cannot be opened).
int64_t walk(const std::string& path);

// The rows of a store file, table by table, as SQLite holds them.
class SqliteFloor {
 public:
  // Rows per INSERT statement (never more parameters than SQLite allows): each insert takes the
  // next of these in turn, and the benchmarks compare with the lowest time of a run (bench_refresh)
  // or of the inserts around each save (bench_store), so the floor is SQLite at the best of these
  // counts (more rows a statement were slower on the library's rows).
  static constexpr int kRowsPerStatement[] = {16, 32, 64, 128};

  // Reads the schema and every row of `store_file`; rows whose primary key is at most the one
  // `before` gives for their table count as already there (copied untimed before each insert),
  // the others are what `insert_seconds` writes.
  static SqliteFloor capture(const std::string& store_file,
                             const std::map<std::string, int64_t>& before = {});
  // The largest primary key of each table of a store file (for `capture`'s `before`).
  static std::map<std::string, int64_t> last_rows(const std::string& store_file);

  // Makes `file` anew with the schema and the rows that were there and closes it, then times one
  // transaction of a new connection that inserts the new rows; the file is removed again. Throws
  // std::runtime_error on a failure. Not for several threads at once. `cpu_seconds`, when given,
  // gets the processor time the transaction took (all of the process's threads).
  double insert_seconds(const std::string& file, double* cpu_seconds = nullptr) const;

  size_t new_rows() const;

 private:
  using Cell = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>>;
  struct Table {
    std::string name;
    int columns = 0;
    std::vector<std::vector<Cell>> existing;
    std::vector<std::vector<Cell>> added;
  };
  std::vector<std::string> schema_;  // CREATE statements in the store's own order
  std::vector<Table> tables_;
  mutable unsigned runs_ = 0;
};

}  // namespace bench_floor
