#pragma once
// A small model that exercises what the store offers (every attribute type, a required
// attribute, to-one and to-many relationships with cascade and nullify rules, a one-to-one pair),
// and helpers to open stores in the fixture's temporary folder.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/store/Context.h"
#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

namespace store_test {

namespace ps = platform::store;
namespace pf = platform::foundation;

// `extra_item_attribute` adds an attribute to Item, `with_tag` a whole entity: a newer model.
std::string model_json(bool extra_item_attribute = false, bool with_tag = false);
std::shared_ptr<const ps::ManagedObjectModel> model(bool extra_item_attribute = false,
                                                    bool with_tag = false);

// A fresh folder for store files under the fixture's home.
std::string temp_dir();

std::shared_ptr<ps::PersistentStoreCoordinator> open(
    const std::string& path, std::shared_ptr<const ps::ManagedObjectModel> m = model(),
    ps::StoreError* error = nullptr, const ps::StoreOptions& options = {});

// A root context on the coordinator; private-queue contexts are used from the calling thread.
ps::ManagedObjectContextPtr root(const std::shared_ptr<ps::PersistentStoreCoordinator>& c,
                                 ps::ConcurrencyType type = ps::ConcurrencyType::PrivateQueue);
ps::ManagedObjectContextPtr child(const ps::ManagedObjectContextPtr& parent,
                                  ps::ConcurrencyType type = ps::ConcurrencyType::PrivateQueue);

// Folders with mixed case, marks, missing values and a small tree, for the fetch and aggregate
// tests: fills a context with them (unsaved).
struct FolderRow {
  const char* name;
  pf::Value position;
  pf::Value score;
  bool open;
  const char* parent;  // or nullptr
  pf::Value stamp;
};
const std::vector<FolderRow>& folder_rows();
void fill_folders(const ps::ManagedObjectContextPtr& ctx);

std::vector<ps::ManagedObjectPtr> fetch(const ps::ManagedObjectContextPtr& ctx,
                                        const std::string& entity, ps::Predicate predicate = {},
                                        std::vector<ps::SortDescriptor> sort = {});
// The objects' names, as a set.
std::set<std::string> names(const std::vector<ps::ManagedObjectPtr>& objects);
// The values of one attribute of the objects, in order, as text (for readable expectations).
std::vector<std::string> texts(const std::vector<ps::ManagedObjectPtr>& objects,
                               const std::string& key);

}  // namespace store_test
