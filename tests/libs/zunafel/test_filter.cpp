/*
 * Exercises the filter base class alone and through the class-level calls of Pipeline. A filter
 * takes text or a fragment and converts between them when its document or its text is read, so bad
 * input surfaces at that read and not at construction. The context record supplies settings and is
 * checked by validate, while the result record collects output and can be shared between calls.
 */
#include <gtest/gtest.h>

#include "libs/zunafel/pipeline/Filter.h"
#include "tests/libs/zunafel/TestFilters.h"

namespace pf = platform::foundation;
using Zunafel::DocumentFragment;
using Zunafel::KeyedRecord;
using Zunafel::Pipeline;
using Zunafel::RecordRef;
using Filter = Zunafel::Pipeline::Filter;
using zunafel_test::Appender;
using zunafel_test::Recorder;

namespace {

// Overrides validate to demand two context keys. Its call would succeed with any input, so an
// error can only come from the validation.
class NeedsAB : public Filter {
 public:
  static constexpr std::string_view kClassName = "Test::NeedsAB";
  using Filter::Filter;
  std::string_view class_name() const override { return kClassName; }
  void validate() override { needs({"a", "b"}); }
  pf::Value call() override { return pf::Value("ran"); }
};

}  // namespace

// With text as input, the text and the parsed document are independent: editing the document
// leaves html() as it was given.
TEST(Filter, GivenTextItParsesOnceAndKeepsTheText) {
  Filter f(pf::Value("<p>x</p>"));
  auto doc = f.doc();
  EXPECT_EQ(f.doc(), doc);  // the same fragment at every read
  doc->css("p")[0]->set_attribute("class", "changed");
  EXPECT_EQ(f.html(), "<p>x</p>");  // the input text, not the changed document
  EXPECT_EQ(doc->to_html(), "<p class=\"changed\">x</p>");
}

TEST(Filter, GivenAFragmentItUsesThatVeryObject) {
  auto fragment = DocumentFragment::parse("<p>x</p>");
  // The braces matter: with round ones this line would declare a function named f that takes a
  // parameter called fragment.
  Filter f{pf::Value(fragment)};
  EXPECT_EQ(f.doc(), fragment);
  EXPECT_EQ(f.html(), "<p>x</p>");
  fragment->css("p")[0]->set_attribute("id", "y");
  EXPECT_EQ(f.html(), "<p id=\"y\">x</p>");  // serialised anew at every read
}

TEST(Filter, GivenNothingItFailsOnlyWhenTheDocumentIsRead) {
  Filter f(pf::Value{});
  // Construction above raises nothing; the exception appears only once the document is asked for.
  try {
    f.doc();
    FAIL() << "no error";
  } catch (const Filter::InvalidDocumentException& e) {
    EXPECT_STREQ(e.what(), "Zunafel::Pipeline::Filter::InvalidDocumentException");
  }
  EXPECT_THROW(f.html(), Filter::InvalidDocumentException);
  // Neither text nor a fragment: refused at the first read as well.
  Filter g(pf::Value(42));
  EXPECT_THROW(g.doc(), Zunafel::TypeError);
}

TEST(Filter, ContextReaders) {
  struct Case {
    pf::Value base_url;  // nil stands for "no entry" in the first case
    bool has_entry;
    pf::Value expected;
  } cases[] = {
      {pf::Value(), false, pf::Value("/")},
      {pf::Value(), true, pf::Value("/")},
      {pf::Value(""), true, pf::Value("")},
      {pf::Value("http://h/"), true, pf::Value("http://h/")},
      {pf::Value(false), true, pf::Value(false)},
      {pf::Value(5), true, pf::Value(5)},
  };
  for (const auto& c : cases) {
    auto context = KeyedRecord::create();
    // Keeps a missing entry apart from an entry holding nil. Both fall back to "/", but "" and
    // false come back as they are, so the default depends on nil and not on whether the value
    // counts as true.
    if (c.has_entry) context->set("base_url", c.base_url);
    Filter f(pf::Value("x"), context);
    EXPECT_EQ(f.base_url(), c.expected) << c.base_url.inspect();
    EXPECT_EQ(f.context(), context);
  }
  Filter plain(pf::Value("x"));
  EXPECT_TRUE(plain.context()->empty());
  EXPECT_TRUE(plain.result()->empty());
  EXPECT_TRUE(plain.repository().is_nil());
  Filter with(pf::Value("x"),
              KeyedRecord::create({{"repository", pf::Value("r")}, {"current_user", "u"}}));
  EXPECT_EQ(with.repository(), pf::Value("r"));
  EXPECT_EQ(with.current_user(), pf::Value("u"));
}

TEST(Filter, NeedsNamesTheMissingKeysInOrder) {
  // A null expected text means that no error should occur.
  auto check = [](RecordRef context, const char* expected) {
    try {
      Filter::create<NeedsAB>(pf::Value("x"), std::move(context));
      // Reached only if create did not throw, so it fails for the cases that expect a message.
      EXPECT_EQ(expected, nullptr);
    } catch (const std::invalid_argument& e) {
      ASSERT_NE(expected, nullptr);
      EXPECT_STREQ(e.what(), expected);
    }
  };
  // A null context behaves like an empty record: both keys are listed, in the order needs received
  // them.
  check(nullptr, "Missing context keys for Test::NeedsAB: :a, :b");
  check(KeyedRecord::create({{"b", pf::Value(1)}}), "Missing context keys for Test::NeedsAB: :a");
  // What counts is that a key is present, not its value: nil and false both satisfy the check.
  check(KeyedRecord::create({{"a", pf::Value()}, {"b", pf::Value(false)}}), nullptr);
  Filter base(pf::Value("x"));
  EXPECT_NO_THROW(base.needs({}));
  EXPECT_THROW(base.needs({"z"}), std::invalid_argument);
  // Through the class-level call, the validation error reaches the caller.
  EXPECT_THROW(Pipeline::filter_class<NeedsAB>().call(pf::Value("x")), std::invalid_argument);
}

TEST(Filter, HasAncestorLooksAboveTheElementOnly) {
  // Above the image lie span, a, body, html and the document node; above the lone link there are
  // only the last three.
  auto fragment = DocumentFragment::parse("<a href=x><span><img id=in></span></a><a id=alone></a>");
  Filter f{pf::Value(fragment)};
  auto img = fragment->css("#in")[0];
  auto alone = fragment->css("#alone")[0];
  EXPECT_TRUE(f.has_ancestor(*img, {"a"}));
  // One matching name is enough: there is no table above the image, but there is a span.
  EXPECT_TRUE(f.has_ancestor(*img, {"table", "span"}));
  EXPECT_FALSE(f.has_ancestor(*img, {"A"}));    // only the ancestor's name is lower-cased
  EXPECT_FALSE(f.has_ancestor(*img, {"img"}));  // never the element itself
  EXPECT_FALSE(f.has_ancestor(*alone, {"a"}));
  EXPECT_TRUE(f.has_ancestor(*alone, {"#document"}));
  // The clone has no parent, so even the document node is not found above it.
  auto detached = img->clone();
  EXPECT_FALSE(f.has_ancestor(*detached, {"a", "#document"}));
}

TEST(Filter, BaseCallIsNotImplemented) {
  Filter f(pf::Value("x"));
  try {
    f.call();
    FAIL() << "no error";
  } catch (const Zunafel::NotImplementedError& e) {
    EXPECT_STREQ(e.what(), "NotImplementedError");
  }
  EXPECT_THROW(Pipeline::filter_class<Filter>().call(pf::Value("x")), Zunafel::NotImplementedError);
  EXPECT_EQ(Pipeline::filter_class<Filter>().name(), "Zunafel::Pipeline::Filter");
}

// One filter returns text and the other a fragment, and the class-level calls convert either to
// the form asked for. The leading style is dropped because it lands in the head.
TEST(Filter, ClassLevelConversions) {
  const auto& text_filter = Pipeline::filter_class<Appender<"-a">>();
  const auto& doc_filter = Pipeline::filter_class<Recorder<"Test::Doc">>();
  EXPECT_EQ(text_filter.to_html(pf::Value("<b>x</b>")), "<b>x</b>-a");
  EXPECT_EQ(doc_filter.to_html(pf::Value("<style>s</style><b>x</b>")), "<b>x</b>");
  auto parsed = DocumentFragment::from_value(text_filter.to_document(pf::Value("<b>x</b>")));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->to_html(), "<b>x</b>-a");
  auto given = DocumentFragment::parse("<i>y</i>");
  EXPECT_EQ(DocumentFragment::from_value(doc_filter.to_document(pf::Value(given))), given);
  // Every class-level call makes a new instance with its own fresh records.
  EXPECT_EQ(doc_filter.name(), "Test::Doc");
  // Passing the same result record to both calls lets two separate instances append to one "trace"
  // list, which ends with 2 entries.
  auto r1 = KeyedRecord::create();
  doc_filter.call(pf::Value("x"), nullptr, r1);
  doc_filter.call(pf::Value("x"), nullptr, r1);
  EXPECT_EQ(r1->get("trace").as_array().size(), 2u);
}
