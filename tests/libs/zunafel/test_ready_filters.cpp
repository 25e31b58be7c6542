/*
 * Checks the ready-made filters one by one, comparing exact output markup, and then all but the
 * bare TextFilter chained in one pipeline. ImageFilter works on text and has to run before filters
 * that hand on a document; the others change img or a elements in a parsed document. HttpsFilter
 * and AbsoluteSourceFilter take their addresses from the context, and fail at different moments
 * when one is missing. The expected strings fix attribute order and escaping too, so a change in
 * how documents are written out breaks them as well.
 */
#include <gtest/gtest.h>

#include "libs/zunafel/pipeline/AbsoluteSourceFilter.h"
#include "libs/zunafel/pipeline/HttpsFilter.h"
#include "libs/zunafel/pipeline/ImageFilter.h"
#include "libs/zunafel/pipeline/ImageMaxWidthFilter.h"
#include "libs/zunafel/pipeline/TextFilter.h"
#include "tests/libs/zunafel/TestFilters.h"

namespace pf = platform::foundation;
using Zunafel::DocumentFragment;
using Zunafel::KeyedRecord;
using Zunafel::Pipeline;
using Zunafel::RecordRef;

namespace {

// These stand for filter classes, not filters at work: input and context are handed over with each
// call.
const auto& kImage = Pipeline::filter_class<Pipeline::ImageFilter>();
const auto& kHttps = Pipeline::filter_class<Pipeline::HttpsFilter>();
const auto& kMaxWidth = Pipeline::filter_class<Pipeline::ImageMaxWidthFilter>();
const auto& kAbsolute = Pipeline::filter_class<Pipeline::AbsoluteSourceFilter>();

// Goes through to_html, so a filter that returns a document can be compared as text too. Without a
// context argument the filter gets a null one.
std::string run_html(const Pipeline::FilterClass& filter, const std::string& html,
                     const RecordRef& context = nullptr) {
  return filter.to_html(pf::Value(html), context);
}

}  // namespace

TEST(TextFilter, TakesTheTextFormOfItsInputButNoDocument) {
  // Nil becomes empty text, and numbers and symbols take their text form; a document is the one
  // kind of input refused here, already by the constructor.
  EXPECT_EQ(Pipeline::TextFilter(pf::Value()).text(), "");
  EXPECT_EQ(Pipeline::TextFilter(pf::Value(42)).text(), "42");
  EXPECT_EQ(Pipeline::TextFilter(pf::Value(1.5)).text(), "1.5");
  EXPECT_EQ(Pipeline::TextFilter(pf::Value::symbol("sym")).text(), "sym");
  EXPECT_EQ(Pipeline::TextFilter(pf::Value("<b>markup</b>")).text(), "<b>markup</b>");
  try {
    Pipeline::TextFilter f{pf::Value(DocumentFragment::parse("x"))};
    FAIL() << "no error";
  } catch (const Zunafel::TypeError& e) {
    EXPECT_STREQ(e.what(), "text cannot be HTML");
  }
  Pipeline::TextFilter f(pf::Value("x"));
  // TextFilter has no change of its own to make, so call() throws unless a subclass supplies one.
  EXPECT_THROW(f.call(), Zunafel::NotImplementedError);
  EXPECT_THROW(f.doc(), Pipeline::Filter::InvalidDocumentException);
  EXPECT_THROW(f.html(), Pipeline::Filter::InvalidDocumentException);
  // After a filter that hands on a document, a text filter refuses it.
  Pipeline chain({kMaxWidth, kImage});
  // The chain could be built; the mismatch shows at run time, when the image filter is given the
  // document.
  EXPECT_THROW(chain.call(pf::Value("<p>x</p>")), Zunafel::TypeError);
}

TEST(ImageFilter, TurnsImageAddressesIntoImages) {
  struct Case {
    // A query belongs to the address when something follows the question mark, and it ends at a
    // space: ://a.png?x=1 end leaves " end", while ://a.png? end leaves the question mark outside
    // too. Nothing has to separate the extension from what follows, so ://a.pngx leaves an x
    // behind the image.
    const char* in;
    const char* out;
  } cases[] = {
      {"see ://a.png?x=1 end", "see <img src=\"://a.png?x=1\" alt=\"\"/> end"},
      {"://a.PNG", "<img src=\"://a.PNG\" alt=\"\"/>"},
      {"HTTP://x/a.Jpeg", "<img src=\"HTTP://x/a.Jpeg\" alt=\"\"/>"},
      {"https://x/a.gif and x.bmp", "<img src=\"https://x/a.gif and x.bmp\" alt=\"\"/>"},
      {"https://x/a.gif and more", "<img src=\"https://x/a.gif\" alt=\"\"/> and more"},
      {"http://x/a.svg http://x/b.webp", "http://x/a.svg http://x/b.webp"},
      {"http://a/1.png and http://b/2.jpg",
       "<img src=\"http://a/1.png and http://b/2.jpg\" alt=\"\"/>"},
      {"http://a/1.png\nhttp://b/2.jpg",
       "<img src=\"http://a/1.png\" alt=\"\"/>\n<img src=\"http://b/2.jpg\" alt=\"\"/>"},
      {"ftp://x.png", "ftp<img src=\"://x.png\" alt=\"\"/>"},
      {"://a.png? end", "<img src=\"://a.png\" alt=\"\"/>? end"},
      {"://.png", "://.png"},
      {"://a.pngx", "<img src=\"://a.png\" alt=\"\"/>x"},
      {"", ""},
      // The address is escaped for the attribute: it cannot close it and add markup.
      {"http://x.png\" onerror=\"alert(1)//a.png",
       "<img src=\"http://x.png&quot; onerror=&quot;alert(1)//a.png\" alt=\"\"/>"},
      {"://a.png?q=1&r=2", "<img src=\"://a.png?q=1&amp;r=2\" alt=\"\"/>"},
  };
  for (const auto& c : cases) {
    Pipeline::ImageFilter f(pf::Value(c.in));
    EXPECT_EQ(f.call(), pf::Value(c.out)) << c.in;
    // The new text is returned, and the filter's own text stays as it was given.
    EXPECT_EQ(f.text(), c.in);
  }
  // Parsed, the escaped address is one image whose source is the whole address.
  auto doc = DocumentFragment::from_value(
      Pipeline::parse(kImage.call(pf::Value("http://x.png\" onerror=\"alert(1)//a.png"))));
  auto images = doc->css("img");
  ASSERT_EQ(images.size(), 1u);
  // Just src and alt. Had a quote in the address ended the src value, onerror would appear here as
  // a further attribute.
  EXPECT_EQ(images[0]->attributes().size(), 2u);
  EXPECT_EQ(images[0]->attribute("src"),
            std::optional<std::string>("http://x.png\" onerror=\"alert(1)//a.png"));
}

TEST(HttpsFilter, SwitchesTheLinksOfOneSiteToHttps) {
  const std::string page =
      "<a href='http://example.com/x'>1</a><a href='http://other.com/'>2</a>"
      "<link href='http://example.com/s.css'><a href='HTTP://example.com/y'>3</a>"
      "<a href='http://example.com/m&#10;http://n'>4</a><a>5</a>";
  auto context = KeyedRecord::create({{"http_url", pf::Value("http://example.com")}});
  EXPECT_EQ(run_html(kHttps, page, context),
            "<a href=\"https://example.com/x\">1</a><a href=\"http://other.com/\">2</a>"
            "<link href=\"http://example.com/s.css\"><a href=\"HTTP://example.com/y\">3</a>"
            "<a href=\"https://example.com/m\nhttp://n\">4</a><a>5</a>");

  // With an https prefix only a later line of a value can change.
  auto secure = KeyedRecord::create({{"http_url", pf::Value("https://example.com")}});
  EXPECT_EQ(run_html(kHttps,
                     "<a href='https://example.com/a'>1</a>"
                     "<a href='https://example.com/b&#10;http://c'>2</a>",
                     secure),
            "<a href=\"https://example.com/a\">1</a>"
            "<a href=\"https://example.com/b\nhttps://c\">2</a>");
}

TEST(HttpsFilter, ContextRules) {
  const std::string page = "<a href='http://h/x'>1</a>";
  // base_url stands in for a missing or false http_url.
  EXPECT_EQ(run_html(kHttps, page, KeyedRecord::create({{"base_url", pf::Value("http://h/")}})),
            "<a href=\"https://h/x\">1</a>");
  // False counts as not set, so the base_url next to it is used.
  EXPECT_EQ(run_html(kHttps, page,
                     KeyedRecord::create(
                         {{"http_url", pf::Value(false)}, {"base_url", pf::Value("http://h/")}})),
            "<a href=\"https://h/x\">1</a>");
  // Neither: construction fails; the key present with nil passes and selects nothing.
  try {
    // The filter is built inside this call, so the missing key is reported before any link is
    // looked at. The message names http_url, although base_url would have done.
    kHttps.call(pf::Value(page), KeyedRecord::create());
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Missing context keys for Zunafel::Pipeline::HttpsFilter: :http_url");
  }
  EXPECT_EQ(run_html(kHttps, page, KeyedRecord::create({{"http_url", pf::Value()}})),
            "<a href=\"http://h/x\">1</a>");
  // The value is not checked for its type: the number from base_url comes back as it is.
  Pipeline::HttpsFilter f(pf::Value(page), KeyedRecord::create({{"base_url", 7}}));
  EXPECT_EQ(f.http_url(), pf::Value(7));
}

TEST(HttpsFilter, APrefixHoldingSelectorSyntaxSelectsOnlyLinksThatBeginWithIt) {
  // Unescaped, this prefix would close the attribute test and select every http link.
  const std::string prefix = "http://h/\"], a[href^=\"http:";
  auto context = KeyedRecord::create({{"http_url", pf::Value(prefix)}});
  // Parsing turns &quot; into a quote, so the second link begins with the prefix character for
  // character and is the one switched. On output the quotes are written as &quot; again.
  EXPECT_EQ(run_html(kHttps,
                     "<a href='http://other/'>1</a>"
                     "<a href='http://h/&quot;], a[href^=&quot;http:/z'>2</a>",
                     context),
            "<a href=\"http://other/\">1</a>"
            "<a href=\"https://h/&quot;], a[href^=&quot;http:/z\">2</a>");
  // The prefix ends in one backslash, which in a selector string would escape the closing quote.
  // It has to match as itself: a\b is selected, and ab, which lacks it, is not.
  auto backslash = KeyedRecord::create({{"http_url", pf::Value("http://h/a\\")}});
  EXPECT_EQ(run_html(kHttps, "<a href='http://h/a\\b'>1</a><a href='http://h/ab'>2</a>", backslash),
            "<a href=\"https://h/a\\b\">1</a><a href=\"http://h/ab\">2</a>");
}

TEST(ImageMaxWidthFilter, StylesAndLinksImages) {
  // An image that has a style attribute, even an empty one, is left alone and gets no link either.
  // The same holds for a src that starts with javascript:, whatever its letter case and leading
  // spaces. An image inside a link at any depth shown gets the style but no second link.
  struct Case {
    const char* in;
    // The new link copies src exactly, spaces included; without a src the link has no href.
    // Neighbouring images each get a link of their own.
    const char* out;
  } cases[] = {
      {"<p><img src=\"c.png\" alt=\"c\"></p>",
       "<p><a href=\"c.png\" target=\"_blank\"><img src=\"c.png\" alt=\"c\" "
       "style=\"max-width:100%;\"></a></p>"},
      {"<img style=\"\" src=\"a.png\">", "<img style=\"\" src=\"a.png\">"},
      {"<img style=\"width:1px\" src=\"a.png\">", "<img style=\"width:1px\" src=\"a.png\">"},
      {"<img src=\" JavaScript:alert(1)\">", "<img src=\" JavaScript:alert(1)\">"},
      {"<a href=\"x\"><span><img src=\"b.png\"></span></a>",
       "<a href=\"x\"><span><img src=\"b.png\" style=\"max-width:100%;\"></span></a>"},
      {"<img src=\" d.png \">",
       "<a href=\" d.png \" target=\"_blank\"><img src=\" d.png \" style=\"max-width:100%;\"></a>"},
      {"<img>", "<a target=\"_blank\"><img style=\"max-width:100%;\"></a>"},
      {"<img src=\"1.png\"><img src=\"2.png\">",
       "<a href=\"1.png\" target=\"_blank\"><img src=\"1.png\" style=\"max-width:100%;\"></a>"
       "<a href=\"2.png\" target=\"_blank\"><img src=\"2.png\" style=\"max-width:100%;\"></a>"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run_html(kMaxWidth, c.in), c.out) << c.in;

  // The image itself leaves the document; a copy stands in its place.
  auto fragment = DocumentFragment::parse("<p><img src=\"e.png\"></p>");
  // Held on to across the call, so its parent can be asked for after the filter has changed the
  // fragment in place.
  auto original = fragment->css("img")[0];
  kMaxWidth.call(pf::Value(fragment));
  EXPECT_EQ(original->parent(), nullptr);
  // Has to be looked up again, because the earlier pointer still names the image that was taken
  // out.
  auto now = fragment->css("img")[0];
  EXPECT_NE(now, original);
  EXPECT_EQ(now->parent()->tag_name(), "a");
}

TEST(AbsoluteSourceFilter, ResolvesRelativeSources) {
  // Sources that start with a slash are resolved against image_base_url, the others against
  // image_subpage_url. The final slash of the latter counts: from blog/post/, ../a.png leads to
  // blog/a.png.
  auto context = KeyedRecord::create({{"image_base_url", pf::Value("http://example.com")},
                                      {"image_subpage_url", "http://example.com/blog/post/"}});
  // Spaces around a source are removed, even when it is already absolute. A source starting with
  // http is taken as absolute, which is why httpdocs/a.png stays as it is. One starting with //
  // takes its scheme from the base.
  struct Case {
    const char* src;  // nullptr: no attribute
    const char* out;
  } cases[] = {
      {nullptr, "<img>"},
      {"", "<img src=\"\">"},
      {" /a.png ", "<img src=\"http://example.com/a.png\">"},
      {"a.png", "<img src=\"http://example.com/blog/post/a.png\">"},
      {"./a.png", "<img src=\"http://example.com/blog/post/a.png\">"},
      {"../a.png", "<img src=\"http://example.com/blog/a.png\">"},
      {"//cdn.example.com/a.png", "<img src=\"http://cdn.example.com/a.png\">"},
      {"http://x/a.png", "<img src=\"http://x/a.png\">"},
      {"https://x/a.png", "<img src=\"https://x/a.png\">"},
      {"httpdocs/a.png", "<img src=\"httpdocs/a.png\">"},
      {"HTTP://X/a.png ", "<img src=\"HTTP://X/a.png\">"},
      {"a b.png", "<img src=\"a b.png\">"},  // no URL: left as it is
      {"   ", "<img src=\"   \">"},          // nothing to resolve: left as it is
  };
  for (const auto& c : cases) {
    // A null src builds an img with no attribute, which is a different case from an empty src.
    std::string img = c.src ? std::string("<img src=\"") + c.src + "\">" : "<img>";
    EXPECT_EQ(run_html(kAbsolute, img, context), c.out) << img;
  }
}

TEST(AbsoluteSourceFilter, AsksForABaseOnlyWhenAnImageNeedsIt) {
  // No context is given at all: neither an absolute source nor a missing one asks for a base.
  EXPECT_EQ(run_html(kAbsolute, "<img src=\"http://x/a.png\"><img>"),
            "<img src=\"http://x/a.png\"><img>");
  auto base_only = KeyedRecord::create({{"image_base_url", pf::Value("http://b")}});
  // A source with a leading slash needs image_base_url alone, so the absent subpage address does
  // no harm.
  EXPECT_EQ(run_html(kAbsolute, "<img src=\"/a.png\">", base_only), "<img src=\"http://b/a.png\">");

  // The images before the failing one keep their new sources.
  auto fragment =
      DocumentFragment::parse("<img src=\"/1.png\"><img src=\"2.png\"><img src=\"/3.png\">");
  try {
    // Images are handled in document order, directly in the caller's fragment. The second needs
    // the subpage address and throws, so the first is already changed and the third is not
    // reached.
    kAbsolute.call(pf::Value(fragment), base_only);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "Missing context :image_subpage_url for Zunafel::Pipeline::AbsoluteSourceFilter");
  }
  EXPECT_EQ(fragment->to_html(),
            "<img src=\"http://b/1.png\"><img src=\"2.png\"><img src=\"/3.png\">");
  // The key is present, but false is treated like a missing base, with the same kind of message.
  auto unset = KeyedRecord::create({{"image_base_url", pf::Value(false)}});
  try {
    kAbsolute.call(pf::Value("<img src=\"/a.png\">"), unset);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "Missing context :image_base_url for Zunafel::Pipeline::AbsoluteSourceFilter");
  }
}

TEST(ReadyFilters, RunTogetherInOnePipeline) {
  // The order matters. kImage needs text, so it comes first. kAbsolute precedes kMaxWidth, so the
  // new link copies a resolved source. kHttps comes last, so it also sees the links that kMaxWidth
  // made.
  Pipeline pipeline({kImage, kAbsolute, kMaxWidth, kHttps});
  auto result = pipeline.call(pf::Value("<img src=\"img/b.png\"> and http://pics/a.png and "
                                        "<a href=\"http://site/p\">p</a>"),
                              KeyedRecord::create({{"image_base_url", pf::Value("http://site")},
                                                   {"image_subpage_url", "http://site/notes/"},
                                                   {"http_url", "http://site"}}));
  auto output = DocumentFragment::from_value(result->get("output"));
  ASSERT_TRUE(output);
  EXPECT_EQ(output->to_html(),
            "<a href=\"https://site/notes/img/b.png\" target=\"_blank\">"
            "<img src=\"http://site/notes/img/b.png\" style=\"max-width:100%;\"></a> and "
            "<a href=\"http://pics/a.png\" target=\"_blank\">"
            "<img src=\"http://pics/a.png\" alt=\"\" style=\"max-width:100%;\"></a> and "
            "<a href=\"https://site/p\">p</a>");
}
