// Characters the standard's input stream reports as parse errors but keeps (the control characters
// other than white space and NUL, the noncharacters) stay in the tree on both roads, in every place
// a character can stand; NUL goes where the standard sends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html/Parser.h"
#include "platform/html/ParserPaths.h"
#include "platform/html/Rewrite.h"
#include "tests/support/KeptCharacters.h"

namespace html = platform::html;
using html::NodeRef;

namespace {

using radodora::testing::utf8_of;

const std::vector<uint32_t>& kKept = radodora::testing::kept_code_points();

const std::string kReplacement = "\xEF\xBF\xBD";

// Where a character may stand: the markup with the character `c` there, the reading of the tree
// at that place, and what the reading is when the character is kept.
struct Place {
  const char* name;
  std::string (*markup)(const std::string& c);
  std::string (*read)(const NodeRef& document);
  std::string (*kept)(const std::string& c);
  // What the standard makes of a NUL there: the tree construction drops it from text in the body
  // and from a table's text; the tokenizer turns it into U+FFFD in names, attributes, comments and
  // RCDATA, and so does the tree construction in foreign content.
  bool nul_dropped;
};

std::string text_of(const NodeRef& document, const char* selector) {
  const auto node = document->select_first(selector);
  return node ? node->text_content() : "(missing)";
}

std::string around(const std::string& c) {
  return "a" + c + "b";
}

const std::vector<Place>& places() {
  static const std::vector<Place> kPlaces{
      {"paragraph (direct road)", [](const std::string& c) { return "<p>" + around(c) + "</p>"; },
       [](const NodeRef& d) { return text_of(d, "p"); }, around, true},
      {"paragraph (gumbo: misnested)",
       [](const std::string& c) { return "<p><b>a" + c + "<i>b</b>c</i></p>"; },
       [](const NodeRef& d) { return text_of(d, "p"); },
       [](const std::string& c) { return around(c) + "c"; }, true},
      {"title and alt",
       [](const std::string& c) {
         return "<p><a href=\"x\" title=\"" + around(c) + "\"><img src=\"i.png\" alt=\"" +
                around(c) + "\"></a></p>";
       },
       [](const NodeRef& d) {
         const auto a = d->select_first("a"), img = d->select_first("img");
         return a && img ? a->attribute("title").value_or("") + "|" +
                               img->attribute("alt").value_or("")
                         : "(missing)";
       },
       [](const std::string& c) { return around(c) + "|" + around(c); }, false},
      {"unquoted attribute (gumbo)",
       [](const std::string& c) { return "<p title=" + around(c) + ">x</p>"; },
       [](const NodeRef& d) {
         const auto p = d->select_first("p");
         return p ? p->attribute("title").value_or("(none)") : "(missing)";
       },
       around, false},
      {"table cell",
       [](const std::string& c) {
         return "<table><tbody><tr><td>" + around(c) + "</td></tr></tbody></table>";
       },
       [](const NodeRef& d) { return text_of(d, "td"); }, around, true},
      {"text moved out of a table (gumbo)",
       [](const std::string& c) { return "<table>" + around(c) + "<tr><td>x</td></tr></table>"; },
       [](const NodeRef& d) {
         const auto first = d->body()->first_child();
         return first && first->is_text() ? first->data() : "(missing)";
       },
       around, true},
      {"comment", [](const std::string& c) { return "<p>x<!--" + around(c) + "--></p>"; },
       [](const NodeRef& d) {
         const auto p = d->select_first("p");
         return p && p->children().size() == 2 ? p->children()[1]->data() : "(missing)";
       },
       around, false},
      {"textarea (gumbo: RCDATA)",
       [](const std::string& c) { return "<textarea>" + around(c) + "</textarea>"; },
       [](const NodeRef& d) { return text_of(d, "textarea"); }, around, false},
      {"svg text (gumbo: foreign content)",
       [](const std::string& c) { return "<svg><text>" + around(c) + "</text></svg>"; },
       [](const NodeRef& d) { return text_of(d, "svg"); }, around, false},
      {"element name (gumbo)",
       [](const std::string& c) { return "<x-" + around(c) + ">t</x-" + around(c) + ">"; },
       [](const NodeRef& d) {
         const auto e = d->body()->first_child();
         return e && e->is_element() ? e->tag_name() : "(missing)";
       },
       [](const std::string& c) { return "x-" + around(c); }, false},
  };
  return kPlaces;
}

}  // namespace

TEST(InputCharacters, ControlsAndNoncharactersStayInTheTreeWhereverTheyStand) {
  for (const Place& place : places()) {
    SCOPED_TRACE(place.name);
    for (const uint32_t cp : kKept) {
      const std::string c = utf8_of(cp);
      const std::string markup = place.markup(c);
      SCOPED_TRACE(::testing::Message() << "U+" << std::hex << std::uppercase << cp);
      EXPECT_EQ(place.read(html::parse_document(markup)), place.kept(c));
      EXPECT_EQ(place.read(html::detail::parse_with_html5_parser(markup)), place.kept(c));
    }
    // NUL is the one the standard does not keep as it stands.
    const std::string markup = place.markup(std::string(1, '\0'));
    EXPECT_EQ(place.read(html::parse_document(markup)),
              place.kept(place.nul_dropped ? "" : kReplacement));
  }
}

TEST(InputCharacters, RenderedTextWithThemTakesTheDirectRoadAndIsWrittenAsItStands) {
  std::string all;
  for (const uint32_t cp : kKept)
    all += utf8_of(cp);
  const std::string markup = "<p>a" + all + "b <img src=\"i.png\" alt=\"" + all + "\"></p>";
  ASSERT_NE(html::detail::parse_well_formed(markup), nullptr);
  EXPECT_EQ(html::rewrite_body(markup), markup);
  EXPECT_EQ(html::parse_document(markup)->body()->inner_html(), markup);
}

TEST(InputCharacters, PrivateUseCharactersBesideThemStayThemselves) {
  // The characters of the private-use planes, as they stand and as references, beside the kept
  // ones: of every block of 256 but the last, so that the parse can only put its stand-ins there.
  std::string text = "<p><b>";
  std::string expected;
  for (const uint32_t cp : kKept) {
    text += utf8_of(cp);
    expected += utf8_of(cp);
  }
  for (uint32_t block = 0xF0000; block < 0x10FF00; block += 0x100) {
    for (const uint32_t offset : {0x01u, 0x7Fu, 0xA0u, 0xC1u, 0xE1u}) {
      text += utf8_of(block + offset);
      expected += utf8_of(block + offset);
    }
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", block + 0x0B);
    text += reference;
    expected += utf8_of(block + 0x0B);
    text += "&#" + std::to_string(block + 0x9F);  // without its ";"
    expected += utf8_of(block + 0x9F);
    text += ' ';
    expected += ' ';
  }
  text += "<i></b>x</i></p>";
  expected += "x";
  EXPECT_EQ(html::parse_document(text)->select_first("p")->text_content(), expected);
  // With every block in use there is no room for stand-ins: the parse keeps gumbo's U+FFFD.
  const std::string full = "<p><b>" + utf8_of(0x10FF01) + utf8_of(0x01) + "<i></b></i></p>";
  EXPECT_EQ(html::parse_document(text + full)->select("p")[1]->text_content(),
            utf8_of(0x10FF01) + kReplacement);
}

TEST(InputCharacters, ReferencesToThemAreDecodedAsTheStandardDecodesThem) {
  // Control references are kept (C1 ones read as windows-1252), NUL and surrogates become U+FFFD.
  const NodeRef document =
      html::parse_document("<p>&#1;&#x7F;&#x80;&#x9F;&#xFDD0;&#x10FFFF;&#0;&#xD800;</p>");
  EXPECT_EQ(document->select_first("p")->text_content(),
            "\x01\x7F\xE2\x82\xAC\xC5\xB8" + utf8_of(0xFDD0) + utf8_of(0x10FFFF) + kReplacement +
                kReplacement);
}
