/*
 * Checks the App facade against the process-wide state it reads: the bundle's info dictionary, the
 * build mode, the preferred languages, the standard defaults and the shared application's
 * delegate. Several tests replace part of that state, call App, and then reset or clear what they
 * changed, because it outlives a single test. The URL and timer tests use the support helpers to
 * see which URLs were opened and to run the event loop.
 */
#include <gtest/gtest.h>

#include "libs/kamuvet/core/App.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/Support.h"

namespace pf = platform::foundation;
using pf::Value;

TEST(App, BundleFacts) {
  EXPECT_EQ(App::name(), std::optional<std::string>("Radodora Markdown"));
  EXPECT_EQ(App::identifier(), std::optional<std::string>("com.tolvenhart.radodora"));
  EXPECT_EQ(App::short_version(), std::optional<std::string>("1.7.0"));
  ASSERT_TRUE(App::version());
  EXPECT_FALSE(App::version()->empty());
  EXPECT_TRUE(App::resources_path().ends_with("/share/radodora/resources"));
}

TEST(App, NameDoesNotFallBackToTheBundleName) {
  // The new dictionary replaces the whole of the old one, so name and identifier must come back as
  // nullopt. CFBundleName is present but does not stand in for the missing name.
  pf::Bundle::main().set_info_dictionary_for_testing(
      {{"CFBundleName", Value("Bundle")},
       {"CFBundleVersion", Value("42")},
       {"CFBundleShortVersionString", Value("3.1")}});
  EXPECT_EQ(App::name(), std::nullopt);
  EXPECT_EQ(App::version(), std::optional<std::string>("42"));
  EXPECT_EQ(App::short_version(), std::optional<std::string>("3.1"));
  EXPECT_EQ(App::identifier(), std::nullopt);
  pf::Bundle::main().reset_for_testing();
}

TEST(App, BuildModeQueriesCompareTheWholeText) {
  struct Case {
    const char* mode;
    bool dev, test, release;
  } cases[] = {{"development", true, false, false},
               {"test", true && false, true, false},
               {"release", false, false, true},
               {"testing", false, false, false},
               {"", false, false, false}};
  for (const auto& c : cases) {
    pf::BuildMode::set(c.mode);
    EXPECT_EQ(App::environment(), c.mode);
    EXPECT_EQ(App::is_development(), c.dev) << c.mode;
    EXPECT_EQ(App::is_test(), c.test) << c.mode;
    EXPECT_EQ(App::is_release(), c.release) << c.mode;
  }
  pf::BuildMode::set("test");
  EXPECT_TRUE(App::is_osx());
  EXPECT_FALSE(App::is_ios());
}

TEST(App, CurrentLocaleFollowsTheFirstPreferredLanguage) {
  pf::Locale::set_preferred_languages_for_testing(std::vector<std::string>{"de-DE", "en-US"});
  EXPECT_EQ(App::current_locale().identifier(), "de-DE");
  // An empty list has no first language to use, so the current locale is the fallback.
  pf::Locale::set_preferred_languages_for_testing(std::vector<std::string>{});
  EXPECT_EQ(App::current_locale().identifier(), pf::Locale::current().identifier());
  pf::Locale::set_preferred_languages_for_testing(std::nullopt);
}

TEST(App, StatesIsOneDictionary) {
  App::states().set("k", Value(1));
  // Comparing addresses shows that both calls return the same dictionary and not copies.
  EXPECT_EQ(&App::states(), &App::states());
  EXPECT_EQ(App::states().get("k"), Value(1));
}

TEST(App, UserCacheIsTheStandardDefaultsAndWarnsEveryCall) {
  radodora::testing::LogCapture logs;
  EXPECT_EQ(&App::user_cache(), pf::UserDefaults::standard().get());
  // A second call, so that two warnings are expected rather than one for the whole process.
  App::user_cache();
  EXPECT_EQ(logs.count("user_cache is deprecated -- it will be removed in Kamuvet 2.0.0"), 2u);
}

TEST(App, OpenUrlTakesUrlsAndValidTextOnly) {
  EXPECT_TRUE(App::open_url("https://example.org/a?b=c"));
  EXPECT_FALSE(App::open_url("not a url with spaces"));
  EXPECT_TRUE(App::open_url(pf::Url::file_url("/tmp/x y.md")));
  auto urls = radodora::testing::opened_urls();
  // Three calls but two entries: the refused text is not passed on. The space in the file path
  // arrives as %20.
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "https://example.org/a?b=c");
  EXPECT_EQ(urls[1], "file:///tmp/x%20y.md");
}

TEST(App, RunAfterFiresOnceUnlessInvalidated) {
  int fired = 0, cancelled = 0;
  auto t = App::run_after(0.02, [&](pf::RunLoopTimer& timer) {
    // The timer is already invalid when its callback runs.
    EXPECT_FALSE(timer.is_valid());
    ++fired;
  });
  auto u = App::run_after(0.02, [&](pf::RunLoopTimer&) { ++cancelled; });
  u->invalidate();
  EXPECT_TRUE(radodora::testing::run_until([&] { return fired == 1; }));
  // Waits more than twice the 0.02 interval, long enough for a repeated or cancelled timer to show
  // itself.
  radodora::testing::run_for(0.05);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(cancelled, 0);
}

TEST(App, DelegateIsNullUntilOneIsSet) {
  EXPECT_EQ(App::delegate(), nullptr);
  pf::ApplicationDelegate d;
  App::shared()->set_delegate(&d);
  EXPECT_EQ(App::delegate(), &d);
  EXPECT_EQ(d.version_string(), "1.7.0 (" + *App::version() + ")");
  // The delegate is a local object held by raw pointer, so it has to be cleared before the test
  // returns.
  App::shared()->set_delegate(nullptr);
}
