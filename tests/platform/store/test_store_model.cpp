// The model: the shipped schema of the library index, and schemas the store must refuse.
#include <gtest/gtest.h>

#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/store/Model.h"
#include "tests/platform/store/StoreTestSupport.h"

namespace {

namespace ps = platform::store;
namespace pf = platform::foundation;

// The names are compared as a vector, so a reordered model fails here just as a missing entity
// does.
TEST(StoreModel, ShippedSchemaHoldsTheLibraryEntities) {
  ps::StoreError error;
  auto model =
      ps::ManagedObjectModel::load(pf::Bundle::main().resource_path() + "/radodora.momd", &error);
  // This has to be an ASSERT: everything below dereferences the model.
  ASSERT_TRUE(model) << error.debug_description();
  EXPECT_EQ(model->entity_names(),
            (std::vector<std::string>{"CollectionSource", "NoteCollection", "Note", "AppInfo"}));

  // Every property the library reads or writes, by entity.
  const std::map<std::string, std::vector<std::string>> properties = {
      {"Note",
       {"name", "file_ext", "special_type", "is_alias", "is_readonly", "row_order",
        "cursor_location", "bookmark", "created_at", "updated_at", "note_collection",
        "collection_source", "alias_of", "aliases"}},
      {"NoteCollection",
       {"name", "special_type", "is_alias", "is_readonly", "is_expanded", "row_order", "created_at",
        "updated_at", "note_collection", "note_collections", "notes", "collection_source"}},
      {"CollectionSource",
       {"name", "source_type", "bookmark", "is_expanded", "created_at", "updated_at",
        "root_collection", "note_collections", "notes"}},
      {"AppInfo", {"data_version"}},
  };
  // The check runs one way. Each listed name must exist as an attribute or as a relationship, but
  // a property that the model has and this table lacks passes unnoticed, and so does one that
  // changes from one sort to the other.
  for (const auto& [entity_name, names] : properties) {
    const auto* entity = model->entity(entity_name);
    ASSERT_TRUE(entity) << entity_name;
    EXPECT_EQ(entity->managed_object_class_name(), entity_name);
    for (const auto& n : names)
      EXPECT_TRUE(entity->attribute(n) || entity->relationship(n)) << entity_name << "." << n;
  }
  // Defaults are compared exactly, so the extension keeps its leading dot, and data_version starts
  // as an empty string rather than as null.
  EXPECT_EQ(model->entity("Note")->attribute("file_ext")->default_value, pf::Value(".md"));
  EXPECT_EQ(model->entity("CollectionSource")->attribute("source_type")->default_value,
            pf::Value("local"));
  EXPECT_EQ(model->entity("AppInfo")->attribute("data_version")->default_value, pf::Value(""));
  // Destroying a collection takes its sub-tree along; destroying a note leaves its aliases.
  const auto* collections = model->entity("NoteCollection");
  EXPECT_EQ(collections->relationship("note_collections")->delete_rule, ps::DeleteRule::Cascade);
  EXPECT_EQ(collections->relationship("notes")->delete_rule, ps::DeleteRule::Cascade);
  EXPECT_EQ(model->entity("Note")->relationship("aliases")->delete_rule, ps::DeleteRule::Nullify);
  // Nullify means that destroying a source only clears the link in its collections; they are not
  // deleted with it, unlike the sub-collections of a collection.
  EXPECT_EQ(model->entity("CollectionSource")->relationship("note_collections")->delete_rule,
            ps::DeleteRule::Nullify);
}

// Each schema must yield no model, the ModelInvalid code and a reason that contains the given
// fragment. Only a fragment is compared, so the rest of the message can be reworded freely.
TEST(StoreModel, RefusesSchemasItCannotStoreSafely) {
  // Builds a schema of two entities: A takes the given attributes and relationships, while B
  // always has a to-one "a" whose inverse is "bs". The attribute cases give A no "bs", so their
  // schemas also have an inverse that leads nowhere; the expected reasons therefore also pin down
  // that attribute errors are reported before that one.
  auto entity = [](const std::string& attributes, const std::string& relationships = "") {
    return R"({"format": "radodora-store-model", "entities": [{"name": "A", "attributes": [)" +
           attributes + R"(], "relationships": [)" + relationships +
           R"(]}, {"name": "B", "relationships": [{"name": "a", "destination": "A", "inverse": "bs"}]}]})";
  };
  // Names are refused for what they collide with as well as for their characters: Z_PK is made of
  // ordinary letters and an underscore yet is a bad attribute name, and an attribute owner_id
  // clashes with a to-one relationship owner. In the last rows "bs" is spelled out in full, so
  // that only the one altered part can be the cause.
  const struct {
    std::string json;
    std::string reason;
  } cases[] = {
      {"not json", "not JSON"},
      {R"({"format": "other", "entities": []})", "format"},
      {entity(R"({"name": "x", "type": "decimal"})"), "unknown type"},
      {entity(R"({"name": "x\"; DROP TABLE A; --", "type": "string"})"), "bad attribute name"},
      {entity(R"({"name": "Z_PK", "type": "integer"})"), "bad attribute name"},
      {entity(R"({"name": "x", "type": "string"}, {"name": "x", "type": "string"})"), "twice"},
      {entity(R"({"name": "x", "type": "integer", "default": "seven"})"), "default of x"},
      {entity(R"({"name": "owner_id", "type": "integer"})",
              R"({"name": "owner", "destination": "B"})"),
       "clashes"},
      {entity("", R"({"name": "bs", "destination": "B", "inverse": "a", "to_many": true},
                     {"name": "c", "destination": "Nowhere"})"),
       "unknown destination"},
      {entity("", R"({"name": "bs", "destination": "B", "inverse": "nothing", "to_many": true})"),
       "unknown inverse"},
      {entity("", R"({"name": "bs", "destination": "B", "to_many": true})"),
       "needs a to-one inverse"},
      {entity("", R"({"name": "bs", "destination": "B", "inverse": "a", "to_many": true,
                      "delete_rule": "explode"})"),
       "unknown delete rule"},
  };
  for (const auto& c : cases) {
    // A new error for each case, so that neither the code nor the reason can be left over from the
    // case before.
    ps::StoreError error;
    EXPECT_FALSE(ps::ManagedObjectModel::from_json(c.json, &error)) << c.json;
    EXPECT_EQ(error.code, ps::StoreErrorCode::ModelInvalid);
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
  }
  ps::StoreError error;
  // The counterpart to the table: with a proper "bs" the same frame is accepted, which shows that
  // the refusals above come from the altered parts and not from the helper.
  EXPECT_TRUE(ps::ManagedObjectModel::from_json(
      entity("", R"({"name": "bs", "destination": "B", "inverse": "a", "to_many": true})"), &error))
      << error.reason;
  EXPECT_FALSE(ps::ManagedObjectModel::load("/nonexistent/model.momd", &error));
  EXPECT_EQ(error.code, ps::StoreErrorCode::ModelInvalid);
}

// coerce and accepts must agree: what accepts approves is converted, and what it rejects makes
// coerce throw, so a caller can ask first instead of catching.
TEST(StoreModel, AttributesConvertValuesOfTheirType) {
  auto model = store_test::model();
  const auto& folder = *model->entity("Folder");
  // Numbers convert among themselves: true becomes 1, 2.9 loses its fraction and becomes 2, and
  // for a boolean any listed number but 0 is true. A symbol becomes a plain string, and null
  // passes through as null.
  const struct {
    const char* attribute;
    pf::Value in;
    pf::Value out;
  } accepted[] = {
      {"name", pf::Value("x"), pf::Value("x")},
      {"name", pf::Value::symbol("sym"), pf::Value("sym")},
      {"position", pf::Value(7), pf::Value(7)},
      {"position", pf::Value(true), pf::Value(1)},
      {"position", pf::Value(2.9), pf::Value(2)},
      {"open", pf::Value(2), pf::Value(true)},
      {"open", pf::Value(0), pf::Value(false)},
      {"score", pf::Value(3), pf::Value(3.0)},
      {"stamp", pf::Value(pf::Date(5)), pf::Value(pf::Date(5))},
      {"blob", pf::Value(pf::Data("ab")), pf::Value(pf::Data("ab"))},
      {"name", pf::Value(), pf::Value()},
  };
  for (const auto& c : accepted) {
    const pf::Value v = folder.attribute(c.attribute)->coerce(c.in);
    EXPECT_EQ(v, c.out) << c.attribute << " " << c.in.inspect();
    // The kind is compared too, so the integer 3 given to score must come back as a floating-point
    // value, whatever equality says about 3 and 3.0.
    EXPECT_EQ(v.kind(), c.out.kind()) << c.attribute << " " << c.in.inspect();
    EXPECT_TRUE(folder.attribute(c.attribute)->accepts(c.in))
        << c.attribute << " " << c.in.inspect();
  }
  // Text is never parsed into a number or a boolean, nor is a plain number taken for a date. NaN
  // and infinity are of a numeric kind, but they have no integer counterpart, and casting them to
  // an integer is undefined in C++, so they must be refused before any cast.
  const std::pair<const char*, pf::Value> refused[] = {
      {"name", pf::Value(3)},
      {"position", pf::Value("3")},
      {"open", pf::Value("yes")},
      {"stamp", pf::Value(5.0)},
      {"blob", pf::Value("bytes")},
      {"score", pf::Value(pf::Array{})},
      {"position", pf::Value(std::numeric_limits<double>::quiet_NaN())},
      {"position", pf::Value(std::numeric_limits<double>::infinity())},
  };
  for (const auto& [attribute, value] : refused) {
    EXPECT_THROW(folder.attribute(attribute)->coerce(value), std::invalid_argument)
        << attribute << " " << value.inspect();
    EXPECT_FALSE(folder.attribute(attribute)->accepts(value))
        << attribute << " " << value.inspect();
  }
}

}  // namespace
