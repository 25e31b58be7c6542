#pragma once
// A thin RAII layer over libsqlite3 for the store: one connection, prepared statements with
// bound parameters only, and the few functions and collations the store's queries call. Nothing
// outside platform/store includes this file.

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/Value.h"

namespace platform::store::sql {

// Raised by the wrappers below; the store turns it into a StoreError at its API boundary.
struct SqliteFailure {
  int code = SQLITE_ERROR;
  std::string message;
};

class Connection;

// A prepared statement. Values reach SQLite only through `bind`. A new statement's parameters, and
// those of a statement after `reset`, are all NULL.
class Statement {
 public:
  Statement(Connection& connection, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(int index, const platform::foundation::Value& value);  // 1-based
  // As `bind`, without SQLite taking a copy of text and blobs: the value must stay alive and
  // unchanged until the statement is reset (which also clears its bindings).
  void bind_borrowed(int index, const platform::foundation::Value& value);
  void bind_int(int index, int64_t value);
  void bind_null(int index);
  // Steps once; true while a row is available.
  bool step();
  void reset();
  int column_count() const;
  bool column_is_null(int index) const;
  int64_t column_int(int index) const;
  double column_double(int index) const;
  std::string column_text(int index) const;
  std::string column_blob(int index) const;
  int column_type(int index) const;

 private:
  void bind_value(int index, const platform::foundation::Value& value,
                  sqlite3_destructor_type lifetime);

  Connection& connection_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
 public:
  // Opens (and creates when asked) the file; throws SqliteFailure.
  Connection(const std::string& path, bool create);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void exec(std::string_view sql);
  int64_t changes() const;
  // The most parameters one statement may bind (see Statistics.h).
  size_t parameter_limit() const;
  sqlite3* handle() const { return db_; }
  // Statements are cached by their text (and reset when handed out); the caller holds `mutex()`
  // while it uses one. Every use of a connection holds its mutex, so SQLite's own locking of the
  // connection is left out.
  Statement& cached(const std::string& sql);
  std::recursive_mutex& mutex() { return mutex_; }
  const std::string& path() const { return path_; }
  [[noreturn]] void fail(int code) const;

 private:
  sqlite3* db_ = nullptr;
  std::string path_;
  std::recursive_mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
};

// The busy timeout given to connections opened from now on.
void set_busy_timeout(int milliseconds);

// Quotes an identifier that comes from the model (checked there to be a plain name).
std::string quote(std::string_view identifier);

}  // namespace platform::store::sql
