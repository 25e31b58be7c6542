#pragma once
// The model of the store: entities with typed attributes and defaults, to-one and to-many
// relationships with their inverses and delete rules, and the class that stands for each entity's
// objects. It is read from a schema file (JSON) and never changes afterwards; every table and
// column name the store uses comes from it, checked to be a plain identifier.
//
// Schema file:
//   {"format": "radodora-store-model", "version": 1, "entities": [
//     {"name": "Note", "class": "Note",
//      "attributes": [{"name": "name", "type": "string", "optional": true, "default": null,
//                      "indexed": false}, ...],
//      "relationships": [{"name": "note_collection", "destination": "NoteCollection",
//                         "inverse": "notes", "to_many": false, "delete_rule": "nullify"}, ...]}]}
// Types: string, integer (integer16/32/64), double (float), boolean, date, binary.
// Delete rules: nullify (default), cascade, no_action.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/StoreError.h"

namespace platform::store {

enum class AttributeType { String, Integer, Double, Boolean, Date, Binary };
enum class DeleteRule { Nullify, Cascade, NoAction };

const char* attribute_type_name(AttributeType type);

struct AttributeDescription {
  std::string name;
  AttributeType type = AttributeType::String;
  bool optional = true;
  bool indexed = false;
  platform::foundation::Value default_value;  // nil when none
  size_t index = 0;                           // position among the entity's attributes

  // The value converted to this attribute's type, or an invalid_argument for a value of a kind
  // that has no such reading. Nil stays nil.
  platform::foundation::Value coerce(const platform::foundation::Value& value) const;
  // Whether `coerce` takes the value.
  bool accepts(const platform::foundation::Value& value) const;
};

class EntityDescription;

struct RelationshipDescription {
  std::string name;
  std::string destination_name;
  std::string inverse_name;  // empty when there is none
  bool to_many = false;
  DeleteRule delete_rule = DeleteRule::Nullify;
  size_t index = 0;  // position among the entity's relationships
  // Position among the entity's to-many relationships, or among its to-one relationships: objects
  // keep a slot of each kind for the relationships of that kind only.
  size_t to_many_index = 0;
  size_t to_one_index = 0;
  const EntityDescription* destination = nullptr;
  const RelationshipDescription* inverse = nullptr;

  // Whether the relationship is stored as a column of this entity's table (every to-one is).
  bool has_column() const { return !to_many; }
  std::string column_name() const { return name + "_id"; }
};

class EntityDescription {
 public:
  const std::string& name() const { return name_; }
  const std::string& managed_object_class_name() const { return class_name_; }
  const std::vector<AttributeDescription>& attributes() const { return attributes_; }
  const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
  const AttributeDescription* attribute(std::string_view name) const;
  const RelationshipDescription* relationship(std::string_view name) const;
  size_t index() const { return index_; }  // position in the model
  size_t to_many_count() const { return to_many_count_; }
  size_t to_one_count() const { return relationships_.size() - to_many_count_; }
  // The positions of the attributes that are not optional, in order.
  const std::vector<size_t>& required_attributes() const { return required_attributes_; }
  // Every attribute's default value, in order: what a new object holds.
  const std::vector<platform::foundation::Value>& default_values() const { return defaults_; }

 private:
  friend class ManagedObjectModel;
  std::string name_;
  std::string class_name_;
  size_t index_ = 0;
  size_t to_many_count_ = 0;
  std::vector<AttributeDescription> attributes_;
  std::vector<size_t> required_attributes_;
  std::vector<platform::foundation::Value> defaults_;
  std::vector<RelationshipDescription> relationships_;
};

class ManagedObjectModel {
 public:
  // Reads a schema file, or the "model.json" inside a folder (a compiled-model folder). Nothing,
  // with the error filled, when it cannot be read or is not a consistent model.
  static std::shared_ptr<const ManagedObjectModel> load(const std::string& path,
                                                        StoreError* error = nullptr);
  static std::shared_ptr<const ManagedObjectModel> from_json(std::string_view text,
                                                             StoreError* error = nullptr);

  const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
  const EntityDescription* entity(std::string_view name) const;
  std::vector<std::string> entity_names() const;  // in model order

  ManagedObjectModel(const ManagedObjectModel&) = delete;
  ManagedObjectModel& operator=(const ManagedObjectModel&) = delete;

 private:
  ManagedObjectModel() = default;
  std::vector<std::unique_ptr<EntityDescription>> entities_;
  std::unordered_map<std::string, const EntityDescription*> by_name_;
};

// Whether the text may name an entity, attribute or relationship (a plain identifier that is not
// reserved by the store).
bool is_plain_identifier(std::string_view name);

}  // namespace platform::store
