/*
 * Ties one SQLite file to a managed-object model and hands out the IDs that name its rows. Opening
 * runs on a temporary connection: it creates the tables from the model, or compares them with the
 * model and adds what is missing, in a single transaction, and the path and UUID are published
 * under `mutex_` after the commit. Contexts then ask for connections of their own. IDs are
 * interned per entity and row id, so two IDs of one row share a node. A provisional ID starts
 * outside that table and enters it when a save gives its node a row id.
 */
#include "platform/store/Coordinator.h"

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <set>

#include "platform/store/Sqlite.h"

namespace platform::store {

namespace pf = platform::foundation;

namespace schema {

std::string table(const EntityDescription& entity) {
  return sql::quote(entity.name());
}

// These names serve both as the DDL and as what an existing column's type is compared with on
// opening, so changing one makes stores already on disk incompatible. Integer and Boolean share
// INTEGER, and Double and Date share REAL, so a model that switches within such a pair still opens
// the store.
const char* column_type(AttributeType type) {
  switch (type) {
    case AttributeType::String:
      return "TEXT";
    case AttributeType::Integer:
    case AttributeType::Boolean:
      return "INTEGER";
    case AttributeType::Double:
    case AttributeType::Date:
      return "REAL";
    case AttributeType::Binary:
      return "BLOB";
  }
  return "BLOB";
}

// Column 0 is the row id, then come the attributes in model order, then the relationships that
// have a column; `decode_row` relies on these positions. The columns are named one by one because
// a migration appends columns at the end of a table, so the table's own order can differ from the
// model's.
std::string select_list(const EntityDescription& entity, const std::string& alias) {
  std::string out = alias + ".Z_PK";
  for (const auto& a : entity.attributes())
    out += ", " + alias + "." + sql::quote(a.name);
  for (const auto& r : entity.relationships())
    if (r.has_column()) out += ", " + alias + "." + sql::quote(r.column_name());
  return out;
}

}  // namespace schema

namespace {

// Shared by all coordinators of the process, so two provisional IDs never get the same tag. It is
// incremented before use: the first tag is 1, and 0 is not handed out.
std::atomic<uint64_t> g_provisional{0};

// The foreign key is checked at commit, so one save can insert rows that refer to each other in
// any order. Deleting the destination row empties the column instead of failing. Both hold only on
// connections that turn `foreign_keys` on.
std::string relationship_column_ddl(const RelationshipDescription& r) {
  return sql::quote(r.column_name()) + " INTEGER REFERENCES " + schema::table(*r.destination) +
         "(Z_PK) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED";
}

// `only_set`: no entries for rows where the column is NULL. Relationships are looked up by
// `column = ?` (fetches of a to-many, the foreign keys' own checks), which such an index serves,
// and most rows leave some to-one empty (a note that is no alias), so a bulk insert does not
// pay for entries nothing reads.
std::string index_ddl(const EntityDescription& e, const std::string& column, bool only_set) {
  return "CREATE INDEX IF NOT EXISTS " + sql::quote(e.name() + "__" + column) + " ON " +
         schema::table(e) + "(" + sql::quote(column) + ")" +
         (only_set ? " WHERE " + sql::quote(column) + " IS NOT NULL" : "");
}

// AUTOINCREMENT keeps SQLite from giving a deleted row's id to a later row, so an old ID or URI
// cannot come to name a different object.
std::string create_table_ddl(const EntityDescription& e) {
  std::string ddl = "CREATE TABLE " + schema::table(e) + " (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT";
  for (const auto& a : e.attributes())
    ddl += ", " + sql::quote(a.name) + " " + schema::column_type(a.type);
  for (const auto& r : e.relationships())
    if (r.has_column()) ddl += ", " + relationship_column_ddl(r);
  return ddl + ")";
}

// Runs on every successful opening, not just on creation, so an attribute newly marked as indexed
// gets its index in an existing store. An index is recognised by name alone (`Note__title` for
// column `title` of `Note`), so one that exists under that name stays as it is.
void create_indexes(sql::Connection& c, const EntityDescription& e) {
  for (const auto& a : e.attributes())
    if (a.indexed) c.exec(index_ddl(e, a.name, false));
  for (const auto& r : e.relationships())
    if (r.has_column()) c.exec(index_ddl(e, r.column_name(), true));
}

// The cast to unsigned char matters: `std::toupper` is undefined for negative values, which a
// plain char can hold for bytes outside ASCII.
std::string upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The table count is read from `model_` because the parameter has been moved from by then, so
// `model_` must stay declared before `interned_`. Entities find their table by `index()`, one
// table per entity of the model.
PersistentStoreCoordinator::PersistentStoreCoordinator(
    std::shared_ptr<const ManagedObjectModel> model)
    : model_(std::move(model)), interned_(model_ ? model_->entities().size() : 0) {}

PersistentStoreCoordinator::~PersistentStoreCoordinator() = default;

std::shared_ptr<PersistentStoreCoordinator> PersistentStoreCoordinator::create(
    std::shared_ptr<const ManagedObjectModel> model) {
  if (!model) throw std::invalid_argument("a store coordinator needs a model");
  return std::shared_ptr<PersistentStoreCoordinator>(new PersistentStoreCoordinator(model));
}

bool PersistentStoreCoordinator::has_store() const {
  std::lock_guard lock(mutex_);
  return uuid_ != nullptr;
}

std::string PersistentStoreCoordinator::store_path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

// Empty until a store is added. The ID lookups below take an empty UUID as "no store" and answer a
// null ID.
std::string PersistentStoreCoordinator::store_uuid() const {
  std::lock_guard lock(mutex_);
  return uuid_ ? *uuid_ : std::string();
}

std::string PersistentStoreCoordinator::description() const {
  return "<PersistentStoreCoordinator " + store_path() + ">";
}

bool PersistentStoreCoordinator::add_sqlite_store(const std::string& path,
                                                  const StoreOptions& options, StoreError* error) {
  // `has_store` takes and releases the mutex itself, so it is not held during the file work that
  // follows.
  if (has_store()) {
    report(error,
           StoreError::make(StoreErrorCode::StoreOpenFailed, "The coordinator already has a store.",
                            "only one store per coordinator", path));
    return false;
  }
  std::unique_ptr<sql::Connection> c;
  try {
    c = std::make_unique<sql::Connection>(path, true);
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::StoreOpenFailed,
                                   "The store file could not be opened.", f.message, path));
    return false;
  }
  bool in_transaction = false;
  try {
    // Reading the schema first tells a file that is no database before anything is written.
    c->exec("SELECT count(*) FROM sqlite_master");
    {
      sql::Statement mode(*c, "PRAGMA journal_mode=WAL");
      if (!mode.step() || upper(mode.column_text(0)) != "WAL")
        throw sql::SqliteFailure{SQLITE_ERROR, "the store cannot use a write-ahead log"};
    }
    c->exec("PRAGMA foreign_keys=ON");
    c->exec("PRAGMA synchronous=FULL");
    // Takes the write lock at once, so no other process can create or alter tables between the
    // checks below and the changes based on them.
    c->exec("BEGIN IMMEDIATE");
    in_transaction = true;

    std::set<std::string> tables;
    {
      sql::Statement st(*c, "SELECT name FROM sqlite_master WHERE type = 'table'");
      while (st.step())
        tables.insert(st.column_text(0));
    }
    std::string uuid;
    if (!tables.count("Z_METADATA")) {
      // Without the metadata table, the file must be new or empty. Tables named `sqlite_...` are
      // SQLite's own and do not count against it.
      for (const auto& t : tables)
        if (t.rfind("sqlite_", 0) != 0) {
          c->exec("ROLLBACK");
          report(error, StoreError::make(StoreErrorCode::StoreIncompatible,
                                         "The file is not a store of this application.",
                                         "it holds other tables, such as " + t, path));
          return false;
        }
      uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
      c->exec("CREATE TABLE Z_METADATA (Z_KEY TEXT PRIMARY KEY, Z_VALUE)");
      sql::Statement put(*c, "INSERT INTO Z_METADATA (Z_KEY, Z_VALUE) VALUES ('store_uuid', ?)");
      put.bind(1, pf::Value(uuid));
      put.step();
      for (const auto& e : model_->entities()) {
        c->exec(create_table_ddl(*e));
        create_indexes(*c, *e);
      }
    } else {
      sql::Statement get(*c, "SELECT Z_VALUE FROM Z_METADATA WHERE Z_KEY = 'store_uuid'");
      if (get.step()) uuid = get.column_text(0);
      // IDs and URIs are matched to a store by its UUID, so a store without one cannot be used.
      if (uuid.empty()) throw sql::SqliteFailure{SQLITE_CORRUPT, "the store has no UUID"};

      // What the model adds to the store, and whether anything differs in a way that an
      // additive migration cannot bridge.
      std::vector<std::string> steps;
      std::vector<std::pair<std::string, pf::Value>> fills;  // UPDATE sql, default value
      std::vector<const EntityDescription*> new_tables;
      std::string incompatible;
      // Only gathers differences; nothing is altered until the whole model has been compared.
      // Tables and columns the model does not know are not looked at and stay in the file.
      for (const auto& e : model_->entities()) {
        if (!tables.count(e->name())) {
          new_tables.push_back(e.get());
          continue;
        }
        // Column name to declared type: `table_info` gives the name in column 1 and the type in
        // column 2.
        std::unordered_map<std::string, std::string> have;
        sql::Statement info(*c, "PRAGMA table_info(" + schema::table(*e) + ")");
        while (info.step())
          have[info.column_text(1)] = upper(info.column_text(2));
        for (const auto& a : e->attributes()) {
          auto it = have.find(a.name);
          if (it == have.end()) {
            steps.push_back("ALTER TABLE " + schema::table(*e) + " ADD COLUMN " +
                            sql::quote(a.name) + " " + schema::column_type(a.type));
            // Rows already in the table would hold NULL in the new column. With a default of 5,
            // say, they are all set to 5. New tables have no rows and need no fill.
            if (!a.default_value.is_nil())
              fills.emplace_back(
                  "UPDATE " + schema::table(*e) + " SET " + sql::quote(a.name) + " = ?",
                  a.default_value);
          } else if (it->second != schema::column_type(a.type)) {
            // Overwritten by each further mismatch, so the error names the last one found.
            incompatible = e->name() + "." + a.name + " is " + it->second + " in the store but " +
                           schema::column_type(a.type) + " in the model";
          }
        }
        for (const auto& r : e->relationships()) {
          if (!r.has_column()) continue;
          auto it = have.find(r.column_name());
          if (it == have.end())
            steps.push_back("ALTER TABLE " + schema::table(*e) + " ADD COLUMN " +
                            relationship_column_ddl(r));
          else if (it->second != "INTEGER")
            incompatible = e->name() + "." + r.name + " is no relationship column in the store";
        }
      }
      const bool needs_migration = !steps.empty() || !new_tables.empty();
      // A type mismatch refuses the store whatever the options say; additions need both options.
      // Missing indexes do not count as a migration and are created without permission.
      if (!incompatible.empty() ||
          (needs_migration && !(options.migrate_automatically && options.infer_mapping_model))) {
        c->exec("ROLLBACK");
        StoreError e = StoreError::make(
            StoreErrorCode::StoreIncompatible,
            "The model used to open the store is incompatible with the one used to create the "
            "store.",
            incompatible.empty() ? "the store needs a migration, which was not allowed"
                                 : incompatible,
            path);
        e.metadata.set("store_uuid", pf::Value(uuid));
        e.metadata.set("store_type", pf::Value("SQLite"));
        report(error, std::move(e));
        return false;
      }
      for (const auto* e : new_tables)
        c->exec(create_table_ddl(*e));
      for (const auto& s : steps)
        c->exec(s);
      // The updates name columns that the ALTER statements above have just added, so they must run
      // after them.
      for (const auto& [sql_text, value] : fills) {
        sql::Statement fill(*c, sql_text);
        fill.bind(1, value);
        fill.step();
      }
      for (const auto& e : model_->entities())
        create_indexes(*c, *e);
    }
    c->exec("COMMIT");
    in_transaction = false;
    // Published after the commit, so a coordinator whose opening failed still has no store and
    // `add_sqlite_store` can be called again. The connection used here closes on return.
    std::lock_guard lock(mutex_);
    path_ = path;
    uuid_ = std::make_shared<const std::string>(uuid);
    return true;
  } catch (const sql::SqliteFailure& f) {
    if (in_transaction) {
      try {
        c->exec("ROLLBACK");
      } catch (const sql::SqliteFailure&) {
      }
    }
    report(error, StoreError::make(StoreErrorCode::StoreOpenFailed,
                                   "The store file could not be opened.", f.message, path));
    return false;
  }
}

void PersistentStoreCoordinator::set_busy_timeout_for_testing(int milliseconds) {
  sql::set_busy_timeout(milliseconds);
}

std::shared_ptr<sql::Connection> PersistentStoreCoordinator::open_connection(
    StoreError* error) const {
  const std::string path = store_path();
  if (path.empty()) {
    report(error, StoreError::make(StoreErrorCode::NoStore, "The coordinator has no store."));
    return nullptr;
  }
  try {
    auto c = std::make_shared<sql::Connection>(path, false);
    // Foreign keys, cache size and synchronous mode belong to a connection and are set on each new
    // one; write-ahead logging is recorded in the file and needs no repeating.
    c->exec("PRAGMA foreign_keys=ON");
    // A negative size is in KiB rather than pages: 16 MiB here.
    c->exec("PRAGMA cache_size=-16384");
    c->exec("PRAGMA synchronous=FULL");
    return c;
  } catch (const sql::SqliteFailure& f) {
    report(error, StoreError::make(StoreErrorCode::StoreOpenFailed,
                                   "The store file could not be opened.", f.message, path));
    return nullptr;
  }
}

// Does not check that the row exists. The entity must be of this coordinator's model, since its
// index picks the table. Nodes share the one UUID string instead of copying it.
ManagedObjectID PersistentStoreCoordinator::permanent_id(const EntityDescription& entity,
                                                         int64_t row_id) const {
  std::lock_guard lock(mutex_);
  return ManagedObjectID(interned_[entity.index()].find_or_add(row_id, [&] {
    auto node = std::make_shared<detail::IdNode>();
    node->model = model_;
    node->entity = &entity;
    node->row_id = row_id;
    node->store_uuid = uuid_;
    node->store = this;
    return node;
  }));
}

// Needs no lock: the counter is atomic, and the node is not interned until `make_permanent` gives
// it a row id.
ManagedObjectID PersistentStoreCoordinator::temporary_id(const EntityDescription& entity) const {
  auto node = std::make_shared<detail::IdNode>();
  node->model = model_;
  node->entity = &entity;
  node->provisional_tag = ++g_provisional;
  node->store = this;
  return ManagedObjectID(node);
}

// Changes the nodes in place, so every copy of an ID that shares the node becomes permanent at the
// same moment.
void PersistentStoreCoordinator::make_permanent(
    const std::vector<std::pair<const ManagedObjectID*, int64_t>>& ids) const {
  std::lock_guard lock(mutex_);
  // Counts the new rows per entity so that each table is given room once, before the loop fills
  // it.
  std::vector<size_t> added(interned_.size(), 0);
  for (const auto& [id, row_id] : ids)
    ++added[id->entity().index()];
  for (size_t e = 0; e < interned_.size(); ++e)
    if (added[e]) interned_[e].reserve(interned_[e].size() + added[e]);
  // The nodes lie scattered in memory, apart from their objects: each is asked for a few steps
  // before it is written.
  constexpr size_t kAhead = 8;
  // Covers the first nodes, which the main loop's look-ahead misses. With 20 IDs this asks for 0
  // to 7, and the loop asks for 8 to 19 while it writes 0 to 11.
  for (size_t i = 0; i < std::min(kAhead, ids.size()); ++i)
    __builtin_prefetch(ids[i].first->node(), 1);
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i + kAhead < ids.size()) __builtin_prefetch(ids[i + kAhead].first->node(), 1);
    const auto& node = ids[i].first->shared_node();
    const int64_t row_id = ids[i].second;
    node->store_uuid = uuid_;
    // Published after the UUID: a reader that sees the row id sees the UUID too.
    node->row_id.store(row_id, std::memory_order_release);
    interned_[node->entity->index()].assign(row_id, node);
  }
}

ManagedObjectID PersistentStoreCoordinator::canonical(const ManagedObjectID& id) const {
  if (id.is_null()) return {};
  // A provisional ID has no UUID or row to match by, so it counts only in the coordinator that
  // made it.
  if (id.is_temporary_id()) return id.node()->store == this ? id : ManagedObjectID();
  // Always the interned node, so that one row has one node even when an ID for a row id was
  // made (from a URI, say) before the save that created that row.
  const std::string uuid = id.store_uuid();
  if (uuid.empty() || uuid != store_uuid()) return {};
  // Looked up by name because the ID may come from another coordinator on the same store, whose
  // model has entity objects of its own.
  const EntityDescription* entity = model_->entity(id.entity_name());
  if (!entity) return {};
  return permanent_id(*entity, id.row_id());
}

ManagedObjectID PersistentStoreCoordinator::managed_object_id_for_uri(std::string_view uri) const {
  static constexpr std::string_view kScheme = "x-coredata://";
  const std::string uuid = store_uuid();
  if (uuid.empty() || uri.substr(0, kScheme.size()) != kScheme) return {};
  std::string_view rest = uri.substr(kScheme.size());
  const size_t slash1 = rest.find('/');
  if (slash1 == std::string_view::npos || rest.substr(0, slash1) != uuid) return {};
  rest = rest.substr(slash1 + 1);
  const size_t slash2 = rest.find('/');
  if (slash2 == std::string_view::npos) return {};
  const EntityDescription* entity = model_->entity(rest.substr(0, slash2));
  if (!entity) return {};
  std::string_view row = rest.substr(slash2 + 1);
  // At most 'p' and 19 digits, the length of the largest 64-bit integer. Refusing a leading zero
  // leaves each row one spelling: `p12` passes, `p012` and `p0` do not.
  if (row.size() < 2 || row.size() > 20 || row[0] != 'p' || row[1] == '0') return {};
  row.remove_prefix(1);
  for (char ch : row)
    if (ch < '0' || ch > '9') return {};
  int64_t row_id = 0;
  auto [ptr, ec] = std::from_chars(row.data(), row.data() + row.size(), row_id);
  // Nineteen digits can still be too large: `p9999999999999999999` passes the length check and is
  // refused here as out of range.
  if (ec != std::errc() || ptr != row.data() + row.size() || row_id <= 0) return {};
  return permanent_id(*entity, row_id);
}

}  // namespace platform::store
