// Web views on a real engine: pages from the page server, what is served and refused, the
// navigation policy's types, the bridge and who may reach it, the bounded load wait (user input
// stays queued while it runs) and refused drops.
#include <dlfcn.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Actions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/Window.h"
#include "platform/web/PageServer.h"
#include "platform/web/Schemes.h"
#include "platform/web/WebView.h"
#include "tests/support/Support.h"

namespace {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace pw = platform::web;
using radodora::testing::run_until;

constexpr double kLoadLimit = 60;  // the engine starts slowly on a busy machine

// Gives each test its own window and view over a folder with a real image, a text file and a file
// that is an image by name only. The view's load events collect in `events` in the order they
// arrive; a test that waits for a new one clears the list first, or an older event would satisfy
// it.
class WebViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = radodora::testing::fixture_folder("site");
    // Four pixels wide, so an image element that got the file reports a naturalWidth of 4, and one
    // that was refused reports 0.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(dir + "/pic.png"), "PNG"));
    radodora::testing::write_file(dir + "/notes.txt", "private text\n");
    radodora::testing::write_file(dir + "/fake.png", "not an image at all\n");
    window = ak::Window::make(ak::Rect(0, 0, 640, 480));
    view = pw::WebView::make(window->content_view()->bounds());
    view->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
    window->content_view()->add_subview(view);
    view->set_load_handler([this](const pw::LoadEvent& e) { events.push_back(e); });
  }
  // The page server and the wait limit are shared by the whole process. gtest calls this even
  // after a failed ASSERT in the test body, so neither a held request nor a shortened limit
  // reaches the next test.
  void TearDown() override {
    pw::PageServer::shared().release_held_requests_for_testing();
    pw::WebView::set_load_wait_limit_for_testing(std::nullopt);
  }

  // Loads the body in a page whose base is the fixture folder and waits for it.
  void load(const std::string& body) {
    // The title "t" is what a later test compares with to see that no script of the page changed
    // it. A failed ASSERT here leaves only this helper: the calling test goes on.
    view->load_html("<!DOCTYPE html><html><head><title>t</title></head><body>" + body +
                        "</body></html>",
                    dir);
    ASSERT_EQ(view->wait_for_load(kLoadLimit), pw::LoadOutcome::Finished);
  }

  // A script without an answer within 20 seconds is recorded as a failure and gives a default
  // value, so the callers compare the result without checking it first.
  pf::Value eval(const std::string& script) {
    auto v = view->evaluate_and_wait(script, 20);
    EXPECT_TRUE(v.has_value()) << script;
    return v.value_or(pf::Value());
  }

  // A string comes back as its bare text and anything else as inspect() writes it, so a script
  // that gives the number 4 compares equal to "4".
  std::string eval_text(const std::string& script) {
    pf::Value v = eval(script);
    return v.is_string() ? v.as_string() : v.inspect();
  }

  std::string dir;
  std::shared_ptr<ak::Window> window;
  std::shared_ptr<pw::WebView> view;
  std::vector<pw::LoadEvent> events;
};

TEST_F(WebViewTest, ServesThePageImagesAndResourcesAndRefusesOtherFiles) {
  // The first two images name the same file, once by an absolute "file:" URL and once relative to
  // the base folder; both have to arrive. The other two exist on disk but are not images.
  load("<img id=a src='file://" + dir + "/pic.png'><img id=b src='pic.png'>"
       "<img id=c src='notes.txt'><img id=d src='fake.png'>");
  EXPECT_TRUE(view->is_showing_current_page());
  EXPECT_EQ(eval_text("['a','b','c','d'].map(function(i){"
                      "return document.getElementById(i).naturalWidth;}).join(',')"),
            "4,4,0,0");
  // What a script of the page could request: images and resources, never other files.
  view->evaluate(
      "window.got = {};"
      "['notes.txt', 'pic.png', 'fake.png', '/etc/passwd'].forEach(function(p){"
      "  var x = new XMLHttpRequest(); x.open('GET', p);"
      "  x.onload = function(){ window.got[p] = x.status === 200 ? 'served' : 'refused'; };"
      "  x.onerror = function(){ window.got[p] = 'refused'; }; x.send(); }); 1");
  // Each request sets its key whether it loads or fails, so four keys mean that all the answers
  // are in and none is still "undefined" when they are read below.
  ASSERT_TRUE(run_until(
      [&] { return eval_text("Object.keys(window.got).length") == "4"; }, 20));
  EXPECT_EQ(eval_text("['notes.txt','pic.png','fake.png','/etc/passwd'].map(function(p){"
                      "return window.got[p];}).join(',')"),
            "refused,served,refused,refused");
}

TEST(EngineFlags, NoZygoteIsAddedOnlyWhereTheSandboxIsOff) {
  struct Case {
    const char* flags;
    bool sandbox_disabled;
    const char* expected;
  };
  // The sandbox counts as off through either the second argument or a --no-sandbox among the
  // flags. The switch is then added once, after a space when other flags stand before it, and not
  // again when it is already there. A --no-sandbox inside the value of another switch does not
  // count.
  const Case cases[] = {
      {"", true, "--no-zygote"},
      {"", false, ""},
      {"--no-sandbox", false, "--no-sandbox --no-zygote"},
      {"--disable-gpu", true, "--disable-gpu --no-zygote"},
      {"--no-zygote", true, "--no-zygote"},
      {"--no-sandbox --no-zygote", false, "--no-sandbox --no-zygote"},
      // Only whole switches count.
      {"--no-sandboxing", false, "--no-sandboxing"},
      {"--no-zygote-x", true, "--no-zygote-x --no-zygote"},
      {"--js-flags=--no-sandbox", false, "--js-flags=--no-sandbox"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pw::engine_flags(c.flags, c.sandbox_disabled), c.expected)
        << "'" << c.flags << "' " << c.sandbox_disabled;
}

// The command lines of this process's descendants.
std::vector<std::string> descendants_command_lines() {
  // One snapshot of all processes is taken first and the family is worked out from it afterwards,
  // so the search below runs over a list that no longer changes.
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    // Only the directories of /proc whose names are all digits are processes; this also keeps
    // std::stoi below from throwing on the rest.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end between the listing and this read; it is then left out.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces and parentheses, so the
    // fields are read after the last one: "12 (a) b) S 7" gives state S and parent 7.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    parents.emplace_back(std::stoi(name), parent);
  }
  std::vector<pid_t> ours{::getpid()};
  // Passes repeat until one adds nothing, because a child may be listed before its parent. With 9
  // the child of 8 and 8 the child of this process, listed in that order, the first pass adds 8,
  // the second 9, and the third ends the loop.
  for (size_t grown = 1; grown;) {
    grown = 0;
    for (const auto& [pid, parent] : parents)
      if (std::find(ours.begin(), ours.end(), parent) != ours.end() &&
          std::find(ours.begin(), ours.end(), pid) == ours.end()) {
        ours.push_back(pid);
        ++grown;
      }
  }
  std::vector<std::string> lines;
  // Starts at 1 because entry 0 is this process itself.
  for (size_t i = 1; i < ours.size(); ++i) {
    std::ifstream in("/proc/" + std::to_string(ours[i]) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The arguments are separated by zero bytes; as spaces they read as one line in a failure
    // message. A process that has ended since the snapshot gives an empty line.
    std::replace(text.begin(), text.end(), '\0', ' ');
    lines.push_back(text);
  }
  return lines;
}

TEST_F(WebViewTest, WithoutASandboxPagesRunWithoutAZygote) {
  // Only the variable's presence is looked at, so an empty value counts as set.
  if (!std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) GTEST_SKIP() << "the engine runs sandboxed";
  load("<p>shown</p>");
  const auto lines = descendants_command_lines();
  bool renderer = false;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("--type=zygote"), std::string::npos) << line;
    renderer = renderer || line.find("--type=renderer") != std::string::npos;
  }
  // Without this the search for a zygote would prove nothing: an empty list of descendants has
  // none either.
  EXPECT_TRUE(renderer) << "no page process among " << lines.size() << " descendants";
}

TEST_F(WebViewTest, EachLoadHasAFreshTokenAndTheOldOneServesNothing) {
  load("<p id=first>one</p>");
  const std::string first_url = view->main_frame_url();
  ASSERT_TRUE(pw::PageServer::shared().is_page_url(first_url));
  load("<p id=second>two</p>");
  const std::string second_url = view->main_frame_url();
  EXPECT_NE(first_url, second_url);
  EXPECT_FALSE(pw::PageServer::shared().is_page_url(first_url));
  EXPECT_TRUE(pw::PageServer::shared().is_page_url(second_url));
  // The view is new in this test and its loads are numbered from 1, so the second one is 2.
  EXPECT_EQ(view->current_load(), 2u);
  // The old address is gone, images under it too.
  const std::string old_image = first_url + "pic.png";
  // A request may fail in two ways, as an answer whose ok is false or as a rejected promise, and
  // both are noted as refused. Until one of them happens window.old is undefined, which is what
  // the wait below looks for.
  view->evaluate("fetch('" + old_image +
                 "').then(function(r){window.old = r.ok ? 'served' : 'refused';},"
                 "function(){window.old = 'refused';}); 1");
  ASSERT_TRUE(run_until([&] { return eval_text("String(window.old)") != "undefined"; }, 20));
  EXPECT_EQ(eval_text("window.old"), "refused");
}

TEST_F(WebViewTest, FoldersWithAwkwardNamesAreTheBase) {
  // Each odd character means something in a URL: "#" starts a fragment, "?" a query, and "%b" is
  // an incomplete escape. The image is found only if the folder's name is never read as URL text,
  // while "p%20q.png" in the page is decoded to "p q.png".
  const std::string odd = radodora::testing::fixture_folder("a #1 ?%b");
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(QString::fromStdString(odd + "/p q.png"), "PNG"));
  view->load_html("<img id=i src='p%20q.png'>", odd);
  ASSERT_EQ(view->wait_for_load(kLoadLimit), pw::LoadOutcome::Finished);
  EXPECT_EQ(eval_text("String(document.getElementById('i').naturalWidth)"), "2");
}

TEST_F(WebViewTest, NoteScriptsDoNotRunButOursDo) {
  // Three ways for a page to run a script of its own: a script element, an event attribute that
  // fires when the image fails, and a "javascript:" link, clicked below. The click goes through
  // eval, which has to work while all three are blocked.
  load("<script>document.title='inline'</script>"
       "<img src=x onerror=\"document.title='pwned'\">"
       "<a id=l href=\"javascript:document.title='clicked'\">x</a>");
  eval("document.getElementById('l').click(); 1");
  // There is no condition to poll for something that must not happen, so the page simply gets half
  // a second in which a script could have run.
  radodora::testing::run_for(0.5);
  EXPECT_EQ(eval_text("document.title"), "t");
}

TEST_F(WebViewTest, TheNavigationPolicyGetsEveryTypeAndDecides) {
  std::vector<pw::NavigationAction> asked;
  // Clicks are answered with Ignore and everything else with Use, so the cases below cover both
  // answers.
  view->set_navigation_handler([&](const pw::NavigationAction& a) {
    asked.push_back(a);
    return a.type == pw::NavigationType::LinkClicked ? pw::NavigationPolicy::Ignore
                                                     : pw::NavigationPolicy::Use;
  });
  load("<a id=file href='other.md?x=1#frag'>f</a><a id=web href='https://example.com/x'>w</a>"
       "<a id=obj href='x-coredata://AB-12/Note/p3?cmd=show&line=4'>o</a>"
       "<form id=f action='result.html' method=get><input name=q value=1></form>");
  const std::string page_url = view->main_frame_url();
  struct Case {
    const char* script;
    pw::NavigationType type;
    std::string url;
    bool main_frame;
  };
  // The relative link and the form resolve against the page server's address, yet the handler is
  // given them as "file:" URLs in the base folder, query and fragment kept. A script that sets
  // location.href is reported as a click on a link. The frame's case is the one with main_frame
  // false.
  const std::vector<Case> cases = {
      {"document.getElementById('file').click()", pw::NavigationType::LinkClicked,
       "file://" + dir + "/other.md?x=1#frag", true},
      {"document.getElementById('web').click()", pw::NavigationType::LinkClicked,
       "https://example.com/x", true},
      // The engine gives hosts in lower case.
      {"document.getElementById('obj').click()", pw::NavigationType::LinkClicked,
       "x-coredata://ab-12/Note/p3?cmd=show&line=4", true},
      {"location.href = 'x-coredata://AB-12/Note/p4?cmd=edit'", pw::NavigationType::LinkClicked,
       "x-coredata://ab-12/Note/p4?cmd=edit", true},
      {"document.getElementById('f').submit()", pw::NavigationType::FormSubmitted,
       "file://" + dir + "/result.html?q=1", true},
      {"var f = document.createElement('iframe'); f.src = 'https://127.0.0.1:9/';"
       "document.body.appendChild(f)",
       pw::NavigationType::Other, "https://127.0.0.1:9/", false},
  };
  for (const auto& c : cases) {
    // Empties the list of the case before, so that front() is the first question this script
    // raised.
    asked.clear();
    view->evaluate(std::string(c.script) + "; 1");
    ASSERT_TRUE(run_until([&] { return !asked.empty(); }, 20)) << c.script;
    EXPECT_EQ(asked.front().type, c.type) << c.script;
    EXPECT_EQ(asked.front().url, c.url) << c.script;
    EXPECT_EQ(asked.front().is_main_frame, c.main_frame) << c.script;
    // The handler is asked before anything is loaded, so a page that was wrongly replaced would
    // show only some time later.
    radodora::testing::run_for(0.3);
    // Nothing took the page's place: clicks are ignored, the rest cannot be loaded from here.
    EXPECT_EQ(view->main_frame_url(), page_url) << c.script;
    EXPECT_TRUE(view->is_showing_current_page()) << c.script;
  }

  // A reload of our page is put to the policy (the engine reports a script's reload as another
  // navigation) and loads it again.
  asked.clear();
  // The Finished event of the first load is still in the list and would end the wait below before
  // the reload has happened.
  events.clear();
  view->evaluate("location.reload(); 1");
  ASSERT_TRUE(run_until([&] { return !asked.empty(); }, 20));
  EXPECT_TRUE(asked.front().type == pw::NavigationType::Reload ||
              asked.front().type == pw::NavigationType::Other);
  EXPECT_EQ(asked.front().url, page_url);
  ASSERT_TRUE(run_until(
      [&] {
        return std::any_of(events.begin(), events.end(), [](const pw::LoadEvent& e) {
          return e.kind == pw::LoadEvent::Kind::Finished && e.is_current;
        });
      },
      20));
}

// Adds a bridge whose three callbacks record what the page says, and a policy that lets every
// navigation through, so that a refusal seen in these tests comes from the bridge and not from the
// policy.
class BridgeTest : public WebViewTest {
 protected:
  void SetUp() override {
    // The base creates the view that the next lines configure, so it has to run first.
    WebViewTest::SetUp();
    view->set_bridge({[this](const pf::Value& v) { logged.push_back(v); },
                      [this](const pf::Value& v) {
                        // True for the integer 3 alone: a page that reads true knows that its
                        // number arrived as a number and that the answer came back.
                        clicked.push_back(v);
                        return v.is_integer() && v.as_integer() == 3;
                      },
                      [this] { ++painted; }});
    view->set_navigation_handler([](const pw::NavigationAction&) {
      return pw::NavigationPolicy::Use;
    });
  }
  // Connects the page's channel client and keeps the bridge object as window.cocoa.
  void connect_channel() {
    // The channel hands over its objects in a callback, after the script has returned, hence the
    // wait. window.cocoa goes away with its page, so a test connects again after each load in
    // which it wants to call the bridge.
    view->evaluate(
        "new QWebChannel(qt.webChannelTransport, function(c){ window.cocoa = c.objects.Cocoa; });"
        "1");
    ASSERT_TRUE(run_until([&] { return eval_text("String(!!window.cocoa)") == "true"; }, 20));
  }
  std::vector<pf::Value> logged;
  std::vector<pf::Value> clicked;
  int painted = 0;
};

TEST_F(BridgeTest, OurPageReachesLogAndCheckboxClicked) {
  load("<p>x</p>");
  connect_channel();
  // The percent signs would come out changed if the text were ever used as a format string.
  view->evaluate(
      "cocoa.log('%s%n 50%'); cocoa.checkboxClicked(3, function(r){ window.a = r; });"
      "cocoa.checkboxClicked('x', function(r){ window.b = r; }); 1");
  // Waits for the second call's answer only, relying on the calls being answered in the order they
  // were made.
  ASSERT_TRUE(run_until([&] { return eval_text("String(window.b)") != "undefined"; }, 20));
  EXPECT_EQ(eval_text("String(window.a) + ',' + String(window.b)"), "true,false");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], pf::Value("%s%n 50%"));
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked[0], pf::Value(3));
  EXPECT_EQ(clicked[1], pf::Value("x"));
}

// The page's word that it painted its content counts once, for the load whose page said it; the
// next load starts unpainted.
TEST_F(BridgeTest, APaintedWordCountsOnceForTheLoadThatSaidIt) {
  load("<p>x</p>");
  EXPECT_FALSE(view->is_current_page_painted());
  connect_channel();
  view->evaluate("cocoa.pagePainted(); cocoa.pagePainted(); 1");
  ASSERT_TRUE(run_until([&] { return painted > 0; }, 20));
  EXPECT_TRUE(view->is_current_page_painted());
  // A second count could arrive after the first was seen, so the event loop runs on for a second
  // before the number is compared.
  radodora::testing::run_for(1.0);
  EXPECT_EQ(painted, 1);
  load("<p>y</p>");
  EXPECT_FALSE(view->is_current_page_painted());
}

TEST_F(BridgeTest, DeletingTheObjectFromThePageDoesNothing) {
  load("<p>x</p>");
  connect_channel();
  // deleteLater is a slot that each QObject inherits, and a web channel offers an object's slots
  // to the page. The deletion would take place once the event loop runs, which the pause allows;
  // the log call after it has to find the object still there.
  view->evaluate("cocoa.deleteLater(); 1");
  radodora::testing::run_for(0.5);
  view->evaluate("cocoa.log('still here'); 1");
  ASSERT_TRUE(run_until([&] { return !logged.empty(); }, 20));
  EXPECT_EQ(logged.back(), pf::Value("still here"));
}

TEST_F(BridgeTest, FramesHaveNoBridge) {
  load("<p>x</p>");
  // An empty frame shares the page's origin, so its window can be looked into, and typeof gives
  // "undefined" for a missing name instead of throwing.
  EXPECT_EQ(eval_text("var f = document.createElement('iframe'); document.body.appendChild(f);"
                      "typeof f.contentWindow.qt"),
            "undefined");
  // The counterpart: the main frame does have the transport, so the result above is not due to a
  // bridge that is missing everywhere.
  EXPECT_EQ(eval_text("typeof qt"), "object");
}

TEST_F(BridgeTest, AnotherPageInTheMainFrameIsRefused) {
  load("<p>x</p>");
  view->evaluate("location.href = 'about:blank'; 1");
  ASSERT_TRUE(run_until([&] { return view->main_frame_url() == "about:blank"; }, 20));
  EXPECT_FALSE(view->is_showing_current_page());
  // Whether the blank page still has the transport is up to the engine. Without it there is
  // nothing to call, and only the checks after this block apply.
  if (eval_text("typeof qt") == "object") {
    // The page brings its own copy of the channel's client and calls through the transport.
    QFile client(":/qtwebchannel/qwebchannel.js");
    ASSERT_TRUE(client.open(QIODevice::ReadOnly));
    view->evaluate(client.readAll().toStdString() + "; 1");
    view->evaluate(
        "new QWebChannel(qt.webChannelTransport, function(c){"
        "  c.objects.Cocoa.log('from elsewhere');"
        "  c.objects.Cocoa.pagePainted();"
        "  c.objects.Cocoa.checkboxClicked(3, function(r){ window.answer = r; }); }); 1");
    ASSERT_TRUE(run_until([&] { return eval_text("String(window.answer)") != "undefined"; }, 20));
    // The test's own callback would have answered true for 3, so false shows that it was not
    // asked.
    EXPECT_EQ(eval_text("String(window.answer)"), "false");
    radodora::testing::run_for(1.0);  // longer than an accepted word takes to count
  }
  EXPECT_TRUE(logged.empty());
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(painted, 0);
  EXPECT_FALSE(view->is_current_page_painted());
}

TEST_F(WebViewTest, ANeverEndingLoadTimesOutAtTheLimit) {
  // The hold has to be in place before the load starts, or the image could be answered first and
  // the load would finish.
  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  pw::WebView::set_load_wait_limit_for_testing(1.0);
  view->load_html("<img src='never.png'>", dir);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(view->wait_for_load(), pw::LoadOutcome::TimedOut);
  // The lower bound leaves a tenth of a second for the coarseness of timers, the upper one leaves
  // room for a busy machine.
  EXPECT_GE(clock.elapsed(), 900);
  EXPECT_LT(clock.elapsed(), 10000);
  // Running out of time ends only the wait; the load itself goes on, and the second wait below
  // picks it up.
  EXPECT_TRUE(view->is_loading());
  // Once the held image fails, the page ends all the same.
  pw::PageServer::shared().release_held_requests_for_testing();
  EXPECT_EQ(view->wait_for_load(kLoadLimit), pw::LoadOutcome::Finished);
}

TEST_F(WebViewTest, ALoadReplacedByTheNextIsNotCurrentAndAFailingFrameChangesNothing) {
  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  const uint64_t first = view->load_html("<img src='never.png'>", dir);
  // The first load has to be under way before the second replaces it; its held image keeps it from
  // finishing meanwhile.
  ASSERT_TRUE(run_until(
      [&] {
        return std::any_of(events.begin(), events.end(), [](const pw::LoadEvent& e) {
          return e.kind == pw::LoadEvent::Kind::Started;
        });
      },
      kLoadLimit));
  // From here on, no event may carry the first load's number.
  events.clear();
  const uint64_t second = view->load_html("<iframe src='https://127.0.0.1:9/'></iframe>", dir);
  EXPECT_EQ(view->wait_for_load(kLoadLimit), pw::LoadOutcome::Finished);
  radodora::testing::run_for(0.5);
  // The frame's address is not expected to answer. If its failure is reported at all it must not
  // be marked current, since the page around it loaded well.
  for (const auto& e : events) {
    if (e.is_current) {
      EXPECT_EQ(e.load, second);
    }
    if (e.kind == pw::LoadEvent::Kind::Failed) {
      EXPECT_FALSE(e.is_current) << e.url;
    }
    EXPECT_NE(e.load, first);
  }
  EXPECT_FALSE(view->is_loading());
}

TEST_F(WebViewTest, DropsAreRefused) {
  std::vector<pw::NavigationAction> asked;
  view->set_navigation_handler([&](const pw::NavigationAction& a) {
    asked.push_back(a);
    return pw::NavigationPolicy::Use;
  });
  load("<p>x</p>");
  const std::string url = view->main_frame_url();
  // The drag events keep a pointer to this object and do not own it, so it has to outlive them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/notes.txt"))});
  std::vector<QWidget*> targets = {view->engine_view()};
  // The engine's view passes its focus to an inner widget that takes the input, so refusing drops
  // on the outer one alone would not be enough.
  if (QWidget* proxy = view->engine_view()->focusProxy()) targets.push_back(proxy);
  for (QWidget* target : targets) {
    EXPECT_FALSE(target->acceptDrops());
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event's accepted state can be read on the next
    // line.
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());
  }
  radodora::testing::run_for(1.0);
  // The list has been collecting since before load(), so this also shows that a load made through
  // the view itself is not put to the handler.
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(view->main_frame_url(), url);
}

// The page takes the menu bar's Copy and Select All from its view: Select All once a page is
// shown, Copy while the page has a selection. (What they do to a page that has the focus is seen
// through the menu bar over the main window.)
TEST_F(WebViewTest, CopyAndSelectAllAreThePagesOwn) {
  auto copy = ak::MenuItem::make("Copy", ak::actions::kCopy);
  auto select_all = ak::MenuItem::make("Select All", ak::actions::kSelectAll);
  auto paste = ak::MenuItem::make("Paste", ak::actions::kPaste);
  // Finding the target and enabling the item are separate steps: the view is the target of Copy
  // and Select All even with no page loaded, and validate() then decides by the state of the page.
  // Paste finds no target at all.
  EXPECT_EQ(ak::ResponderChain::target_for_action(ak::actions::kSelectAll, view.get()), view.get());
  EXPECT_EQ(ak::ResponderChain::target_for_action(ak::actions::kCopy, view.get()), view.get());
  EXPECT_EQ(ak::ResponderChain::target_for_action(ak::actions::kPaste, view.get()), nullptr);
  EXPECT_FALSE(ak::ResponderChain::validate(*select_all, nullptr, view.get()));  // no page yet

  window->order_front();
  load("<p id='first'>page words</p><p>second part</p>");
  EXPECT_TRUE(ak::ResponderChain::validate(*select_all, nullptr, view.get()));
  EXPECT_FALSE(ak::ResponderChain::validate(*copy, nullptr, view.get()));  // nothing selected
  EXPECT_FALSE(ak::ResponderChain::validate(*paste, nullptr, view.get()));

  eval("window.getSelection().selectAllChildren(document.getElementById('first')); true");
  // The selection becomes known on the application's side some time after the script has returned.
  ASSERT_TRUE(run_until([&] { return view->engine_view()->page()->hasSelection(); }, 20));
  EXPECT_TRUE(ak::ResponderChain::validate(*copy, nullptr, view.get()));
}

// ---- Keys typed while a load is waited for --------------------------------------------------

// XTest through the libraries the X server's clients already have, loaded at run time.
struct FakeKeyboard {
  using OpenDisplay = void* (*)(const char*);
  using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
  using Flush = int (*)(void*);
  using SetInputFocus = int (*)(void*, unsigned long, int, unsigned long);
  using FakeKey = int (*)(void*, unsigned int, int, unsigned long);

  // False means that the test should be skipped: no display, a Qt platform other than xcb (an
  // unset variable counts as xcb), a library or function that is not there, or a refused
  // connection. The other methods use the pointers unchecked, so they may be called only after
  // this gave true.
  bool open() {
    const char* name = std::getenv("DISPLAY");
    if (!name || std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM")
                                                              : "xcb") != "xcb")
      return false;
    x11 = dlopen("libX11.so.6", RTLD_NOW);
    xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    open_display = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    keycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
    flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
    focus = reinterpret_cast<SetInputFocus>(dlsym(x11, "XSetInputFocus"));
    fake_key = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (!open_display || !keycode || !flush || !focus || !fake_key) return false;
    display = open_display(name);
    return display != nullptr;
  }
  void focus_window(unsigned long window) {
    focus(display, window, /*RevertToParent*/ 2, 0);
    // Xlib buffers requests, and nothing else on this connection would send them.
    flush(display);
  }
  void type(unsigned long keysym) {
    // The server takes key positions and not characters, so the symbol is looked up in its current
    // layout. No modifier is pressed, so only symbols that need none come out as asked.
    const unsigned int code = keycode(display, keysym);
    fake_key(display, code, 1, 0);
    // Without the release the server would hold the key down and repeat it.
    fake_key(display, code, 0, 0);
    flush(display);
  }

  void* x11 = nullptr;
  void* xtst = nullptr;
  void* display = nullptr;
  OpenDisplay open_display = nullptr;
  KeysymToKeycode keycode = nullptr;
  Flush flush = nullptr;
  SetInputFocus focus = nullptr;
  FakeKey fake_key = nullptr;
};

TEST_F(WebViewTest, KeysTypedDuringAWaitComeAfterIt) {
  FakeKeyboard keyboard;
  if (!keyboard.open()) GTEST_SKIP() << "needs an X display (scripts/test.sh runs one)";
  auto field = ak::TextField::make(ak::Rect(0, 0, 200, 24));
  auto field_window = ak::Window::make(ak::Rect(50, 50, 240, 40));
  field_window->content_view()->add_subview(field);
  field_window->make_key_and_order_front();
  // X refuses the focus to a window that is not viewable yet, so the window has to be up before
  // focus_window.
  ASSERT_TRUE(run_until([&] { return field_window->widget()->isVisible(); }));
  keyboard.focus_window(field_window->widget()->winId());
  field->line_edit()->setFocus();
  ASSERT_TRUE(run_until([&] { return field->line_edit()->hasFocus(); }, 10));

  pw::PageServer::shared().hold_requests_for_testing("/never.png");
  view->load_html("<img src='never.png'>", dir);
  // Fires from the event loop inside the wait, 0.3 seconds into its 2, so the key is pressed while
  // the wait runs and not before it.
  QTimer::singleShot(300, [&] { keyboard.type(0x61 /* a */); });
  EXPECT_EQ(view->wait_for_load(2.0), pw::LoadOutcome::TimedOut);
  // The two checks belong together: still empty right after the wait, the key was not delivered
  // during it, and the "a" that follows shows that it was kept and not lost.
  EXPECT_EQ(field->string_value(), "");
  ASSERT_TRUE(run_until([&] { return field->string_value() == "a"; }, 10));
}

}  // namespace
