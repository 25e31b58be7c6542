#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/RemarkJS.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using rendering_testing::ScopedResources;

namespace {

// A stand-in for remark that records how it is called; it ends in a line comment without a line
// break, which would swallow a statement appended to it.
constexpr const char* kRecordingRemark = R"JS(
var calls = [];
function remark(options) {
  calls.push({method: 'remark', args: [options]});
  return {
    parse: function () {
      calls.push({method: 'parse', count: arguments.length, args: Array.prototype.slice.call(arguments)});
      if (arguments[0] === 'throw') throw new TypeError('bad text');
      if (arguments[0] === 'string') return 'not a tree';
      return {type: 'root', children: []};
    }
  };
}
// end)JS";

const pf::Value& child(const pf::Value& node, size_t i) {
  return node["children"].at(i);
}
int64_t offset(const pf::Value& node, const char* which) {
  return node["position"][which]["offset"].as_integer();
}

}  // namespace

TEST(RemarkBridge, ParsesIntoATreeWithUtf16Offsets) {
  RemarkJS::Parser parser(pf::Dictionary{{"commonmark", pf::Value(true)}});
  const pf::Value tree = parser.parse("# Hi 😀\n\nSome *text* é\n");
  ASSERT_TRUE(tree.is_dictionary());
  EXPECT_EQ(tree["type"], pf::Value("root"));
  const pf::Value& heading = child(tree, 0);
  EXPECT_EQ(heading["type"], pf::Value("heading"));
  EXPECT_EQ(heading["depth"], pf::Value(1));
  // The emoji is two UTF-16 code units: the heading ends at 7, not at 6 characters or 9 bytes.
  EXPECT_EQ(offset(heading, "start"), 0);
  EXPECT_EQ(offset(heading, "end"), 7);
  const pf::Value& text = child(heading, 0);
  EXPECT_EQ(text["value"], pf::Value("Hi 😀"));
  EXPECT_EQ(offset(text, "end") - offset(text, "start"), 5);
  const pf::Value& paragraph = child(tree, 1);
  EXPECT_EQ(paragraph["type"], pf::Value("paragraph"));
  EXPECT_EQ(child(paragraph, 1)["type"], pf::Value("emphasis"));
  EXPECT_EQ(offset(child(paragraph, 1), "start"), 14);
  EXPECT_EQ(offset(paragraph, "end"), 22);
}

TEST(RemarkBridge, DeeplyNestedTextStillGivesATree) {
  // Deeper than JSON text may nest: the tree is converted the slow way, its deepest parts nil.
  RemarkJS::Parser parser;
  std::string text(300, '>');
  text.append(" deep\n\nafter\n");
  const pf::Value tree = parser.parse(text);
  ASSERT_TRUE(tree.is_dictionary());
  EXPECT_EQ(tree["type"], pf::Value("root"));
  EXPECT_EQ(child(tree, 0)["type"], pf::Value("blockquote"));
  EXPECT_EQ(child(tree, 1)["type"], pf::Value("paragraph"));
}

TEST(RemarkBridge, ConstructorOptionsAndSeparateStatement) {
  ScopedResources res;
  res.write(std::string(RemarkJS::REMARK_JS_FILE), kRecordingRemark);
  RemarkJS::Parser parser(pf::Dictionary{{"commonmark", pf::Value(true)}});
  const pf::Value calls = parser.context()->global("calls").to_value();
  // The statement ran on its own although the file ends in a comment.
  EXPECT_EQ(calls.at(0)["args"].at(0),
            pf::Value(pf::Dictionary{{"file", pf::Value(RemarkJS::REMARK_JS_FILE)},
                                     {"commonmark", pf::Value(true)}}));
  EXPECT_EQ(parser.parse("a"), pf::Value(pf::Dictionary{{"type", pf::Value("root")},
                                                        {"children", pf::Value(pf::Array{})}}));
  const pf::Value parse_call = parser.context()->global("calls").to_value().at(1);
  EXPECT_EQ(parse_call["count"], pf::Value(2));
  EXPECT_EQ(parse_call["args"].at(1), pf::Value(pf::Dictionary{}));
  // A result that is no object gives nil.
  EXPECT_TRUE(parser.parse("string").is_nil());
}

TEST(RemarkBridge, ScriptExceptionsAreLoggedNotRaised) {
  ScopedResources res;
  res.write(std::string(RemarkJS::REMARK_JS_FILE), kRecordingRemark);
  RemarkJS::Parser parser;
  radodora::testing::LogCapture log;
  pf::Value tree;
  EXPECT_NO_THROW(tree = parser.parse("throw"));
  EXPECT_TRUE(tree.is_nil());
  EXPECT_EQ(log.count("Remark: TypeError: bad text"), 1u);
}

TEST(RemarkBridge, MissingScriptRaises) {
  ScopedResources res;
  EXPECT_THROW(RemarkJS::Parser(), platform::js::ScriptFileError);
}
