/*
 * Runs the store's SQL on SQLite and turns its error codes into thrown SqliteFailure. Opening a
 * Connection also registers the text function and collation built on TextMatch, so queries compare
 * text as in-memory conditions do. A Statement is taken from the connection's cache or built
 * directly, then bound, stepped until it returns false, and read between steps. The run counter,
 * the testing limit and the busy timeout are process-wide atomics, as connections on different
 * threads share them.
 */
#include "platform/store/Sqlite.h"

#include <atomic>

#include "platform/store/Coordinator.h"
#include "platform/store/Statistics.h"
#include "platform/store/TextMatch.h"

namespace platform::store {

namespace {
std::atomic<uint64_t> g_statements_run{0};
std::atomic<int> g_parameter_limit_for_testing{0};
}  // namespace

uint64_t statements_run() {
  return g_statements_run.load();
}

void set_parameter_limit_for_testing(int limit) {
  g_parameter_limit_for_testing.store(limit);
}

}  // namespace platform::store

namespace platform::store::sql {

namespace pf = platform::foundation;

namespace {

// The text call has to come first: it may convert the value to UTF-8, and the byte count then
// refers to that form. The view points into SQLite's memory and must not be kept after the SQL
// function returns.
std::string_view arg_text(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

// zq_text(op, options, lhs, rhs): the text comparisons of TextMatch; NULL on either side is
// false, as a missing value matches no text condition.
void zq_text(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[2]) == SQLITE_NULL || sqlite3_value_type(argv[3]) == SQLITE_NULL) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  // The integer is cast unchecked; a code outside Op makes text::apply return false, so the SQL
  // result is 0.
  const auto op = static_cast<text::Op>(sqlite3_value_int(argv[0]));
  const int options = sqlite3_value_int(argv[1]);
  sqlite3_result_int(ctx, text::apply(op, arg_text(argv[2]), arg_text(argv[3]), options) ? 1 : 0);
}

// Read once per connection, at opening; a later change leaves open connections as they are.
std::atomic<int> g_busy_timeout_ms{PersistentStoreCoordinator::kBusyTimeoutMilliseconds};

// SQLite hands over byte lengths and text that need not end in a zero, hence the sized views. Ties
// are broken by the raw bytes, so "a" and "A" sort next to each other but are not equal under this
// collation.
int zq_nocase(void*, int na, const void* a, int nb, const void* b) {
  return text::compare_nocase(
      std::string_view(static_cast<const char*>(a), static_cast<size_t>(na)),
      std::string_view(static_cast<const char*>(b), static_cast<size_t>(nb)));
}

}  // namespace

void set_busy_timeout(int milliseconds) {
  g_busy_timeout_ms = milliseconds;
}

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
std::string quote(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Connection::Connection(const std::string& path, bool create) : path_(path) {
  // One thread at a time uses a connection (its users hold `mutex()`).
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. The message belongs to that handle,
    // so it is copied before the close, and the close happens here because a constructor that
    // throws gets no destructor call.
    SqliteFailure f{rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc)};
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    throw f;
  }
  // Failures then carry the detailed code, such as 2067 for a unique constraint instead of the
  // general 19; the low byte still holds the general one.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, g_busy_timeout_ms.load());
  // Deterministic lets SQLite reuse a result for equal arguments, which holds as long as
  // text::apply depends on its arguments alone.
  sqlite3_create_function_v2(db_, "zq_text", 4, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             zq_text, nullptr, nullptr, nullptr);
  sqlite3_create_collation_v2(db_, "ZQ_NOCASE", SQLITE_UTF8, nullptr, zq_nocase, nullptr);
}

Connection::~Connection() {
  // Members are destroyed only after this body, so the statements are finalized here, before the
  // close; otherwise the connection would linger inside SQLite until the last one went.
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
}

// The message is that of the connection's latest call, so call this before anything else touches
// the connection.
void Connection::fail(int code) const {
  throw SqliteFailure{code, sqlite3_errmsg(db_)};
}

void Connection::exec(std::string_view sql) {
  // Counted before running, so a failed execution counts too, and a text of several statements
  // counts once.
  ++g_statements_run;
  const std::string text(sql);
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    SqliteFailure f{rc, err ? err : sqlite3_errmsg(db_)};
    sqlite3_free(err);
    throw f;
  }
}

int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

size_t Connection::parameter_limit() const {
  // A new limit of -1 only reads the current one. With 32766 here, a testing limit of 10 gives 10,
  // while 0 or 40000 gives 32766.
  const int own = sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
  const int testing = g_parameter_limit_for_testing.load();
  return static_cast<size_t>(testing > 0 && testing < own ? testing : own);
}

// Equal text yields the same Statement, so asking again while stepping through its rows ends that
// run. The reference stays valid until the connection is destroyed, as entries are never evicted.
// If preparing throws, nothing is cached.
Statement& Connection::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, std::make_unique<Statement>(*this, sql)).first;
  it->second->reset();
  return *it->second;
}

Statement::Statement(Connection& connection, std::string_view sql) : connection_(connection) {
  const int rc = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                    &stmt_, nullptr);
  if (rc != SQLITE_OK) connection.fail(rc);
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

// SQLite copies text and blobs during the call, so the value may go away afterwards.
void Statement::bind(int index, const pf::Value& value) {
  bind_value(index, value, SQLITE_TRANSIENT);
}

void Statement::bind_borrowed(int index, const pf::Value& value) {
  bind_value(index, value, SQLITE_STATIC);
}

// Several kinds share a storage form: Boolean becomes 1 or 0, Date a double of seconds since 1970,
// Symbol the text of its name. The reader must know the intended kind. Empty strings are bound as
// empty text, not NULL.
void Statement::bind_value(int index, const pf::Value& value, sqlite3_destructor_type lifetime) {
  int rc = SQLITE_OK;
  switch (value.kind()) {
    case pf::Value::Kind::Nil:
      rc = sqlite3_bind_null(stmt_, index);
      break;
    case pf::Value::Kind::Boolean:
      rc = sqlite3_bind_int64(stmt_, index, value.as_bool() ? 1 : 0);
      break;
    case pf::Value::Kind::Integer:
      rc = sqlite3_bind_int64(stmt_, index, value.as_integer());
      break;
    case pf::Value::Kind::Float:
      rc = sqlite3_bind_double(stmt_, index, value.as_float());
      break;
    case pf::Value::Kind::Date:
      rc = sqlite3_bind_double(stmt_, index, value.as_date().seconds_since_1970());
      break;
    case pf::Value::Kind::String: {
      const std::string& s = value.as_string();
      rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), lifetime, SQLITE_UTF8);
      break;
    }
    case pf::Value::Kind::Symbol: {
      const std::string& s = value.as_symbol().name;
      rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), lifetime, SQLITE_UTF8);
      break;
    }
    case pf::Value::Kind::Data: {
      const std::string& b = value.as_data().bytes();
      rc = sqlite3_bind_blob64(stmt_, index, b.data(), b.size(), lifetime);
      break;
    }
    default:
      throw SqliteFailure{SQLITE_MISMATCH, std::string("cannot store a value of kind ") +
                                               pf::Value::kind_name(value.kind())};
  }
  if (rc != SQLITE_OK) connection_.fail(rc);
}

void Statement::bind_int(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) connection_.fail(SQLITE_RANGE);
}

void Statement::bind_null(int index) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) connection_.fail(SQLITE_RANGE);
}

bool Statement::step() {
  // A statement is busy from its first step until it finishes or is reset, so a query with three
  // rows takes four steps but counts once.
  if (!sqlite3_stmt_busy(stmt_)) ++g_statements_run;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is copied before the reset, which ends the failed run but keeps the bindings.
  const SqliteFailure f{rc, sqlite3_errmsg(connection_.handle())};
  sqlite3_reset(stmt_);
  throw f;
}

void Statement::reset() {
  // Resetting alone keeps the old bindings; clearing them drops borrowed pointers and keeps one
  // run's values out of the next.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const {
  return sqlite3_column_count(stmt_);
}
// Column indexes start at 0, unlike those of bind, and are meaningful only while step has returned
// true.
bool Statement::column_is_null(int i) const {
  return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}
// Ask before reading the column in another type: after a conversion SQLite leaves this answer
// undefined.
int Statement::column_type(int i) const {
  return sqlite3_column_type(stmt_, i);
}
int64_t Statement::column_int(int i) const {
  return sqlite3_column_int64(stmt_, i);
}
double Statement::column_double(int i) const {
  return sqlite3_column_double(stmt_, i);
}
// NULL and empty text both give an empty string; column_is_null tells them apart.
std::string Statement::column_text(int i) const {
  const unsigned char* p = sqlite3_column_text(stmt_, i);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
           : std::string();
}
std::string Statement::column_blob(int i) const {
  const void* p = sqlite3_column_blob(stmt_, i);
  return p ? std::string(static_cast<const char*>(p),
                         static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
           : std::string();
}

}  // namespace platform::store::sql
