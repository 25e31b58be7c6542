/*
 * Gives two lower bounds to compare a library index with: a recursive folder scan made of bare
 * system calls, and a replay of a store file's rows through SQLite alone. For the replay, the keys
 * that last_rows reads before a save go to capture after it, which copies the rows into memory and
 * splits them into those already there and those added. insert_seconds then rebuilds the earlier
 * state untimed and times only the added rows. A database that cannot be opened or a statement
 * that cannot be prepared throws, while the scan passes over what it cannot read.
 */
#include "bench/FairFloors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "bench/Timings.h"

namespace bench_floor {

namespace {

// Counts depth first, and leaves closing `folder` to the caller. Each level of nesting holds one
// open descriptor and one 32 KiB buffer on the stack. Two files beside a sub-folder of three files
// give 3 + 3 = 6, as the sub-folder itself counts.
int64_t walk_folder(int folder) {
  alignas(8) char buffer[32768];
  int64_t count = 0;
  for (;;) {
    const ssize_t n = ::getdents64(folder, buffer, sizeof buffer);
    // Zero is the end of the folder and a negative value an error; both keep the count reached so
    // far.
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      // Records vary in length, so this is the only way to the next one. It comes before every
      // `continue` below, or a skipped entry would be read forever.
      at += entry->d_reclen;
      const char* name = entry->d_name;
      // Descending into "." or ".." would never end. Other names with a leading dot, such as
      // ".git", are counted.
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      struct statx sx;
      if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_INO | STATX_BTIME,
                  &sx) != 0)
        continue;
      ++count;
      if (S_ISDIR(sx.stx_mode)) {
        // A folder that cannot be opened is already counted itself; only its contents are missing.
        // O_NOFOLLOW also refuses a link put in the folder's place since the statx.
        const int sub = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (sub < 0) continue;
        count += walk_folder(sub);
        ::close(sub);
      }
    }
  }
  return count;
}

struct Db {
  sqlite3* handle = nullptr;
  explicit Db(const std::string& path, int flags) {
    if (sqlite3_open_v2(path.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which holds the message, so the text is
      // copied before closing. The close must happen here because the destructor does not run when
      // a constructor throws.
      const std::string why = handle ? sqlite3_errmsg(handle) : "out of memory";
      sqlite3_close_v2(handle);
      throw std::runtime_error(path + ": " + why);
    }
  }
  ~Db() { sqlite3_close_v2(handle); }
  void exec(const std::string& sql) const {
    char* error = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      const std::string why = error ? error : sqlite3_errmsg(handle);
      sqlite3_free(error);
      throw std::runtime_error(sql + ": " + why);
    }
  }
};

// Declared after its Db wherever it is used, so it is finalized before the connection closes.
struct Stmt {
  sqlite3_stmt* handle = nullptr;
  Stmt(const Db& db, const std::string& sql) {
    if (sqlite3_prepare_v2(db.handle, sql.c_str(), static_cast<int>(sql.size()), &handle,
                           nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db.handle));
  }
  ~Stmt() { sqlite3_finalize(handle); }
};

// Table names cannot be bound as parameters, so they are quoted into the SQL text with inner
// quotes doubled: a"b becomes "a""b".
std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

int64_t walk(const std::string& path) {
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  const int64_t count = walk_folder(folder);
  ::close(folder);
  return count;
}

std::map<std::string, int64_t> SqliteFloor::last_rows(const std::string& store_file) {
  Db db(store_file, SQLITE_OPEN_READONLY);
  std::map<std::string, int64_t> out;
  std::vector<std::string> tables;
  {
    Stmt st(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (sqlite3_step(st.handle) == SQLITE_ROW)
      tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 0)));
  }
  for (const auto& t : tables) {
    Stmt has(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = 'Z_PK'");
    sqlite3_bind_text(has.handle, 1, t.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(has.handle) != SQLITE_ROW) continue;
    Stmt st(db, "SELECT ifnull(max(Z_PK), 0) FROM " + quoted(t));
    if (sqlite3_step(st.handle) == SQLITE_ROW) out[t] = sqlite3_column_int64(st.handle, 0);
  }
  return out;
}

SqliteFloor SqliteFloor::capture(const std::string& store_file,
                                 const std::map<std::string, int64_t>& before) {
  Db db(store_file, SQLITE_OPEN_READONLY);
  SqliteFloor floor;
  {
    // Indexes that SQLite makes by itself have no SQL text and come back with their table. Rowid
    // order puts a table before the indexes that refer to it.
    Stmt st(db,
            "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE "
            "'sqlite_%' ORDER BY rowid");
    while (sqlite3_step(st.handle) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 0));
      floor.schema_.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 2)));
      if (type == "table") {
        Table t;
        t.name = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 1));
        floor.tables_.push_back(std::move(t));
      }
    }
  }
  for (auto& t : floor.tables_) {
    Stmt st(db, "SELECT * FROM " + quoted(t.name) + " ORDER BY rowid");
    t.columns = sqlite3_column_count(st.handle);
    // The key is compared through row[0] below, so it has to be the first column.
    const bool keyed = t.columns > 0 && std::strcmp(sqlite3_column_name(st.handle, 0), "Z_PK") == 0;
    const auto limit = before.find(t.name);
    while (sqlite3_step(st.handle) == SQLITE_ROW) {
      std::vector<Cell> row;
      row.reserve(static_cast<size_t>(t.columns));
      for (int c = 0; c < t.columns; ++c) {
        switch (sqlite3_column_type(st.handle, c)) {
          case SQLITE_INTEGER:
            row.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st.handle, c)));
            break;
          case SQLITE_FLOAT:
            row.emplace_back(sqlite3_column_double(st.handle, c));
            break;
          case SQLITE_TEXT:
            row.emplace_back(std::string(
                reinterpret_cast<const char*>(sqlite3_column_text(st.handle, c)),
                static_cast<size_t>(sqlite3_column_bytes(st.handle, c))));
            break;
          case SQLITE_BLOB: {
            const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st.handle, c));
            row.emplace_back(
                std::vector<uint8_t>(p, p + sqlite3_column_bytes(st.handle, c)));
            break;
          }
          default:
            row.emplace_back(std::monostate{});
        }
      }
      // With a limit of 40, key 40 is existing and key 41 is added. A table that `before` does not
      // name counts as existing as a whole.
      const bool added = keyed && limit != before.end() && std::get<int64_t>(row[0]) > limit->second;
      (added ? t.added : t.existing).push_back(std::move(row));
    }
  }
  return floor;
}

size_t SqliteFloor::new_rows() const {
  size_t n = 0;
  for (const auto& t : tables_)
    n += t.added.size();
  return n;
}

double SqliteFloor::insert_seconds(const std::string& file, double* cpu_seconds) const {
  // The counter moves on even though the method is const, so successive calls use 16, 32, 64, 128
  // and then 16 again.
  const int rows_per_statement =
      kRowsPerStatement[static_cast<size_t>(runs_++) % std::size(kRowsPerStatement)];
  // A log or journal left by an interrupted run must not be taken for part of the new file.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    ::unlink((file + suffix).c_str());
  // Opens `file` as the store opens its connections, with their pragmas.
  auto open = [&file](bool create) {
    auto db = std::make_unique<Db>(
        file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0));
    db->exec("PRAGMA foreign_keys=ON");
    db->exec("PRAGMA cache_size=-16384");
    db->exec("PRAGMA synchronous=FULL");
    return db;
  };

  // Inserts `rows` of `t` in statements of up to `rows_per_statement` rows, then one by one.
  auto insert = [&](const Db& db, const Table& t, const std::vector<std::vector<Cell>>& rows) {
    if (rows.empty()) return;
    const int max_parameters = sqlite3_limit(db.handle, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // With a limit of 32766 parameters, 20 columns allow the full 128 rows, but 300 columns allow
    // only 32766 / 300 = 109. The outer max keeps at least one row a statement.
    const int per_statement =
        std::max(1, std::min(rows_per_statement, max_parameters / std::max(1, t.columns)));
    std::string marks = "(?";
    for (int c = 1; c < t.columns; ++c)
      marks += ",?";
    marks += ")";
    const std::string head = "INSERT INTO " + quoted(t.name) + " VALUES ";
    std::string many = head + marks;
    for (int n = 1; n < per_statement; ++n)
      many += "," + marks;
    std::unique_ptr<Stmt> batch, single;
    for (size_t from = 0; from < rows.size();) {
      // 150 rows at 64 a statement make two batches and 22 single inserts. Each of the two
      // statements is prepared at its first use and then reused.
      const bool whole = rows.size() - from >= static_cast<size_t>(per_statement);
      auto& st = whole ? batch : single;
      if (!st) st = std::make_unique<Stmt>(db, whole ? many : head + marks);
      const size_t count = whole ? static_cast<size_t>(per_statement) : 1;
      int k = 1;
      for (size_t r = from; r < from + count; ++r)
        for (const Cell& cell : rows[r]) {
          // Parameters count from 1 and run on through all rows of the batch.
          const int i = k++;
          // Text and blobs are bound without a copy, which holds because the rows stay unchanged
          // in tables_ until the statement has run.
          if (const auto* v = std::get_if<int64_t>(&cell))
            sqlite3_bind_int64(st->handle, i, *v);
          else if (const auto* d = std::get_if<double>(&cell))
            sqlite3_bind_double(st->handle, i, *d);
          else if (const auto* s = std::get_if<std::string>(&cell))
            sqlite3_bind_text64(st->handle, i, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
          else if (const auto* b = std::get_if<std::vector<uint8_t>>(&cell))
            sqlite3_bind_blob64(st->handle, i, b->data(), b->size(), SQLITE_STATIC);
          else
            sqlite3_bind_null(st->handle, i);
        }
      if (sqlite3_step(st->handle) != SQLITE_DONE)
        throw std::runtime_error("insert into " + t.name + ": " + sqlite3_errmsg(db.handle));
      // A statement must be reset before it can be bound again. Old bindings need no clearing,
      // since every parameter is set anew each time.
      sqlite3_reset(st->handle);
      from += count;
    }
  };

  // The file as the store leaves a new one: made in write-ahead-log mode with its schema and the
  // rows that were there, then closed (which folds the log into the file and removes it).
  {
    auto db = open(true);
    // The mode is stored in the file, so the second connection gets it without asking. It cannot
    // be changed to or from WAL inside a transaction, hence its place before BEGIN.
    db->exec("PRAGMA journal_mode=WAL");
    db->exec("BEGIN IMMEDIATE");
    // The indexes exist before any row does, so the timed inserts also pay for keeping them up to
    // date.
    for (const auto& statement : schema_)
      db->exec(statement);
    for (const auto& t : tables_)
      insert(*db, t, t.existing);
    db->exec("COMMIT");
  }
  double seconds = 0;
  {
    // A connection of its own that has read the file, as the store's saving connection has
    // before it saves: the timed transaction then makes the same log anew, with the same syncs
    // (the log's header and its folder, then the commit).
    auto db = open(false);
    // SQLite reads the file and its schema only when first needed; without this query that work
    // would fall into the timed part.
    db->exec("SELECT count(*) FROM sqlite_master");
    const double cpu_start = bench_timing::process_cpu_seconds();
    seconds = bench_timing::seconds_of([&] {
      db->exec("BEGIN IMMEDIATE");
      for (const auto& t : tables_)
        insert(*db, t, t.added);
      db->exec("COMMIT");
    });
    if (cpu_seconds) *cpu_seconds = bench_timing::process_cpu_seconds() - cpu_start;
    // The floor must have written every row, or it is no floor.
    for (const auto& t : tables_) {
      // Runs after both clocks are read, so the check costs the result nothing.
      Stmt count(*db, "SELECT count(*) FROM " + quoted(t.name));
      if (sqlite3_step(count.handle) != SQLITE_ROW ||
          static_cast<size_t>(sqlite3_column_int64(count.handle, 0)) !=
              t.existing.size() + t.added.size())
        throw std::runtime_error("the floor insert left rows out of " + t.name);
    }
  }
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    ::unlink((file + suffix).c_str());
  return seconds;
}

}  // namespace bench_floor
