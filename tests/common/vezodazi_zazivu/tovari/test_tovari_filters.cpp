// The application's HTML filters and their chain: local links and images, embedded images, colour
// chips, the chain's order and its lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/tovari/FilterArray.h"
#include "common/vezodazi_zazivu/tovari/filters/Filters.h"
#include "common/vezodazi_zazivu/tovari/filters/LocalReferenceFilters.h"
#include "common/vezodazi_zazivu/tovari/filters/kelbor/ColorFilter.h"
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"
#include "libs/zunafel/pipeline/ImageFilter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
namespace fs = std::filesystem;
using namespace Tovari;
using ZP = Zunafel::Pipeline;

namespace {

// Sets both keys even when a caller gives one argument: the second is then a null value, which the
// embedding filter treats as switched off. The record is frozen before it is handed out, so a
// filter receives settings it is meant to read and not to write.
Zunafel::RecordRef context(pf::Value base_path, pf::Value embed = pf::Value()) {
  auto c = Zunafel::KeyedRecord::create();
  c->set("base_path", std::move(base_path));
  c->set("embed_local_images", std::move(embed));
  c->freeze();
  return c;
}

// A chain or filter may answer either a parsed fragment or plain text. from_value gives nothing
// for a value that is no fragment, and the text is then taken as it is, so both kinds can be
// compared as strings.
std::string body_of(const pf::Value& output) {
  auto fragment = Zunafel::DocumentFragment::from_value(output);
  return fragment ? fragment->to_html() : output.to_s();
}

std::string run(const ZP::FilterClass& filter, const std::string& html,
                const Zunafel::RecordRef& ctx) {
  return body_of(filter.call(pf::Value(html), ctx));
}

// The attribute after the filter ran over one element holding the reference (set on the parsed
// element, so that the reference reaches the filter exactly as written).
std::string attribute_after(const ZP::FilterClass& filter, const std::string& element,
                            const std::string& attribute, const std::string& reference,
                            const Zunafel::RecordRef& ctx) {
  // The element must hold a match for the selector, because front() is called without a check. An
  // attribute other than href is looked up on an img element.
  auto doc = Zunafel::DocumentFragment::parse(element);
  auto node = doc->css(attribute == "href" ? "a" : "img").front();
  node->set_attribute(attribute, reference);
  // The answer of the call is dropped. The result is read from the node fetched before it, which
  // works because the filter changes the given document in place; a filter that answered a new
  // document would seem to do nothing here.
  filter.call(pf::Value(doc), ctx);
  // The marker tells a removed attribute from an empty one, which matters because the empty
  // reference is itself a case and has to come back as an empty string.
  return node->attribute(attribute).value_or("<none>");
}

// A valid one-pixel PNG.
const std::string kPng = std::string(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\r"
    "IDATx\x9c"
    "c\xf8\x0f\0\0\x01\x01\x01\0\x18\xdd\x8d\xb0\0\0\0\0IEND\xae"
    "B`\x82",
    67);

// Builds the expected URI with the base64 text broken into lines of 64 characters. The 67 bytes of
// kPng encode to 23 groups of 4, so 92 characters: one line of 64, a newline, then 28.
std::string data_uri(const std::string& type, const std::string& bytes) {
  const std::string encoded = pf::Data(bytes).base64();
  std::string out = "data:" + type + ";base64,";
  // The newline goes in front of a line and is skipped for the first, so there is none after the
  // last line, even when the encoded length is an exact multiple of 64.
  for (size_t i = 0; i < encoded.size(); i += 64)
    out += (i ? "\n" : "") + encoded.substr(i, 64);
  return out;
}

// The standard defaults are shared by the whole process and the value outlives the test that sets
// it. A test whose result depends on colour chips therefore sets it first instead of relying on
// the order in which tests run.
void set_kelbor(bool on) {
  pf::UserDefaults::standard()->set_object(pf::Value(on), "markdown_kelbor");
}

}  // namespace

// The base is a folder, not a document, so \"../Tasks.md\" against /Users/me/Notes gives
// /Users/me/Tasks.md. Host, query and fragment are dropped, and climbing above the root stops at
// the root. The base is a plain path whose blank has to be escaped, while the reference is already
// in URL form, so its %20 or %23 must not be escaped a second time.
TEST(LocalReferenceFilters, ReferencesWithoutASchemeBecomeFileUrls) {
  const auto& links = ZP::filter_class<Filters::RewriteLocalLinksFilter>();
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  } cases[] = {
      {"/Users/me/Notes", "Other%20Note.md", "file:///Users/me/Notes/Other%20Note.md"},
      {"/Users/me/Notes", "img/pic.png", "file:///Users/me/Notes/img/pic.png"},
      {"/Users/me/Notes", "../Tasks.md", "file:///Users/me/Tasks.md"},
      {"/Users/me/Notes", "/tmp/a.png", "file:///tmp/a.png"},
      {"/Users/me/My Notes", "a.png", "file:///Users/me/My%20Notes/a.png"},
      {"/Users/me/Notes", "Note.md?x=1#top", "file:///Users/me/Notes/Note.md"},
      {"/Users/me/Notes", "//host/share/x.md", "file:///share/x.md"},
      {"/Users/me/Notes", "../../../../../x.md", "file:///x.md"},
      {"/Users/me/Notes", "./a/./b/../c.md", "file:///Users/me/Notes/a/c.md"},
      {"/Users/me/Notes", "sub/", "file:///Users/me/Notes/sub/"},
      {"/Users/me/Notes", "a/./b.md", "file:///Users/me/Notes/a/b.md"},
      {"/Users/me/Notes", "sub/.", "file:///Users/me/Notes/sub/"},
      {"/Users/me/Notes", "a/..", "file:///Users/me/Notes/"},
      {"/Users/me/Notes", ".hidden/..a/x.", "file:///Users/me/Notes/.hidden/..a/x."},
      {"/Users/me/Notes", "%C3%BCber.md", "file:///Users/me/Notes/%C3%BCber.md"},
      {"/Users/me/Notes", "a%23b%3F.md", "file:///Users/me/Notes/a%23b%3F.md"},
      {"/", "a.md", "file:///a.md"},
      // Left as written: a scheme of any kind, no valid reference, an empty path.
      {"/Users/me/Notes", "http://example.org/a", "http://example.org/a"},
      {"/Users/me/Notes", "https://example.org/a", "https://example.org/a"},
      {"/Users/me/Notes", "mailto:me@example.org", "mailto:me@example.org"},
      {"/Users/me/Notes", "file:///etc/x", "file:///etc/x"},
      {"/Users/me/Notes", "x-coredata://U/Note/p1?cmd=show", "x-coredata://U/Note/p1?cmd=show"},
      {"/Users/me/Notes", "a b.md", "a b.md"},
      {"/Users/me/Notes", "50%.md", "50%.md"},
      {"/Users/me/Notes", "#fn1", "#fn1"},
      {"/Users/me/Notes", "#", "#"},
      {"/Users/me/Notes", "#a b", "#a b"},
      {"/Users/me/Notes", "#a/b.md", "#a/b.md"},
      {"/Users/me/Notes", "HTTPS://E.ORG/A", "HTTPS://E.ORG/A"},
      {"/Users/me/Notes", "a+b-c.d:rest", "a+b-c.d:rest"},
      {"/Users/me/Notes", "note:1.md", "note:1.md"},
      // Not a scheme: a path whose folder names hold a colon or start with a digit.
      {"/Users/me/Notes", "sub/a:b.md", "file:///Users/me/Notes/sub/a:b.md"},
      {"/Users/me/Notes", "2024-notes/x.md", "file:///Users/me/Notes/2024-notes/x.md"},
      {"/Users/me/Notes", "a_b:c.md", "a_b:c.md"},
      {"/Users/me/Notes", "?cmd=show", "?cmd=show"},
      {"/Users/me/Notes", "", ""},
  };
  // Each row is run through the links filter alone. The trace names the base and the reference,
  // since the expectation by itself would not say which row failed.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.reference);
    EXPECT_EQ(attribute_after(links, "<a href=\"\">l</a>", "href", c.reference,
                              context(pf::Value(c.base))),
              c.expected);
  }
}

// Plain references and plain results skip the URL parse and the URL maker; every answer must be
// the one those give. Written cases for the edges of the plain bytes, then generated references
// of plain bytes mixed with the ones that make the parser or the maker matter.
TEST(LocalReferenceFilters, PlainReferencesResolveAsTheUrlParseResolvesThem) {
  // The bases cover what can go wrong on the base's side: the root, bytes that need escaping, a
  // percent sign that starts no escape, the URL delimiters ? and #, a doubled slash, a relative
  // folder and an empty one. An otherwise plain reference must still come out right against these.
  const std::vector<std::string> bases{"/Users/me/Notes", "/", "/a b/ü", "/x%y/", "/q?r#s",
                                       "//srv/share", "notes", ""};
  // These are mostly dot segments in each position, empty segments, leading slashes, and single
  // punctuation characters that a check for plain bytes could wrongly let through or refuse.
  std::vector<std::string> references{
      "a.md", "~me/a.md", "a_b-c.d", "a//b.md", "a/", "/", "//", "///x", "//host/x.md",
      ".", "..", "./", "../", "a/.", "a/..", "/./a", "/a/../../b", ".hidden/.x", "..a/b..",
      "a/.../b", "a/b/./../c", "A-Z_0-9~.md", "a.md#top", "a.md?x", "a%2Fb", "a:b", "a@b",
      "a+b", "(a)", "a;b", "a=b", "a,b", "a!b", "a$b", "a'b", "a*b", "a&b", "a\\b", "ü.md"};
  // The fixed seed makes the generated references the same on each run with the same standard
  // library, so a failure can be repeated.
  std::mt19937 random(7);
  // The letter a, the dot and the slash are listed twice so that \"..\" and \"//\" turn up often.
  // Picks are made byte by byte, so the two bytes of the last letter also occur apart and give
  // text that is not valid UTF-8.
  const std::string alphabet = "aab..~-_//%:?#@+ \xc3\xbc";
  // Both ends of these distributions are inclusive, hence size() - 1 for the index; the shortest
  // generated reference has one byte, so the empty one is not among them.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1), length(1, 10);
  for (int n = 0; n < 3000; ++n) {
    std::string reference;
    for (size_t k = length(random); k > 0; --k)
      reference += alphabet[pick(random)];
    references.push_back(reference);
  }
  int plain_rewritten = 0;
  for (const auto& base : bases)
    for (const auto& reference : references) {
      SCOPED_TRACE("base \"" + base + "\" reference \"" + reference + "\"");
      // The answer can be absent, for a reference that is to be left as written. The comparison
      // covers that too: both functions must refuse the same references, not just agree on the
      // URLs they make.
      const auto url = Filters::local_file_url(reference, base);
      // Asserting ends the test at the first difference. With more than 24000 pairs of base and
      // reference, a plain expectation could bury the first failure under thousands of others.
      ASSERT_EQ(url, Filters::detail::local_file_url_parsed(reference, base));
      // Adds one when a URL was made and the reference has no byte outside the plain set: \"a/b\"
      // counts, \"a%2Fb\" does not. Without this count the test would still pass if the generator
      // hardly produced any plain references.
      plain_rewritten += url && reference.find_first_not_of(
                                    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/") ==
                                    std::string::npos;
    }
  // The plain roads were taken, and checked, many times.
  EXPECT_GT(plain_rewritten, 1000);
}

// The sample holds a link, an image and an anchor without href, so each filter has something it
// must leave alone. It is written just as the serialiser writes it, which lets unchanged output be
// compared with the input text.
TEST(LocalReferenceFilters, EachFilterHandlesOnlyItsElementsAndOnlyWithABase) {
  const std::string html =
      "<p><a href=\"a.md\">a</a> <img src=\"i.png\" alt=\"\"> <a name=\"n\">x</a></p>";
  const auto& links = ZP::filter_class<Filters::RewriteLocalLinksFilter>();
  const auto& images = ZP::filter_class<Filters::RewriteLocalImagesFilter>();
  EXPECT_EQ(run(links, html, context(pf::Value("/n"))),
            "<p><a href=\"file:///n/a.md\">a</a> <img src=\"i.png\" alt=\"\"> <a "
            "name=\"n\">x</a></p>");
  EXPECT_EQ(run(images, html, context(pf::Value("/n"))),
            "<p><a href=\"a.md\">a</a> <img src=\"file:///n/i.png\" alt=\"\"> <a "
            "name=\"n\">x</a></p>");
  // A page made from a string of Markdown has no base: everything stays as markdown-it wrote it.
  for (const pf::Value& base : {pf::Value(), pf::Value(false)}) {
    // A null base and a false one both mean that there is no folder to resolve against, and
    // neither may be read as a path.
    EXPECT_EQ(run(links, html, context(base)), html);
    EXPECT_EQ(run(images, html, context(base)), html);
  }
}

class EmbeddedImages : public ::testing::Test {
 protected:
  std::string folder_ = radodora::testing::fixture_folder("images");
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    radodora::testing::write_file(path, bytes);
    return path;
  }
  // Runs the embedding filter alone. The base is a folder that plays no part in the results: this
  // filter acts on file URLs, and a relative source such as \"pic.png\" is left as it is, not
  // looked up under the base.
  std::string embedded(const std::string& src, pf::Value embed = pf::Value(true)) {
    return attribute_after(ZP::filter_class<Filters::EmbeddedImageFilter>(), "<img src=\"\">",
                           "src", src, context(pf::Value("/ignored"), std::move(embed)));
  }
};

TEST_F(EmbeddedImages, ImageFilesBecomeDataUris) {
  const std::string png = write("pic.png", kPng);
  const std::string uri = data_uri("image/png", kPng);
  ASSERT_NE(uri.find('\n'), std::string::npos);  // 67 bytes: more than one line of 64
  EXPECT_EQ(embedded("file://" + png), uri);
  // The host of a file URL is not used, and escapes are read.
  write("my pic.png", kPng);
  EXPECT_EQ(embedded("file://somehost" + folder_ + "/my%20pic.png"), uri);
  // The type in the URI has to be the one for SVG, which has no binary signature like PNG.
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  const std::string svg = write("v.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  EXPECT_EQ(embedded("file://" + svg).rfind("data:image/svg+xml;base64,", 0), 0u);
}

// Each source has to come back unchanged, which is how the filter declines. The cases are wrong
// content, too large, not a regular file, missing, not a file URL, and a URL with a broken escape.
TEST_F(EmbeddedImages, EverythingElseStaysALink) {
  const std::string text = write("secret.txt", "not an image");
  const std::string plain = write("id_key", "-----BEGIN KEY-----\nabc\n");
  const std::string big = write("big.png", kPng);
  // Growing the file by resizing keeps the valid PNG header and fills the rest with zero bytes, so
  // size is the only reason left to refuse it.
  fs::resize_file(big, Filters::EmbeddedImageFilter::kMaxEmbeddedImageBytes + 1);
  // An ordinary open for reading waits on a FIFO until a writer comes, and none does here. A
  // filter that opened the path before finding out what kind of file it is would hang the test
  // instead of failing it.
  const std::string fifo = folder_ + "/pipe.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Named like pictures, holding a key: the name decides nothing.
  const std::string named = write("key.png", "-----BEGIN KEY-----\nabc\n");
  // The link has a picture's name while its target holds a key and has no extension. The decision
  // must therefore rest on what is read, not on the name in the URL.
  const std::string link = folder_ + "/link.png";
  fs::create_symlink(plain, link);
  radodora::testing::LogCapture log;
  // A braced list in a range loop needs all its elements to have one type. The concatenations are
  // already std::string, so the bare literals are wrapped to match them.
  for (const std::string& src :
       {"file://" + text, "file://" + plain, "file://" + big, "file://" + fifo, "file://" + folder_,
        "file://" + named, "file://" + link,
        "file://" + folder_ + "/missing.png", std::string("http://example.org/a.png"),
        std::string("https://example.org/a.png"), std::string("pic.png"),
        std::string("data:image/png;base64,AAAA"), std::string("file:///a%zz.png")}) {
    SCOPED_TRACE(src);
    EXPECT_EQ(embedded(src), src);
  }
  // Declining is an ordinary outcome and must be silent. The capture was started before the loop,
  // so a message from any of the sources above would show here.
  EXPECT_TRUE(log.messages().empty());
  // Switched off, nothing is embedded.
  const std::string png = write("pic.png", kPng);
  // The same kind of file is embedded when the setting is true, so only the setting can make the
  // difference. Absent counts as off, just like false.
  EXPECT_EQ(embedded("file://" + png, pf::Value(false)), "file://" + png);
  EXPECT_EQ(embedded("file://" + png, pf::Value()), "file://" + png);
}

// The limit is inclusive: a file of exactly that many bytes is embedded, while one byte more, as
// in the test before, leaves the link. Only the start of the URI is compared, as the rest is
// padding.
TEST_F(EmbeddedImages, AnImageAtTheLimitIsStillEmbedded) {
  const std::string png = write("limit.png", kPng);
  fs::resize_file(png, Filters::EmbeddedImageFilter::kMaxEmbeddedImageBytes);
  EXPECT_EQ(embedded("file://" + png).rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
}

// Shows why the order of the two image filters matters. \"pic.png\" must first become a file URL,
// since the embedding filter ignores relative sources. \"gone.png\" passes the first step and is
// refused by the second, so it ends as a file URL and not as it was written.
TEST_F(EmbeddedImages, TheChainMakesARelativeImageAFileUrlThenEmbedsIt) {
  write("pic.png", kPng);
  auto result = Tovari::Pipeline::MarkdownPipeline::call(
      pf::Value("<p><img src=\"pic.png\" alt=\"p\"><img src=\"gone.png\" alt=\"g\"></p>"),
      context(pf::Value(folder_), pf::Value(true)));
  EXPECT_EQ(body_of(result->get("output")), "<p><img src=\"" + data_uri("image/png", kPng) +
                                                "\" alt=\"p\"><img src=\"file://" + folder_ +
                                                "/gone.png\" alt=\"g\"></p>");
}

TEST(ColorChips, ColourLiterals) {
  // The whole text must be a literal. Hex forms have 3, 4, 6 or 8 digits; rgb and rgba, like hsl
  // and hsla, take an optional alpha alike; white space may follow a comma, and letter case does
  // not matter.
  const char* chips[] = {"#fff",
                         "#FFF",
                         "#ffff",
                         "#ffffff",
                         "#ffffffff",
                         "#A1b2C3",
                         "rgb(255, 255, 255)",
                         "RGBA(0,0,0,0.5)",
                         "rgba(0,0,0,.5)",
                         "rgba(0,0,0,1.0)",
                         "rgba(0,0,0,50%)",
                         "rgba(0,0,0,100%)",
                         "rgb(0,0,0,0.5)",
                         "rgba(0,0,0)",
                         "rgb(10%, 20%, 100%)",
                         "rgb(0,\t0,\n0)",
                         "hsl(120, 100%, 50%)",
                         "hsl(120deg,100%,50%)",
                         "HSL(-1.5rad,0%,0%)",
                         "hsla(0,0%,0%,0.3)",
                         "hsl(.5RAD,1%,2%)",
                         "rgb(199,249,200)"};
  // Near misses, most of them breaking a single rule: 5 hex digits, a channel of 256, numbers
  // mixed with percentages, a blank after the bracket or before a comma, an alpha above 1 or
  // ending in a dot, and a fractional hue without a unit, although \"-1.5rad\" is accepted.
  const char* plain[] = {"#fffff",
                         "#ggg",
                         "#ff",
                         "fff",
                         "rgb(256,0,0)",
                         "rgb(0,50%,100%)",
                         "rgb( 0,0,0)",
                         "rgb(0 ,0,0)",
                         "rgba(0,0,0,1.5)",
                         "rgba(0,0,0,0.)",
                         "rgba(0,0,0,101%)",
                         "hsl(1.5,0%,0%)",
                         "hsl(120,100,50)",
                         " #fff",
                         "#fff;",
                         "color: #fff",
                         "#fff\n",
                         "rgb(0,0,0",
                         "",
                         "hsl(1e2,0%,0%)"};
  for (const char* c : chips) {
    SCOPED_TRACE(c);
    // The parser gives back the text exactly as written, without changing case or spacing, and the
    // chip uses it in that form.
    EXPECT_EQ(Filters::Kelbor::ColorParser::parse(c), std::optional<std::string>(c));
  }
  for (const char* c : plain) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Filters::Kelbor::ColorParser::parse(c), std::nullopt);
  }
}

// The chip is added inside the code element, after its text. The code block gets none because its
// text ends in a newline, which the parser refuses. One filter object serves both runs, so the
// setting must be read at the call and not kept from an earlier one.
TEST(ColorChips, ChipFollowsTheColourWhenKelborIsOn) {
  const auto& filter = ZP::filter_class<Filters::Kelbor::ColorFilter>();
  const std::string html =
      "<p><code>#F00</code> <code>rgb(0, 0, 0)</code> <code>red</code></p>"
      "<pre><code>#fff\n</code></pre>";
  set_kelbor(false);
  EXPECT_EQ(run(filter, html, context(pf::Value())), html);
  set_kelbor(true);
  EXPECT_EQ(run(filter, html, context(pf::Value())),
            "<p><code>#F00<span class=\"gfm-color_chip\"><span style=\"background-color: "
            "#F00;\"></span></span></code> <code>rgb(0, 0, 0)<span class=\"gfm-color_chip\"><span "
            "style=\"background-color: rgb(0, 0, 0);\"></span></span></code> <code>red</code></p>"
            "<pre><code>#fff\n</code></pre>");
}

// The image rewriter has to stand before the embedding filter, which takes only file URLs. The
// list and the pipeline object are each made once and shared, which is why addresses are compared
// here and not just contents.
TEST(FilterChain, MarkdownPipelineRunsItsFourFiltersInOrder) {
  using Tovari::Pipeline::BasePipeline;
  using Tovari::Pipeline::MarkdownPipeline;
  const FilterArray& filters = MarkdownPipeline::filters();
  EXPECT_EQ(&filters, &MarkdownPipeline::filters());
  // Asserted, not expected, because the lines below index the list up to 3.
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_EQ(filters[0]->name(), "Tovari::Filters::RewriteLocalLinksFilter");
  EXPECT_EQ(filters[1]->name(), "Tovari::Filters::RewriteLocalImagesFilter");
  EXPECT_EQ(filters[2]->name(), "Tovari::Filters::EmbeddedImageFilter");
  EXPECT_EQ(filters[3]->name(), "Tovari::Filters::Kelbor::ColorFilter");
  EXPECT_EQ(MarkdownPipeline::html_pipeline().filters(), filters);
  EXPECT_EQ(&MarkdownPipeline::html_pipeline(), &MarkdownPipeline::html_pipeline());
  // Each pipeline class must have an object of its own. If the derived class shared the one of its
  // base, its four filters would show up in the base chain as well.
  EXPECT_NE(static_cast<const void*>(&MarkdownPipeline::html_pipeline()),
            static_cast<const void*>(&BasePipeline::html_pipeline()));
  EXPECT_TRUE(BasePipeline::filters().empty());

  // With nothing to do the output is the parsed document, serialised as the parser normalises it.
  set_kelbor(false);
  // The unclosed b element is closed in the output, which proves that the text went through the
  // parser even though no filter had anything to change.
  auto result = MarkdownPipeline::call(pf::Value("<p>a<b>b</p>"), context(pf::Value()));
  ASSERT_TRUE(Zunafel::DocumentFragment::from_value(result->get("output")));
  EXPECT_EQ(body_of(result->get("output")), "<p>a<b>b</b></p>");
  // The base chain has no filters: its output is the input text itself.
  auto base = BasePipeline::call(pf::Value("<p>a<b>b</p>"), context(pf::Value()));
  EXPECT_EQ(base->get("output"), pf::Value("<p>a<b>b</p>"));
}

TEST(FilterChain, FilterArrayInsertsNextToAnAnchor) {
  const auto* a = &ZP::filter_class<Filters::RewriteLocalLinksFilter>();
  const auto* b = &ZP::filter_class<Filters::RewriteLocalImagesFilter>();
  const auto* c = &ZP::filter_class<Filters::EmbeddedImageFilter>();
  const auto* x = &ZP::filter_class<Filters::Kelbor::ColorFilter>();
  // This filter is in none of the lists below and serves as the anchor that cannot be found.
  // Inserting after a missing anchor then appends, and inserting before it puts the new filter in
  // front.
  const auto* z = &ZP::filter_class<Zunafel::Pipeline::ImageFilter>();
  EXPECT_EQ(FilterArray({a, b, c}).insert_after(b, x), FilterArray({a, b, x, c}));
  EXPECT_EQ(FilterArray({a, b, c}).insert_after(z, x), FilterArray({a, b, c, x}));
  EXPECT_EQ(FilterArray({a, b, c}).insert_before(b, x), FilterArray({a, x, b, c}));
  EXPECT_EQ(FilterArray({a, b, c}).insert_before(z, x), FilterArray({x, a, b, c}));
  EXPECT_EQ(FilterArray().insert_after(z, x), FilterArray({x}));
  EXPECT_EQ(FilterArray().insert_before(z, x), FilterArray({x}));
}

// The lookup name is the class name in small letters with underscores and without its Filter
// ending; a slash stands for a nested namespace, as in \"kelbor/color\". An unknown name throws,
// so a caller never receives an empty answer.
TEST(FilterChain, FiltersByName) {
  EXPECT_EQ(Filters::lookup("rewrite_local_images").name(),
            "Tovari::Filters::RewriteLocalImagesFilter");
  EXPECT_EQ(Filters::lookup("embedded_image").name(), "Tovari::Filters::EmbeddedImageFilter");
  EXPECT_EQ(Filters::lookup("kelbor/color").name(), "Tovari::Filters::Kelbor::ColorFilter");
  EXPECT_THROW(Filters::lookup("no_such"), Filters::NameError);
}

// The chain's one-pass form writes what the chain writes, for every rendered fixture note and
// for references and colour literals of every kind, with and without a base folder and with the
// Kelbor setting on and off; it leaves to the chain what it cannot take.
TEST(FilterChain, OnePassRewriteWritesWhatTheChainWrites) {
  using Tovari::Pipeline::MarkdownPipeline;
  std::vector<std::string> bodies;
  const pf::Value rendered = pf::Json::parse(radodora::testing::read_file(
      radodora::testing::source_dir() +
      "/tests/common/vezodazi_zazivu/helpers/fixtures/markdown/expected.json"));
  // The fixture HTML is wrapped in nested div elements with line breaks and indentation, so the
  // comparison also covers white space between elements and attributes that no filter touches.
  for (const auto& [name, html] : rendered.as_dictionary())
    bodies.push_back("<div class=\"single_note markdown_note \" data-object-url=\"x\">\n"
                     "  <div class=\"row\">\n    <div class=\"col-sm\">\n      " +
                     html.as_string() + "\n    </div>\n  </div>\n</div>\n");
  // Sources and links of each kind the rewriters tell apart: relative, absolute, with a scheme,
  // fragment only, empty, and without the attribute. The escaped & in a title checks that
  // untouched attributes are written back in the same form.
  bodies.push_back(
      "<p><a href=\"note.md\">a</a> <a href=\"../up/x.md?q=1#f\">b</a> <a href=\"/abs/y.md\">c</a> "
      "<a href=\"https://e.com/x\">d</a> <a href=\"#fn1\">e</a> <a href=\"\">f</a> <a>g</a> "
      "<a href=\"sp%20ace.md\" title=\"t &amp; u\">h</a> <img src=\"i.png\" alt=\"x\"> "
      "<img src=\"data:image/png;base64,AA\"> <img alt=\"no source\"></p>");
  // Besides plain literals this holds code elements with child elements, one of them another code
  // element, and a literal ending in a newline, where the one-pass form has to reach the same
  // decision about a chip as the parsed tree does.
  bodies.push_back(
      "<p><code>#F00</code> <code>rgb(0, 0, 0)</code> <code>hsla(120deg, 50%, 50%, 0.5)</code> "
      "<code>red</code> <code>#12345</code> <code>#f00<em>x</em></code> "
      "<code>#fff<code>#000</code></code></p><pre><code>#fff\n</code></pre>");
  // The blank in the folder name needs escaping, so the rewritten URLs cannot come from simply
  // joining the two strings.
  const std::vector<pf::Value> bases{pf::Value(), pf::Value("/notes/a folder")};
  int taken = 0;
  for (const bool kelbor : {false, true}) {
    set_kelbor(kelbor);
    for (const auto& base : bases)
      for (const auto& body : bodies) {
        SCOPED_TRACE(body + (kelbor ? " kelbor" : "") + " base " + base.to_s());
        const auto one_pass = MarkdownPipeline::rewrite(body, context(base));
        // Only raw markup that the direct road leaves to gumbo (the fixture's script element)
        // goes through the chain.
        EXPECT_EQ(one_pass.has_value(), body.find("<script") == std::string::npos);
        // A refused body has nothing to compare; the expectation above has already checked that
        // the refusal was due.
        if (!one_pass) continue;
        ++taken;
        EXPECT_EQ(*one_pass,
                  body_of(MarkdownPipeline::call(pf::Value(body), context(base))->get("output")));
      }
  }
  // Each body is tried four times, with two settings and two bases. Requiring more than three
  // times the number of bodies means that over three quarters of the runs were really compared:
  // with 10 bodies, at least 31 of 40.
  EXPECT_GT(taken, static_cast<int>(bodies.size() * 3));
  // Embedding reads files: that is the chain's alone, and so is markup off the direct road.
  EXPECT_FALSE(MarkdownPipeline::rewrite("<p>a</p>", context(pf::Value("/n"), pf::Value(true))));
  // The unclosed element would be repaired by the parser. The one-pass form must decline it,
  // because copying the text through would differ from what the chain writes.
  EXPECT_FALSE(MarkdownPipeline::rewrite("<p>a<b>b</p>", context(pf::Value("/n"))));
  set_kelbor(false);
}
