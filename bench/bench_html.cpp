// Parse, select and serialise a page of about 1 MB, the way the renderer's filter chain does:
// a note rendered to HTML (headings, paragraphs with links and images, code, lists, tables).
#include <benchmark/benchmark.h>

#include <string>

#include "libs/zunafel/DocumentFragment.h"
#include "libs/zunafel/Pipeline.h"
#include "libs/zunafel/pipeline/AbsoluteSourceFilter.h"
#include "libs/zunafel/pipeline/HttpsFilter.h"
#include "libs/zunafel/pipeline/ImageMaxWidthFilter.h"

namespace pf = platform::foundation;
using Zunafel::DocumentFragment;
using Zunafel::KeyedRecord;
using Zunafel::Pipeline;

namespace {

// One section of a rendered note, about 1.4 KB.
std::string section(int i) {
  // The number goes into the id, heading, link, image, alt text and function name, so no two
  // sections are the same text.
  const std::string n = std::to_string(i);
  // The markup mixes character references, valueless attributes such as checked, and void elements
  // such as img, so parsing and serialising meet more than plain tags. BM_Select's count rests on
  // this markup: adding or removing a link, image or code element here changes it.
  return "<h2 id=\"section-" + n + "\">Section " + n +
         " &amp; more</h2>\n"
         "<p>Some <em>emphasis</em>, <strong>strong text</strong> and a "
         "<a href=\"http://example.com/page/" +
         n +
         "\">link</a> to a page, with a&nbsp;non-breaking space and &lt;escaped&gt; text.</p>\n"
         "<p><img src=\"images/pic-" +
         n + ".png\" alt=\"Picture &quot;" + n +
         "&quot;\"> and <a href=\"Other%20Note.md#top\">a local note</a>.</p>\n"
         "<pre><code class=\"language-js\">function f" +
         n +
         "(a, b) {\n  return a &lt; b &amp;&amp; b &gt; 0;\n}\n</code></pre>\n"
         "<ul>\n<li class=\"task\"><input type=\"checkbox\" checked disabled> done</li>\n"
         "<li>Item with <code>#fff</code> colour</li>\n<li>Item three</li>\n</ul>\n"
         "<table>\n<thead><tr><th>Name</th><th align=\"right\">Value</th></tr></thead>\n"
         "<tbody><tr><td>alpha</td><td>1</td></tr><tr><td>beta</td><td>2</td></tr></tbody>\n"
         "</table>\n<blockquote>\n<p>A quotation with a <a href=\"https://example.org/q\">"
         "secure link</a>.</p>\n</blockquote>\n";
}

// The text is built on the first call and kept until the program ends, so all the benchmarks here
// work on the same bytes and the returned reference stays valid.
const std::string& page() {
  static const std::string text = [] {
    std::string out = "<style>p { margin: 0; }</style>\n";
    // The size is tested before a section is added, so the page ends on a whole section and passes
    // 1 MiB by less than one section.
    for (int i = 0; out.size() < 1024 * 1024; ++i)
      out += section(i);
    return out;
  }();
  return text;
}

void BM_Parse(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(DocumentFragment::parse(page()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Select(benchmark::State& state) {
  // Parsed outside the loop, so only the selector queries are timed.
  auto doc = DocumentFragment::parse(page());
  size_t found = 0;
  for (auto _ : state) {
    // Assigned, not summed over iterations. Each section gives 9: three links with href, one
    // image, two code elements, one link with the http prefix, and two from the last group (the
    // quotation's link and the checkbox). A link that matches two selectors counts twice.
    found = doc->css("a[href]").size() + doc->css("img[src]").size() + doc->css("code").size() +
            doc->css("a[href^=\"http://example.com\"]").size() +
            doc->css("blockquote > p a, li.task input").size();
  }
  state.counters["elements"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_Select)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
  auto doc = DocumentFragment::parse(page());
  size_t bytes = 0;
  for (auto _ : state) {
    // The same tree is serialised each time. The rate below is taken from the length of this
    // output, which need not equal the page's.
    auto html = doc->to_html();
    bytes = html.size();
    benchmark::DoNotOptimize(html);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// The whole road of a page: parse once, three filters that select and change, serialise.
void BM_PipelineRun(benchmark::State& state) {
  Pipeline pipeline({Pipeline::filter_class<Pipeline::AbsoluteSourceFilter>(),
                     Pipeline::filter_class<Pipeline::ImageMaxWidthFilter>(),
                     Pipeline::filter_class<Pipeline::HttpsFilter>()});
  // The pipeline and this context are made once and reused by all iterations, so their
  // construction is not timed.
  auto context = KeyedRecord::create({{"image_base_url", pf::Value("http://example.com")},
                                      {"image_subpage_url", "http://example.com/notes/"},
                                      {"http_url", "http://example.com"}});
  for (auto _ : state) {
    // The page goes in as text, so each run starts from unfiltered input and pays for its own
    // parse.
    auto result = pipeline.call(pf::Value(page()), context);
    benchmark::DoNotOptimize(DocumentFragment::from_value(result->get("output"))->to_html());
  }
  // Counted on the input page, as in BM_Parse, not on the filtered output.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page().size()));
}
BENCHMARK(BM_PipelineRun)->Unit(benchmark::kMillisecond);

}  // namespace
