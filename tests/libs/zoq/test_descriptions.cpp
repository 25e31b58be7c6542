// Descriptions of objects for developers: the identity, the dump of attributes and
// relationships, the log that writes it as data, and the pretty-printer's hook.
#include <gtest/gtest.h>

#include <ranges>

#include "libs/pelizo/Pelizo.h"
#include "tests/libs/zoq/LibraryFixture.h"
#include "tests/support/Support.h"

namespace {

using namespace library_fixture;
using Descriptions = LibraryTest;

// The lines between line breaks (a text ending in one ends in an empty line).
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  for (const auto line : std::views::split(text, '\n'))
    out.emplace_back(line.begin(), line.end());
  return out;
}

std::string quoted_uri(const ps::ManagedObjectPtr& o) {
  return "\"" + o->object_id().uri_representation() + "\"";
}

TEST_F(Descriptions, TheDumpPadsNamesToTheLongestAndCutsValuesToTheRoomLeft) {
  alpha->update(pf::Dictionary{{"name", std::string(100, 'x')}});
  const std::string text = *alpha->log(true);
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 16u) << text;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "OID: " + quoted_uri(alpha));
  EXPECT_EQ(alpha->oid(), quoted_uri(alpha));
  // "collection_source" has 17 characters: 95 - 17 = 78 are left for a value.
  EXPECT_EQ(lines[2], "  name              : \"" + std::string(77, 'x'));
  const std::vector<std::string> attributes = {
      "  file_ext          : \".md\"",
      "  special_type      : nil",
      "  is_alias          : false",
      "  is_readonly       : false",
      "  row_order         : 1",
      "  cursor_location   : 10",
      "  bookmark          : nil",
      "  rating            : 1.5",
      "  template          : \"Untitled note, written from the template\"",
  };
  for (size_t i = 0; i < attributes.size(); ++i)
    EXPECT_EQ(lines[3 + i], attributes[i]);
  EXPECT_EQ(lines[12].substr(0, 22), "  created_at        : ");
  EXPECT_EQ(lines[13].substr(0, 22), "  updated_at        : ");
  // Every relationship on one line; a to-one without object is nil, an empty to-many 0.
  EXPECT_EQ(lines[14], "  note_collection   : " + quoted_uri(inbox) +
                           "  collection_source : " + quoted_uri(source) +
                           "  alias_of          : nil  aliases           : 0 (count)");
  EXPECT_EQ(lines[15], "");
  EXPECT_EQ(alpha->inspect(), "<Note " + alpha->object_id().uri_representation() + ">");
  EXPECT_EQ(alpha->send("inspect"), pf::Value(alpha->inspect()));
}

TEST_F(Descriptions, RelationshipsWithAndWithoutInverseAndEntitiesWithoutAny) {
  // A source's root collection has no inverse; its object is read all the same.
  const auto source_lines = lines_of(*source->log(true));
  EXPECT_EQ(source_lines[source_lines.size() - 2],
            "  root_collection  : " + quoted_uri(library) +
                "  note_collections : 3 (count)  notes            : 4 (count)");
  auto info = context()->insert_new_object("AppInfo");
  const auto text = *std::dynamic_pointer_cast<ZOQ::ZOQManagedObject>(info)->log(true);
  EXPECT_EQ(text, "\nOID: " + quoted_uri(info) + "\n  data_version : \"\"\n\n");
}

TEST_F(Descriptions, TheLogWritesTheDumpAsDataNeverAsAFormat) {
  beta->update(pf::Dictionary{{"special_type", "100%s%n"}});
  const std::string text = *beta->log(true);
  EXPECT_NE(text.find("  special_type      : \"100%s%n\"\n"), std::string::npos) << text;
  radodora::testing::LogCapture capture;
  EXPECT_FALSE(beta->log());
  EXPECT_EQ(capture.messages(), std::vector<std::string>{text});
  EXPECT_TRUE(beta->send("log", {pf::Value::symbol("string")}).is_string());
  EXPECT_TRUE(beta->send("log").is_nil());
  EXPECT_EQ(capture.messages().size(), 2u);
}

TEST_F(Descriptions, ThePrintHookShowsTheIdentityAndTheAttributesRecord) {
  const std::string uri = alpha->object_id().uri_representation();
  const std::string plain = alpha->pelizo({});
  EXPECT_EQ(plain,
            "OID: \x1b[0;33m\"" + uri + "\"\x1b[0m\n" + Pelizo::l_hash(alpha->attributes(), {}));
  EXPECT_NE(plain.find("\x1b[0;33m\"name\"\x1b[0m"), std::string::npos);

  Pelizo::Options red;
  red.force_color = "red";
  const std::string forced = alpha->pelizo(red);
  EXPECT_EQ(forced.substr(0, 5 + 7 + uri.size() + 2 + 4 + 1),
            "OID: \x1b[1;31m\"" + uri + "\"\x1b[0m\n");
  EXPECT_EQ(forced.find("\x1b[0;"), std::string::npos) << "every piece is red";
  // The printer reaches the hook by name and prints its text unchanged.
  EXPECT_EQ(Pelizo::logger(pf::Value(alpha), red), forced);
  EXPECT_EQ(Pelizo::logger(pf::Value(pf::Array{pf::Value(alpha)})),
            "[\n  " + Pelizo::logger(pf::Value(alpha)) + "\n]");
}

}  // namespace
