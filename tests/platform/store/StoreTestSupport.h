#pragma once
// A small model that exercises what the store offers (every attribute type, a required
// attribute, to-one and to-many relationships with cascade and nullify rules, a one-to-one pair),
// and helpers to open stores in the fixture's temporary folder.

#include <memory>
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

std::vector<ps::ManagedObjectPtr> fetch(const ps::ManagedObjectContextPtr& ctx,
                                        const std::string& entity, ps::Predicate predicate = {},
                                        std::vector<ps::SortDescriptor> sort = {});
// The values of one attribute of the objects, in order, as text (for readable expectations).
std::vector<std::string> texts(const std::vector<ps::ManagedObjectPtr>& objects,
                               const std::string& key);

}  // namespace store_test
