// The renderer's output against what the same markdown-it, plugins and options make in node of the
// same text (fixtures/markdown: cases.json in, expected.json made once by make_fixtures.js).
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "platform/foundation/Json.h"
#include "tests/common/vezodazi_zazivu/helpers/RenderingTestSupport.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using namespace rendering_testing;

namespace {

std::string fixture_dir() {
  return radodora::testing::source_dir() +
         "/tests/common/vezodazi_zazivu/helpers/fixtures/markdown";
}

pf::Value load_json(const std::string& name) {
  return pf::Json::parse(read_file(fixture_dir() + "/" + name));
}

// The bytes of a case given in hexadecimal (`text_hex`: bytes that need not be UTF-8).
std::string hex_bytes(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// What the application renders for a case: the note's content without its front matter where the
// case has one, else the text (nil for a null text; the raw bytes of a case given as bytes).
std::string render_case(MarkdownRenderer& renderer, const pf::Value& c) {
  if (c["text_hex"].is_string()) return renderer.to_html(hex_bytes(c["text_hex"].as_string()));
  const pf::Value& text = c["text"];
  if (c["front_matter"].truthy()) {
    auto split = MarkdownTransforms::FrontMatter::content_with_metadata(text.as_string());
    return renderer.to_html(split.content);
  }
  if (text.is_nil()) return renderer.to_html(std::nullopt);
  return renderer.to_html(text.as_string());
}

}  // namespace

TEST(MarkdownFixtures, RendererMatchesMarkdownItInNode) {
  const pf::Value cases = load_json("cases.json");
  const pf::Value expected = load_json("expected.json");
  ASSERT_TRUE(cases.is_array());
  ASSERT_FALSE(cases.as_array().empty());
  for (const auto& c : cases.as_array()) {
    const std::string name = c["name"].as_string();
    SCOPED_TRACE(name);
    ASSERT_TRUE(expected[name].is_string()) << "no expected output: run make_fixtures.js";
    set_mathjax(c["mathjax"].truthy());
    // A fresh engine per case, as in node: the checkbox plugin numbers boxes for an engine's life.
    MarkdownRenderer renderer;
    EXPECT_EQ(render_case(renderer, c), expected[name].as_string());
  }
}

TEST(MarkdownFixtures, OneEngineSwitchesMathAtEveryConversion) {
  const pf::Value expected = load_json("expected.json");
  const pf::Value cases = load_json("cases.json");
  std::string math_text;
  for (const auto& c : cases.as_array())
    if (c["name"] == pf::Value("math_on")) math_text = c["text"].as_string();
  ASSERT_FALSE(math_text.empty());
  MarkdownRenderer renderer;
  for (bool on : {true, false, true, false}) {
    set_mathjax(on);
    EXPECT_EQ(renderer.to_html(math_text), expected[on ? "math_on" : "math_off"].as_string());
  }
}

TEST(MarkdownFixtures, EightThreadsRenderingAtOnceGetIdenticalOutput) {
  // Every plugin but the checkboxes, whose numbering runs on across an engine's conversions.
  std::string text;
  const pf::Value cases = load_json("cases.json");
  for (const auto& c : cases.as_array())
    if (c["text"].is_string() && !c["front_matter"].truthy() && c["name"] != pf::Value("checkbox"))
      text += c["text"].as_string() + "\n\n";
  set_mathjax(true);
  auto renderer = MarkdownRenderer::instance();
  const std::string reference = renderer->to_html(text);
  ASSERT_GT(reference.size(), 1000u);

  constexpr int kThreads = 8;
  constexpr int kRounds = 10;
  std::vector<std::vector<std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i)
        results[t].push_back(MarkdownRenderer::instance()->to_html(text));
    });
  }
  for (auto& th : threads)
    th.join();
  for (const auto& per_thread : results)
    for (const auto& html : per_thread)
      EXPECT_EQ(html, reference);
}

TEST(MarkdownFixtures, ConcurrentConversionsAreEachWhole) {
  // The checkbox plugin numbers boxes across an engine's conversions, so the numbers show how
  // conversions interleaved: each one must hold a run of consecutive numbers of its own.
  const std::string text = "[ ] a\n\n[ ] b\n\n[x] c\n\n[ ] d\n";
  MarkdownRenderer renderer;
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  std::vector<std::vector<std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i)
        results[t].push_back(renderer.to_html(text));
    });
  }
  for (auto& th : threads)
    th.join();
  std::set<int> firsts;
  for (const auto& per_thread : results) {
    for (const auto& html : per_thread) {
      std::vector<int> ids;
      for (size_t pos = 0; (pos = html.find("id=\"checkbox", pos)) != std::string::npos;)
        ids.push_back(std::stoi(html.substr(pos += 12)));
      ASSERT_EQ(ids.size(), 4u);
      for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[0] + static_cast<int>(i));
      EXPECT_EQ(ids[0] % 4, 0);
      firsts.insert(ids[0]);
    }
  }
  EXPECT_EQ(firsts.size(), static_cast<size_t>(kThreads * kRounds));
}
