#include "platform/store/Model.h"

#include <sys/stat.h>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/Json.h"

namespace platform::store {

namespace pf = platform::foundation;

namespace {

struct ModelFailure {
  std::string reason;
};

[[noreturn]] void fail(std::string reason) {
  throw ModelFailure{std::move(reason)};
}

std::optional<AttributeType> type_named(const std::string& s) {
  if (s == "string") return AttributeType::String;
  if (s == "integer" || s == "integer16" || s == "integer32" || s == "integer64")
    return AttributeType::Integer;
  if (s == "double" || s == "float") return AttributeType::Double;
  if (s == "boolean") return AttributeType::Boolean;
  if (s == "date") return AttributeType::Date;
  if (s == "binary") return AttributeType::Binary;
  return std::nullopt;
}

std::optional<DeleteRule> rule_named(const std::string& s) {
  if (s == "nullify") return DeleteRule::Nullify;
  if (s == "cascade") return DeleteRule::Cascade;
  if (s == "no_action") return DeleteRule::NoAction;
  return std::nullopt;
}

std::string text_of(const pf::Value& v, const std::string& what) {
  if (!v.is_string()) fail(what + " must be a text");
  return v.as_string();
}

bool flag_of(const pf::Value& v, bool fallback, const std::string& what) {
  if (v.is_nil()) return fallback;
  if (!v.is_bool()) fail(what + " must be true or false");
  return v.as_bool();
}

}  // namespace

const char* attribute_type_name(AttributeType type) {
  switch (type) {
    case AttributeType::String:
      return "string";
    case AttributeType::Integer:
      return "integer";
    case AttributeType::Double:
      return "double";
    case AttributeType::Boolean:
      return "boolean";
    case AttributeType::Date:
      return "date";
    case AttributeType::Binary:
      return "binary";
  }
  return "?";
}

bool is_plain_identifier(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  if (name.substr(0, 2) == "Z_" || name.substr(0, 7) == "sqlite_") return false;
  return true;
}

bool AttributeDescription::accepts(const pf::Value& v) const {
  using K = pf::Value::Kind;
  if (v.is_nil()) return true;
  switch (type) {
    case AttributeType::String:
      return v.is_string() || v.is_symbol();
    case AttributeType::Integer:
      return v.is_integer() || v.is_bool() || (v.is_float() && std::isfinite(v.as_float()));
    case AttributeType::Double:
      return v.is_float() || v.is_integer();
    case AttributeType::Boolean:
      return v.is_bool() || v.kind() == K::Integer;
    case AttributeType::Date:
      return v.is_date();
    case AttributeType::Binary:
      return v.is_data();
  }
  return false;
}

pf::Value AttributeDescription::coerce(const pf::Value& v) const {
  if (!accepts(v))
    throw std::invalid_argument("attribute '" + name + "' (" + attribute_type_name(type) +
                                ") cannot hold a value of kind " + v.kind_name());
  if (v.is_nil()) return v;
  switch (type) {
    case AttributeType::String:
      return v.is_symbol() ? pf::Value(v.as_symbol().name) : v;
    case AttributeType::Integer:
      if (v.is_bool()) return pf::Value(v.as_bool() ? 1 : 0);
      if (v.is_float()) return pf::Value(static_cast<int64_t>(v.as_float()));
      return v;
    case AttributeType::Double:
      return v.is_integer() ? pf::Value(static_cast<double>(v.as_integer())) : v;
    case AttributeType::Boolean:
      return v.is_bool() ? v : pf::Value(v.as_integer() != 0);
    case AttributeType::Date:
    case AttributeType::Binary:
      return v;
  }
  return v;
}

const AttributeDescription* EntityDescription::attribute(std::string_view n) const {
  for (const auto& a : attributes_)
    if (a.name == n) return &a;
  return nullptr;
}

const RelationshipDescription* EntityDescription::relationship(std::string_view n) const {
  for (const auto& r : relationships_)
    if (r.name == n) return &r;
  return nullptr;
}

const EntityDescription* ManagedObjectModel::entity(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

std::vector<std::string> ManagedObjectModel::entity_names() const {
  std::vector<std::string> out;
  for (const auto& e : entities_)
    out.push_back(e->name());
  return out;
}

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::load(const std::string& path,
                                                                   StoreError* error) {
  std::string file = path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) file = path + "/model.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    report(error, StoreError::make(StoreErrorCode::ModelInvalid, "The model file cannot be read.",
                                   "cannot open " + file, file));
    return nullptr;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto model = from_json(buffer.str(), error);
  if (!model && error) error->path = file;
  return model;
}

std::shared_ptr<const ManagedObjectModel> ManagedObjectModel::from_json(std::string_view text,
                                                                        StoreError* error) {
  try {
    pf::Value root;
    try {
      root = pf::Json::parse(text);
    } catch (const std::exception& e) {
      fail(std::string("not JSON: ") + e.what());
    }
    if (!root.is_dictionary()) fail("the model must be a JSON object");
    if (root["format"] != pf::Value("radodora-store-model"))
      fail("format must be \"radodora-store-model\"");
    if (!root["entities"].is_array()) fail("\"entities\" must be a list");

    std::shared_ptr<ManagedObjectModel> model(new ManagedObjectModel);
    for (const auto& ev : root["entities"].as_array()) {
      if (!ev.is_dictionary()) fail("an entity must be an object");
      auto entity = std::make_unique<EntityDescription>();
      entity->name_ = text_of(ev["name"], "an entity's name");
      if (!is_plain_identifier(entity->name_)) fail("bad entity name '" + entity->name_ + "'");
      if (model->by_name_.count(entity->name_)) fail("entity '" + entity->name_ + "' twice");
      entity->class_name_ =
          ev["class"].is_nil() ? entity->name_ : text_of(ev["class"], "an entity's class");
      entity->index_ = model->entities_.size();
      std::unordered_map<std::string, bool> columns;
      const std::string where = "entity '" + entity->name_ + "': ";
      if (!ev["attributes"].is_nil() && !ev["attributes"].is_array())
        fail(where + "\"attributes\" must be a list");
      if (!ev["attributes"].is_nil())
        for (const auto& av : ev["attributes"].as_array()) {
          AttributeDescription a;
          a.name = text_of(av["name"], where + "an attribute's name");
          if (!is_plain_identifier(a.name)) fail(where + "bad attribute name '" + a.name + "'");
          auto type = type_named(text_of(av["type"], where + "the type of " + a.name));
          if (!type) fail(where + "unknown type of " + a.name);
          a.type = *type;
          a.optional = flag_of(av["optional"], true, where + a.name + ".optional");
          a.indexed = flag_of(av["indexed"], false, where + a.name + ".indexed");
          try {
            a.default_value = a.coerce(av["default"]);
          } catch (const std::invalid_argument& e) {
            fail(where + "default of " + a.name + ": " + e.what());
          }
          a.index = entity->attributes_.size();
          if (!columns.emplace(a.name, true).second) fail(where + "'" + a.name + "' twice");
          if (!a.optional) entity->required_attributes_.push_back(a.index);
          entity->defaults_.push_back(a.default_value);
          entity->attributes_.push_back(std::move(a));
        }
      if (!ev["relationships"].is_nil() && !ev["relationships"].is_array())
        fail(where + "\"relationships\" must be a list");
      if (!ev["relationships"].is_nil())
        for (const auto& rv : ev["relationships"].as_array()) {
          RelationshipDescription r;
          r.name = text_of(rv["name"], where + "a relationship's name");
          if (!is_plain_identifier(r.name)) fail(where + "bad relationship name '" + r.name + "'");
          r.destination_name = text_of(rv["destination"], where + r.name + ".destination");
          r.inverse_name =
              rv["inverse"].is_nil() ? std::string() : text_of(rv["inverse"], where + r.name);
          r.to_many = flag_of(rv["to_many"], false, where + r.name + ".to_many");
          auto rule =
              rule_named(rv["delete_rule"].is_nil() ? std::string("nullify")
                                                    : text_of(rv["delete_rule"], where + r.name));
          if (!rule) fail(where + "unknown delete rule of " + r.name);
          r.delete_rule = *rule;
          r.index = entity->relationships_.size();
          if (r.to_many)
            r.to_many_index = entity->to_many_count_++;
          else
            r.to_one_index = r.index - entity->to_many_count_;
          if (!columns.emplace(r.name, true).second) fail(where + "'" + r.name + "' twice");
          if (!r.to_many && !columns.emplace(r.column_name(), true).second)
            fail(where + "column '" + r.column_name() + "' of " + r.name + " clashes");
          entity->relationships_.push_back(std::move(r));
        }
      model->by_name_[entity->name_] = entity.get();
      model->entities_.push_back(std::move(entity));
    }
    // Resolve destinations and inverses now that every entity is known.
    for (auto& e : model->entities_)
      for (auto& r : e->relationships_) {
        const std::string where = "entity '" + e->name_ + "', relationship '" + r.name + "': ";
        r.destination = model->entity(r.destination_name);
        if (!r.destination) fail(where + "unknown destination " + r.destination_name);
        if (!r.inverse_name.empty()) {
          r.inverse = r.destination->relationship(r.inverse_name);
          if (!r.inverse) fail(where + "unknown inverse " + r.inverse_name);
          if (r.inverse->inverse_name != r.name || r.inverse->destination_name != e->name_)
            fail(where + "inverse " + r.inverse_name + " does not name it back");
          if (r.to_many && r.inverse->to_many)
            fail(where + "many-to-many relationships are not supported");
        } else if (r.to_many) {
          fail(where + "a to-many relationship needs a to-one inverse");
        }
      }
    return model;
  } catch (const ModelFailure& f) {
    report(error,
           StoreError::make(StoreErrorCode::ModelInvalid, "The model is not valid.", f.reason));
    return nullptr;
  }
}

}  // namespace platform::store
