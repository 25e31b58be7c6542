/*
 * Builds the pieces a store test is made of: a model parsed from JSON, a SQLite store opened in a
 * numbered folder, contexts on top of it, and seven folders to query. A test calls temp_dir, open
 * and root in that order, then fills or fetches through the context it got back. Failures in model
 * and fetch throw with the store's own text, while open answers null so that a test can examine
 * the refusal. The folder counter and the row table are the only state kept between calls.
 */
#include "tests/platform/store/StoreTestSupport.h"

#include <QDir>

#include <atomic>
#include <map>
#include <stdexcept>

#include "tests/support/Support.h"

namespace store_test {

std::string model_json(bool extra_item_attribute, bool with_tag) {
  // Both optional fragments begin with a comma because each is spliced in behind the last element
  // of an array. With its flag off a fragment is empty and the JSON stays valid.
  std::string item_extra =
      extra_item_attribute ? R"(, {"name": "note", "type": "string", "default": "none"})" : "";
  std::string tag =
      with_tag ? R"(, {"name": "Tag", "attributes": [{"name": "word", "type": "string"}]})" : "";
  // Relationships come in pairs that name each other as inverse, so renaming one means editing
  // both ends.
  return R"({"format": "radodora-store-model", "version": 1, "entities": [
    {"name": "Folder", "class": "Folder",
     "attributes": [
       {"name": "name", "type": "string", "optional": false},
       {"name": "position", "type": "integer64", "default": 0, "indexed": true},
       {"name": "open", "type": "boolean", "default": false},
       {"name": "score", "type": "double"},
       {"name": "stamp", "type": "date"},
       {"name": "blob", "type": "binary"}],
     "relationships": [
       {"name": "parent", "destination": "Folder", "inverse": "children"},
       {"name": "children", "destination": "Folder", "inverse": "parent", "to_many": true,
        "delete_rule": "cascade"},
       {"name": "items", "destination": "Item", "inverse": "folder", "to_many": true,
        "delete_rule": "cascade"}]},
    {"name": "Item",
     "attributes": [
       {"name": "title", "type": "string"},
       {"name": "rank", "type": "integer32", "default": 0},
       {"name": "done", "type": "boolean", "default": false})" +
         item_extra + R"(],
     "relationships": [
       {"name": "folder", "destination": "Folder", "inverse": "items"},
       {"name": "original", "destination": "Item", "inverse": "copies"},
       {"name": "copies", "destination": "Item", "inverse": "original", "to_many": true},
       {"name": "badge", "destination": "Badge", "inverse": "owner"}]},
    {"name": "Badge",
     "attributes": [{"name": "label", "type": "string"}],
     "relationships": [{"name": "owner", "destination": "Item", "inverse": "badge"}]})" +
         tag + "]}";
}

std::shared_ptr<const ps::ManagedObjectModel> model(bool extra_item_attribute, bool with_tag) {
  ps::StoreError error;
  auto m = ps::ManagedObjectModel::from_json(model_json(extra_item_attribute, with_tag), &error);
  // Stops at the parser's reason instead of letting a null model travel on to a coordinator.
  if (!m) throw std::runtime_error("test model: " + error.reason);
  return m;
}

std::string temp_dir() {
  // The atomic increment gives each call its own number, even across threads, so two stores of one
  // process never share a folder. The first folder is 1.
  static std::atomic<int> counter{0};
  const std::string dir =
      radodora::testing::fixture_home() + "/stores/" + std::to_string(++counter);
  QDir().mkpath(QString::fromStdString(dir));
  return dir;
}

std::shared_ptr<ps::PersistentStoreCoordinator> open(
    const std::string& path, std::shared_ptr<const ps::ManagedObjectModel> m, ps::StoreError* error,
    const ps::StoreOptions& options) {
  auto c = ps::PersistentStoreCoordinator::create(std::move(m));
  ps::StoreError local;
  // A caller that passes no error still gets null on failure; the details then go into `local` and
  // are dropped.
  if (!c->add_sqlite_store(path, options, error ? error : &local)) return nullptr;
  return c;
}

ps::ManagedObjectContextPtr root(const std::shared_ptr<ps::PersistentStoreCoordinator>& c,
                                 ps::ConcurrencyType type) {
  auto ctx = ps::ManagedObjectContext::create(type);
  ctx->set_persistent_store_coordinator(c);
  return ctx;
}

ps::ManagedObjectContextPtr child(const ps::ManagedObjectContextPtr& parent,
                                  ps::ConcurrencyType type) {
  auto ctx = ps::ManagedObjectContext::create(type);
  // A child is attached to its parent context and is given no coordinator here.
  ctx->set_parent_context(parent);
  return ctx;
}

const std::vector<FolderRow>& folder_rows() {
  // The aggregate tests hold figures worked out from these rows: the six positions add up to 14,
  // the five scores to 16.75. Changing a row means working them out again.
  static const std::vector<FolderRow> rows = {
      {"Alpha", pf::Value(3), pf::Value(1.5), true, nullptr, pf::Value(pf::Date(100))},
      {"beta", pf::Value(1), pf::Value(), false, nullptr, pf::Value(pf::Date(300))},
      {"Gamma ray", pf::Value(2), pf::Value(-2.0), true, "Alpha", pf::Value()},
      {"gamma", pf::Value(), pf::Value(10.0), false, "Alpha", pf::Value()},
      {"Épée", pf::Value(5), pf::Value(0.0), false, "beta", pf::Value(pf::Date(500))},
      {"epee", pf::Value(4), pf::Value(7.25), true, "Gamma ray", pf::Value()},
      {"100%_sure?", pf::Value(-1), pf::Value(), false, nullptr, pf::Value()},
  };
  return rows;
}

void fill_folders(const ps::ManagedObjectContextPtr& ctx) {
  std::map<std::string, ps::ManagedObjectPtr> by_name;
  for (const auto& r : folder_rows()) {
    auto f = ctx->insert_new_object("Folder");
    f->set_value("name", pf::Value(r.name));
    f->set_value("position", r.position);
    f->set_value("score", r.score);
    f->set_value("open", pf::Value(r.open));
    f->set_value("stamp", r.stamp);
    by_name[r.name] = f;
  }
  // Parents are linked in a second pass, once every folder exists, so the table's order does not
  // matter. Each parent must match a row's name exactly, as `by_name[...]` would otherwise create
  // a null entry.
  for (const auto& r : folder_rows())
    if (r.parent) by_name[r.name]->set_to_one("parent", by_name[r.parent]);
}

std::vector<ps::ManagedObjectPtr> fetch(const ps::ManagedObjectContextPtr& ctx,
                                        const std::string& entity, ps::Predicate predicate,
                                        std::vector<ps::SortDescriptor> sort) {
  ps::FetchRequest request;
  request.entity_name = entity;
  request.predicate = std::move(predicate);
  request.sort_descriptors = std::move(sort);
  ps::StoreError error;
  auto result = ctx->execute_fetch_request(request, &error);
  if (!result) throw std::runtime_error("fetch failed: " + error.debug_description());
  return *result;
}

std::set<std::string> names(const std::vector<ps::ManagedObjectPtr>& objects) {
  // Equal names collapse into one entry and the fetch order is lost; use texts where either
  // matters.
  std::set<std::string> out;
  for (const auto& o : objects)
    out.insert(o->value("name").as_string());
  return out;
}

std::vector<std::string> texts(const std::vector<ps::ManagedObjectPtr>& objects,
                               const std::string& key) {
  std::vector<std::string> out;
  for (const auto& o : objects) {
    const pf::Value v = o->value(key);
    // Strings go in as they are; any other kind, null included, goes in as its inspect() text.
    out.push_back(v.is_string() ? v.as_string() : v.inspect());
  }
  return out;
}

}  // namespace store_test
