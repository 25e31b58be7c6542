// The markdown-it bridge against a stand-in script that records how it is called.
#include <gtest/gtest.h>

#include "common/vezodazi_zazivu/helpers/MarkdownItJS.h"
#include "platform/foundation/Json.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using rendering_testing::ScopedResources;

namespace {

// A stand-in for markdown-it: `markdownit` records its options, and every method of the parser
// object records its arguments (their count, types and values).
constexpr const char* kRecordingEngine = R"JS(
var calls = [], envs = [];
function record(name, args) {
  args = Array.prototype.slice.call(args);
  calls.push({method: name, count: args.length,
              types: args.map(function (a) { return typeof a; }), args: args});
  return args;
}
function markdownit(options) {
  record('markdownit', arguments);
  var md = {};
  ['render', 'renderInline', 'parse', 'parseInline', 'use', 'enable', 'disable'].forEach(function (m) {
    md[m] = function () {
      var args = record(m, arguments);
      if (m === 'render' && args[0] === 'throw') throw new Error('render failed');
      if (args.length > 1 && typeof args[1] === 'object') envs.push(args[1]);
      if (m === 'parse' || m === 'parseInline') return [{type: 'text', content: args[0]}];
      return m + ':' + args[0];
    };
  });
  return md;
}
)JS";

pf::Value calls(MarkdownItJS::Parser& p) {
  return p.context()->global("calls").to_value();
}
pf::Value last_call(MarkdownItJS::Parser& p) {
  auto all = calls(p);
  return all.as_array().back();
}

}  // namespace

TEST(MarkdownItBridge, NewReadsTheDefaultFileAndHandsTheOptionsOn) {
  ScopedResources res;
  res.write("markdown-it.min.js", kRecordingEngine);
  MarkdownItJS::Parser parser;
  auto first = calls(parser).at(0);
  EXPECT_EQ(first["method"], pf::Value("markdownit"));
  EXPECT_EQ(first["args"].at(0),
            pf::Value(pf::Dictionary{{"file", pf::Value("markdown-it.min.js")}}));

  res.write("js/engine.js", kRecordingEngine);
  MarkdownItJS::Parser with_options(
      pf::Dictionary{{"html", pf::Value(true)}, {"file", pf::Value("js/engine.js")}});
  auto options = calls(with_options).at(0)["args"].at(0);
  // The file stays first and is handed on beside markdown-it's own options.
  EXPECT_EQ(options.as_dictionary().keys(), (std::vector<std::string>{"file", "html"}));
  EXPECT_EQ(options["file"], pf::Value("js/engine.js"));
  EXPECT_EQ(options["html"], pf::Value(true));
}

TEST(MarkdownItBridge, TheStatementIsAppendedToTheFileAsOneScript) {
  ScopedResources res;
  // A file ending in a line comment swallows the statement that follows it directly.
  std::string engine = kRecordingEngine;
  engine.append("// no line break at the end");
  res.write("markdown-it.min.js", engine);
  radodora::testing::LogCapture log;
  MarkdownItJS::Parser parser;
  EXPECT_TRUE(parser.context()->global("md").is_undefined());
  EXPECT_EQ(parser.render("text"), "");
  // A method of undefined: the engine's TypeError, logged.
  EXPECT_TRUE(log.contains("MarkdownIt: TypeError"));
}

TEST(MarkdownItBridge, ForwardsCallsWithTheirArguments) {
  ScopedResources res;
  res.write("markdown-it.min.js", kRecordingEngine);
  res.write("plugin.js", "function markdownitDeflist() {}");
  MarkdownItJS::Parser parser;
  auto& ctx = *parser.context();

  // Texts go over as values, never as script text.
  const std::string tricky = "\"); throw 1; //\n\u2028 é";
  EXPECT_EQ(parser.render(tricky), "render:" + tricky);
  EXPECT_EQ(parser.to_html("b"), "render:b");
  EXPECT_EQ(parser.render_inline("c"), "renderInline:c");
  // Without an environment every call gets a new empty object.
  EXPECT_TRUE(
      ctx.evaluate_script("envs.length === 3 && envs[0] !== envs[1] && envs[1] !== envs[2] && "
                          "Object.keys(envs[0]).length === 0")
          .to_bool());
  parser.render("d", pf::Dictionary{{"x", pf::Value(1)}});
  EXPECT_EQ(last_call(parser)["args"].at(1), pf::Value(pf::Dictionary{{"x", pf::Value(1)}}));

  // parse gets the text alone, parse_inline an environment as well.
  auto tokens = parser.parse("p");
  EXPECT_EQ(last_call(parser)["count"], pf::Value(1));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0]["content"], pf::Value("p"));
  parser.parse_inline("q");
  EXPECT_EQ(last_call(parser)["count"], pf::Value(2));
  EXPECT_EQ(last_call(parser)["args"].at(1), pf::Value(pf::Dictionary{}));

  // use: the global's value, then the further values converted.
  parser.load("plugin.js");
  parser.use("markdownitDeflist");
  EXPECT_EQ(last_call(parser)["types"], pf::Value(pf::Array{pf::Value("function")}));
  parser.use("markdownitDeflist", {pf::Value(pf::Dictionary{{"divWrap", pf::Value(true)}})});
  EXPECT_EQ(last_call(parser)["count"], pf::Value(2));
  EXPECT_EQ(last_call(parser)["args"].at(1),
            pf::Value(pf::Dictionary{{"divWrap", pf::Value(true)}}));
  parser.use("noSuchPlugin");
  EXPECT_EQ(last_call(parser)["types"], pf::Value(pf::Array{pf::Value("undefined")}));

  // enable and disable: the list and the flag.
  const pf::Value rules(pf::Array{pf::Value("math"), pf::Value("texMath")});
  parser.enable(rules, false);
  EXPECT_EQ(last_call(parser)["method"], pf::Value("enable"));
  EXPECT_EQ(last_call(parser)["args"], pf::Value(pf::Array{rules, pf::Value(false)}));
  parser.disable(pf::Value("math"), true);
  EXPECT_EQ(last_call(parser)["args"], pf::Value(pf::Array{pf::Value("math"), pf::Value(true)}));

  // run may replace md; the next call uses the new one.
  parser.run("md = {render: function (t) { return 'new:' + t; }};");
  EXPECT_EQ(parser.render("x"), "new:x");
}

TEST(MarkdownItBridge, ScriptExceptionsAreLoggedAndRenderStillAnswersAString) {
  ScopedResources res;
  res.write("markdown-it.min.js", kRecordingEngine);
  MarkdownItJS::Parser parser;
  radodora::testing::LogCapture log;
  EXPECT_EQ(parser.render("throw"), "");
  EXPECT_EQ(log.count("MarkdownIt: Error: render failed"), 1u);
  parser.run("undefinedFunction()");
  EXPECT_TRUE(log.contains("MarkdownIt: ReferenceError"));
  EXPECT_EQ(parser.render("after"), "render:after");
}

TEST(MarkdownItBridge, MissingFilesAndOptionsWithoutJsonRaise) {
  ScopedResources res;
  EXPECT_THROW(MarkdownItJS::Parser(), platform::js::ScriptFileError);

  res.write("markdown-it.min.js", kRecordingEngine);
  EXPECT_THROW(MarkdownItJS::Parser(pf::Dictionary{{"data", pf::Value(pf::Data("x"))}}),
               pf::JsonError);

  MarkdownItJS::Parser parser;
  EXPECT_THROW(parser.load("js/missing-plugin.js"), platform::js::ScriptFileError);
  EXPECT_EQ(parser.render("still"), "render:still");
}
