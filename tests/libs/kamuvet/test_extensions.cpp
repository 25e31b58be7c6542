/*
 * Checks the additions to index paths, user defaults and URL requests, and the declarations of
 * outlets on a class. The index path and defaults tests cover which keys are accepted and what is
 * answered, the request test pins down a text form exactly, and the outlet tests tell declarations
 * that create a property from markers that leave the class as it was.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/Extensions.h"
#include "libs/kamuvet/ib/IB.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;
using pf::Value;

TEST(IndexPathExtension, PositionsMustBeIntegers) {
  pf::IndexPath path({4, 7, 9});
  EXPECT_EQ(Kamuvet::at(path, Value(0)), 4);
  EXPECT_EQ(Kamuvet::at(path, Value(2)), 9);
  EXPECT_EQ(Kamuvet::at(path, Value(3)), static_cast<int64_t>(pf::kIndexNotFound));
  // Only integers are taken, without conversion: even 1.0 is refused. A position past the end is
  // no error, though: position 3 of three indexes gives kIndexNotFound.
  for (const Value& bad : {Value("1"), Value(1.0), Value(), Value(pf::Symbol("a"))}) {
    SCOPED_TRACE(bad.inspect());
    EXPECT_THROW(Kamuvet::at(path, bad), std::invalid_argument);
  }
}

TEST(IndexPathExtension, EachVisitsTheIndexesInOrderAndAnswersThePath) {
  std::vector<int64_t> seen;
  pf::IndexPath empty;
  // Comparing addresses shows that the very path passed in comes back, not an equal copy. An empty
  // path is returned the same way with no call of the closure.
  EXPECT_EQ(&Kamuvet::each(empty, [&](int64_t i) { seen.push_back(i); }), &empty);
  EXPECT_TRUE(seen.empty());
  pf::IndexPath three({2, 0, 5});
  EXPECT_EQ(&Kamuvet::each(three, [&](int64_t i) { seen.push_back(i); }), &three);
  EXPECT_EQ(seen, (std::vector<int64_t>{2, 0, 5}));
}

TEST(UserDefaultsExtension, KeysByTextFormAndAFlushAfterEveryWrite) {
  auto defaults = pf::UserDefaults::standard();
  EXPECT_TRUE(Kamuvet::set(*defaults, Value(pf::Symbol("color")), Value(pf::Array{Value(1)})));
  EXPECT_EQ(Kamuvet::at(*defaults, Value("color")), Value(pf::Array{Value(1)}));
  // A symbol and a string with the same text reach one entry, so mixing the two forms cannot
  // create duplicates.
  EXPECT_EQ(Kamuvet::at(*defaults, Value(pf::Symbol("color"))), Kamuvet::at(*defaults, "color"));
  // Flushed: a new launch finds it.
  pf::UserDefaults::reset_standard();
  // The pointer has to be fetched again after the reset. The old object still holds the value in
  // memory and would pass the next check even if nothing had been stored.
  defaults = pf::UserDefaults::standard();
  EXPECT_EQ(Kamuvet::at(*defaults, "color"), Value(pf::Array{Value(1)}));
  // Writing nil succeeds, and the key then reads as nil, just like one that was never set.
  EXPECT_TRUE(Kamuvet::set(*defaults, "color", Value()));
  EXPECT_EQ(Kamuvet::at(*defaults, "color"), Value());
  // A value the defaults cannot hold is refused before any flush.
  EXPECT_FALSE(Kamuvet::set(*defaults, "object", Value(std::make_shared<pf::Object>())));
}

TEST(UrlRequestExtension, TheTextFormByteForByte) {
  auto url = *pf::Url::from_string("https://example.org/notes?id=1");
  pf::UrlRequest plain(url);
  // The identity number differs from run to run, so it is taken from the request; everything else
  // is literal, including the uneven spacing. Missing headers print as nil, but a missing main
  // document URL prints as nothing at all.
  EXPECT_EQ(Kamuvet::to_s(plain),
            "#<NSURLRequest:" + std::to_string(plain.identity_number()) +
                " - url: https://example.org/notes?id=1,\n"
                "    headers: nil,\n"
                "    cache policy: 0, Pipelining: false, main doc url: ,    timeout: 60.0, "
                "network service type: 0 >");

  // Enumerations print as numbers: this cache policy appears as 2 and the Background service type
  // as 3. The mutable class also appears under its own name.
  pf::MutableUrlRequest full(url, pf::UrlRequestCachePolicy::ReturnCacheDataElseLoad, 12.5);
  full.set_value_for_http_header_field("text/html", "Accept");
  full.set_value_for_http_header_field("Radodora", "User-Agent");
  full.set_http_should_use_pipelining(true);
  full.set_main_document_url(pf::Url::from_string("https://example.org/"));
  full.set_network_service_type(pf::UrlRequestNetworkServiceType::Background);
  EXPECT_EQ(Kamuvet::to_s(full),
            "#<NSMutableURLRequest:" + std::to_string(full.identity_number()) +
                " - url: https://example.org/notes?id=1,\n"
                "    headers: {\"Accept\" => \"text/html\", \"User-Agent\" => \"Radodora\"},\n"
                "    cache policy: 2, Pipelining: true, main doc url: https://example.org/,"
                "    timeout: 12.5, network service type: 3 >");
}

namespace {
class Controller : public pf::Object {
 public:
  // The static reference defines the class once, on first use, so the outlets declared through it
  // and the objects asking object_class share one definition.
  static pf::ClassInfo& klass() {
    static pf::ClassInfo& c = pf::ClassRegistry::define("KamuvetOutletTestController");
    return c;
  }
  pf::ClassInfo& object_class() const override { return klass(); }
};
}  // namespace

TEST(Outlets, OutletAndOutletCollectionDeclareTheSameReadWriteProperty) {
  auto& cls = Controller::klass();
  EXPECT_TRUE(IB::outlet(cls, "table_view", "NSTableView").is_nil());
  IB::outlet_collection(cls, "buttons");  // the type left out
  auto c = std::make_shared<Controller>();
  auto view = std::make_shared<pf::Object>();
  // Each declaration yields a reader and a writer, the writer's name being the reader's plus "=".
  // An outlet that was not yet connected reads as nil.
  for (const char* name : {"table_view", "buttons"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(c->responds_to(name));
    EXPECT_TRUE(c->responds_to(std::string(name) + "="));
    EXPECT_EQ(c->send(name), Value());
    c->send(std::string(name) + "=", {Value(view)});
    EXPECT_EQ(c->send(name), Value(view));
  }
  c->send("buttons=", {Value(3)});  // not required to be a collection
  EXPECT_EQ(c->send("buttons"), Value(3));
}

TEST(Outlets, TheMarkersLeaveTheClassUnchanged) {
  auto& cls = pf::ClassRegistry::define("KamuvetOutletTestMarkers");
  // auto without a reference takes a copy. A reference into the class could change along with it
  // and make the final comparison pass regardless.
  const auto before = cls.instance_methods();
  EXPECT_TRUE(IB::ib_outlet(cls, "label").is_nil());
  EXPECT_TRUE(IB::ib_outlet_collection(cls, "labels", "NSArray").is_nil());
  EXPECT_TRUE(IB::ib_action(cls, "save:").is_nil());
  EXPECT_EQ(cls.instance_methods(), before);
}
