// What a page can make the preview do: its links (shown in the library, opened outside, asked
// about or refused), its context menu, and its bridge: task boxes that toggle their own line of
// the note, and a hostile note that gets nowhere.
#include <sys/stat.h>

#include <QFile>

#include <string>
#include <vector>

#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/NoteController.h"
#include "platform/web/WebView.h"
#include "tests/macos/app/PreviewTest.h"

namespace {

using namespace preview_test;
namespace t = radodora::testing;
using library_test::make_file;

struct Posted {
  std::string name;
  pf::Dictionary record;
};

class NoteLinksTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    for (const char* name : {"WebViewCmdShowItem", "WebViewCmdEditItem",
                             "RefreshCurrentHTMLViewBustCache"}) {
      tokens.push_back(App::notification_center().observe(name, [this](const pf::Notification& n) {
        posted.push_back(
            {n.name, n.object.is_dictionary() ? n.object.as_dictionary() : pf::Dictionary{}});
      }));
    }
    t::AlertRecorder::clear();
  }
  void TearDown() override {
    for (const auto& token : tokens)
      App::notification_center().unobserve(token);
    PreviewTest::TearDown();
  }

  // A note controller showing the note in the window, its page loaded.
  std::shared_ptr<NoteController> show(const std::shared_ptr<Note>& n) {
    auto controller = std::make_shared<NoteController>();
    controller->set_item(n);
    auto view = controller->view();
    view->set_frame(window->content_view()->bounds());
    view->set_autoresizing_mask(ak::kViewWidthSizable | ak::kViewHeightSizable);
    window->content_view()->add_subview(view);
    window->make_key_and_order_front();
    EXPECT_TRUE(note_page_loaded(*controller->webview()));
    return controller;
  }

  // A note of that text shown for its boxes to be ticked, its file's path beside it. As in the
  // application, its own writes do not come back as changes on disk.
  struct Ticking {
    std::shared_ptr<NoteController> controller;
    std::string path;
  };
  Ticking show_for_ticking(const std::string& name, const std::string& text) {
    FSEventsCollection::use_release_behaviour_for_testing(0.05);
    auto n = note(root, name, text);
    return {show(n), *n->absolute_path()};
  }

  // Whether the page's script has its bridge object.
  static bool bridge_ready(NoteWebView& view) {
    return t::run_until([&] { return eval_text(view, "typeof Cocoa") == "object"; }, 20);
  }

  std::vector<Kamuvet::NotificationCenter::Token> tokens;
  std::vector<Posted> posted;
};

// ---- Links -------------------------------------------------------------------------------------

TEST_F(NoteLinksTest, EveryKindOfLinkEndsWhereItShould) {
  auto target = note(root, "Target", "target");
  const std::string id = target->object_id_string();
  make_file(dir + "/doc.pdf", "%PDF-1.4\n");
  make_file(dir + "/tool", "#!/bin/sh\necho hi\n");
  ::chmod((dir + "/tool").c_str(), 0755);
  const std::string outside = t::fixture_folder("Outside");
  make_file(outside + "/paper.pdf", "%PDF-1.4\n");
  make_file(outside + "/run.sh", "#!/bin/sh\necho hi\n");
  ::chmod((outside + "/run.sh").c_str(), 0755);
  make_file(outside + "/app.desktop", "[Desktop Entry]\nExec=xterm\n");
  make_file(outside + "/script.py", "print('hi')\n");

  enum class Result { Show, Edit, Nothing, Opened, AskedOpened, AskedNotOpened, Refused };
  struct Case {
    std::string url;
    Result result;
    int answer = 0;  // to a question
  };
  const std::vector<Case> cases = {
      {id + "?cmd=show", Result::Show},
      {id + "?cmd=edit&line=7", Result::Edit},
      {id + "?cmd=show#usage", Result::Show},
      {id + "?cmd=other", Result::Nothing},
      {id, Result::Nothing},
      {id + "?CMD=show", Result::Nothing},
      {"file://" + dir + "/Target.md", Result::Show},
      {"file://" + dir + "/Target.md#part", Result::Show},
      {"file://" + dir + "/doc.pdf", Result::Opened},
      {"file://" + outside + "/paper.pdf", Result::AskedOpened, 0},
      {"file://" + outside + "/paper.pdf", Result::AskedNotOpened, 1},
      {"file://" + outside + "/run.sh", Result::Refused},
      {"file://" + dir + "/tool", Result::Refused},
      {"file://" + outside + "/app.desktop", Result::Refused},
      {"file://" + outside + "/script.py", Result::Refused},
      {"file:///nowhere/missing.pdf", Result::Refused},
      {"https://example.com/a?b=c", Result::Opened},
      {"http://example.com/", Result::Opened},
      {"mailto:someone@example.com", Result::Opened},
      {"ftp://example.com/file", Result::Refused},
      {"zoommtg://join?confno=1", Result::Refused},
      {"javascript:alert(1)", Result::Refused},
      {"not a url at all", Result::Refused},
  };
  auto view = make_view();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    posted.clear();
    t::AlertRecorder::clear();
    t::AlertRecorder::set_answer(c.answer);
    const size_t opened_before = t::opened_urls().size();
    view->process_link_clicked(c.url);
    const auto opened = t::opened_urls();
    const bool was_opened = opened.size() > opened_before;
    const auto alerts = t::AlertRecorder::alerts();
    switch (c.result) {
      case Result::Show:
      case Result::Edit: {
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name,
                  c.result == Result::Show ? "WebViewCmdShowItem" : "WebViewCmdEditItem");
        EXPECT_EQ(posted[0].record.get("path"), pf::Value(id));
        EXPECT_EQ(posted[0].record.keys(), (std::vector<std::string>{"url", "path", "query"}));
        EXPECT_FALSE(was_opened);
        EXPECT_TRUE(alerts.empty());
        break;
      }
      case Result::Nothing:
        EXPECT_TRUE(posted.empty());
        EXPECT_FALSE(was_opened);
        EXPECT_TRUE(alerts.empty());
        break;
      case Result::Opened:
        EXPECT_TRUE(posted.empty());
        ASSERT_TRUE(was_opened);
        EXPECT_TRUE(alerts.empty());
        break;
      case Result::AskedOpened:
      case Result::AskedNotOpened:
        ASSERT_EQ(alerts.size(), 1u);
        ASSERT_EQ(alerts[0].buttons.size(), 2u);
        EXPECT_NE(alerts[0].informative.find(outside + "/paper.pdf"), std::string::npos);
        // One Return, or Escape, in a note's link opens nothing: Cancel answers both.
        EXPECT_EQ(pf::Alerts::default_answer(alerts[0]), 1);
        EXPECT_EQ(pf::Alerts::escape_answer(alerts[0]), 1);
        EXPECT_EQ(alerts[0].buttons[1], "Cancel");
        EXPECT_EQ(was_opened, c.result == Result::AskedOpened);
        break;
      case Result::Refused:
        EXPECT_TRUE(posted.empty());
        EXPECT_FALSE(was_opened);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_LE(alerts[0].buttons.size(), 1u);
        break;
    }
  }
  // Where no program answers (no browser, no mail program, nothing for the file), an alert says
  // so and names what was to be opened.
  t::set_url_opener_answers(false);
  for (const auto& [url, message, named] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"https://example.com/a?b=c", "No web browser could open the link",
            "https://example.com/a?b=c"},
           {"mailto:someone@example.com", "No mail program could open the link",
            "mailto:someone@example.com"},
           {"file://" + dir + "/doc.pdf", "No application could open \xE2\x80\x9C" "doc.pdf\xE2\x80\x9D",
            dir + "/doc.pdf"}}) {
    SCOPED_TRACE(url);
    t::AlertRecorder::clear();
    view->process_link_clicked(url);
    ASSERT_TRUE(t::run_until([] { return !t::AlertRecorder::alerts().empty(); }, 10));
    const auto alerts = t::AlertRecorder::alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, message);
    EXPECT_NE(alerts[0].informative.find(named), std::string::npos) << alerts[0].informative;
  }
  t::set_url_opener_answers(true);

  // The records in full.
  posted.clear();
  view->process_link_clicked(id + "?cmd=edit&line=7#frag");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].record.get("url"), pf::Value(id + "?cmd=edit&line=7#frag"));
  EXPECT_EQ(posted[0].record.get("query"),
            pf::Value(pf::Dictionary{{"cmd", pf::Value("edit")}, {"line", pf::Value("7")}}));
}

TEST_F(NoteLinksTest, ClickedLinksAndScriptedObjectLinksStayOnThePage) {
  auto target = note(root, "Target", "target");
  // The engine writes the store's identity in lower case; the record gives it as the store does.
  auto source_note = note(root, "Source",
                          "[show](" + target->object_id_string() + "?cmd=show) and "
                          "[web](https://example.com/page)\n");
  auto controller = show(source_note);
  auto& view = *controller->webview();
  const std::string page = view.main_frame_url();
  eval(view, "document.querySelector('a[href^=\"x-coredata\"]').click(); 1");
  ASSERT_TRUE(t::run_until([&] { return !posted.empty(); }, 20));
  EXPECT_EQ(posted[0].name, "WebViewCmdShowItem");
  EXPECT_EQ(posted[0].record.get("path"), pf::Value(target->object_id_string()));
  const size_t opened_before = t::opened_urls().size();
  eval(view, "document.querySelector('a[href^=\"https\"]').click(); 1");
  ASSERT_TRUE(t::run_until([&] { return t::opened_urls().size() > opened_before; }, 20));
  EXPECT_EQ(t::opened_urls().back(), "https://example.com/page");
  posted.clear();
  eval(view, "location.href = '" + target->object_id_string() + "?cmd=show'; 1");
  ASSERT_TRUE(t::run_until([&] { return !posted.empty(); }, 20));
  t::run_for(0.5);
  EXPECT_EQ(view.main_frame_url(), page);
  EXPECT_TRUE(view.is_showing_current_page());
}

TEST_F(NoteLinksTest, TheContextMenuLosesOpenAndDownloadItemsAndReloadBustsTheCache) {
  namespace tag = pw::menu_tag;
  EXPECT_EQ(NoteWebView::context_menu_items({tag::kOpenLinkInNewWindow, tag::kDownloadLinkToDisk,
                                             tag::kCopyLinkToClipboard, tag::kOpenImageInNewWindow,
                                             tag::kDownloadImageToDisk, tag::kCopy, tag::kReload,
                                             tag::kOtherBase + 7}),
            (std::vector<int>{tag::kCopyLinkToClipboard, tag::kCopy, tag::kReload,
                              tag::kOtherBase + 7}));
  auto view = make_view();
  view->run_reload_action();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].name, "RefreshCurrentHTMLViewBustCache");
}

// ---- The bridge ------------------------------------------------------------------------------

TEST_F(NoteLinksTest, TaskBoxesToggleTheirOwnLines) {
  const std::string text =
      "---\r\ntitle: Tasks\r\n---\r\n# Tasks\r\n\r\n"
      "- [ ] tight one\r\n- [ ] tight two\r\n\r\nbetween\r\n\r\n"
      "- [ ] loose one\r\n\r\n- [ ] loose two\r\n\r\n"
      "[ ] para one\r\n[ ] para two\r\n";
  const auto [controller, path] = show_for_ticking("Tasks", text);
  auto& view = *controller->webview();
  ASSERT_TRUE(bridge_ready(view));

  const std::vector<int> lines = {5, 6, 10, 12, 14, 15};
  std::string expected = text;
  for (size_t box = 0; box < lines.size(); ++box) {
    SCOPED_TRACE("box " + std::to_string(box));
    const uint64_t load = view.current_load();
    eval(view, "document.querySelectorAll('#content_body input[type=checkbox]')[" +
                   std::to_string(box) + "].click(); 1");
    // The line of the box, and only it, now has its box ticked; line ends stay.
    size_t start = 0;
    for (int l = 0; l < lines[box]; ++l)
      start = expected.find("\r\n", start) + 2;
    expected.replace(expected.find("[ ]", start), 3, "[x]");
    ASSERT_TRUE(t::run_until([&] { return t::read_file(path) == expected; }, 20))
        << t::read_file(path);
    // The page stays as it is, its box ticked, and stands for the new text: the next box is
    // toggled on the text as written.
    EXPECT_EQ(view.current_load(), load);
    EXPECT_EQ(eval(view, "document.querySelectorAll('#content_body input[type=checkbox]')[" +
                             std::to_string(box) + "].checked"),
              pf::Value(true));
    ASSERT_TRUE(view.page_source());
    EXPECT_EQ(view.page_source()->text, expected);
  }
  // And back.
  const uint64_t load = view.current_load();
  eval(view, "document.querySelectorAll('#content_body input[type=checkbox]')[4].click(); 1");
  expected.replace(expected.find("[x] para one"), 3, "[ ]");
  ASSERT_TRUE(t::run_until([&] { return t::read_file(path) == expected; }, 20));
  EXPECT_EQ(view.current_load(), load);
  EXPECT_EQ(
      eval(view, "document.querySelectorAll('#content_body input[type=checkbox]')[4].checked"),
      pf::Value(false));
}

// Boxes at the start of a paragraph or an item and after words: the page keeps the words where
// they stand with the box and its label after them, an item keeps its bullet unless its box comes
// first, and a tick writes the box's line as any tick does (its first open box, else its first
// ticked one).
TEST_F(NoteLinksTest, WordsBeforeATaskBoxStayOnThePageAndItsTickWritesItsLine) {
  enum class Item { None, Task, Bulleted };
  struct Row {
    int line;                // of the box in the note, from 0
    std::string before;      // the page's text from the start of the box's block to the box
    std::string label;       // the box's label on the page
    bool checked;            // as the page first shows it
    Item item;               // a list item marked as a task item (no bullet), or keeping its bullet
    std::string line_after;  // the note's line after the box's tick
  };
  const std::vector<std::string> lines = {
      "# Boxes",
      "",
      "[ ] starts a paragraph",
      "",
      "Buy milk [x] done",
      "",
      "see [ ] here and more",
      "",
      "first line",
      "then words [ ] and a box",
      "",
      "**Call** the bank [ ] today",
      "",
      "- [ ] starts an item",
      "- Buy bread [x] ticked item",
      "- a [ ] open then [x] ticked",
      "",
      "> quoted [ ] box",
      "",
      "1. numbered [x] item",
  };
  const std::vector<Row> rows = {
      {2, "", "starts a paragraph", false, Item::None, "[x] starts a paragraph"},
      {4, "Buy milk ", "done", true, Item::None, "Buy milk [ ] done"},
      {6, "see ", "here and more", false, Item::None, "see [x] here and more"},
      {9, "first line\nthen words ", "and a box", false, Item::None, "then words [x] and a box"},
      {11, "Call the bank ", "today", false, Item::None, "**Call** the bank [x] today"},
      {13, "", "starts an item", false, Item::Task, "- [x] starts an item"},
      {14, "Buy bread ", "ticked item", true, Item::Bulleted, "- Buy bread [ ] ticked item"},
      {15, "a ", "open then [x] ticked", false, Item::Bulleted, "- a [x] open then [x] ticked"},
      {17, "quoted ", "box", false, Item::None, "> quoted [x] box"},
      {19, "numbered ", "item", true, Item::Bulleted, "1. numbered [ ] item"},
  };
  std::string text;
  for (const auto& l : lines)
    text += l + "\n";
  const auto [controller, path] = show_for_ticking("Boxes", text);
  auto& view = *controller->webview();
  ASSERT_TRUE(bridge_ready(view));
  const std::string boxes = "document.querySelectorAll('#content_body input[type=checkbox]')";
  const auto box_at = [&](size_t i) { return boxes + "[" + std::to_string(i) + "]"; };
  // Each row's box as the page shows it, every box ticked or cleared once when `toggled`.
  const auto check_page = [&](bool toggled) {
    ASSERT_EQ(eval(view, boxes + ".length"), pf::Value(static_cast<int64_t>(rows.size())));
    // The page's text of a box's block up to the box: from the last element marked with a source
    // line that comes before the box or holds it.
    eval(view,
         "window.wordsBefore = function (box) {"
         "  var marks = document.querySelectorAll('#content_body [data-source-line]'), mark;"
         "  for (var i = 0; i < marks.length; i++) {"
         "    var p = marks[i].compareDocumentPosition(box);"
         "    if (p & (Node.DOCUMENT_POSITION_FOLLOWING | Node.DOCUMENT_POSITION_CONTAINED_BY))"
         "      mark = marks[i];"
         "  }"
         "  var range = document.createRange();"
         "  range.setStartBefore(mark); range.setEndBefore(box.parentNode);"
         "  return range.toString(); }; 1");
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      SCOPED_TRACE(lines[row.line]);
      const std::string box = box_at(i);
      EXPECT_EQ(eval_text(view, "wordsBefore(" + box + ")"), row.before);
      EXPECT_EQ(eval_text(view, box + ".parentNode.querySelector('label').textContent"), row.label);
      EXPECT_EQ(eval(view, box + ".checked"), pf::Value(row.checked != toggled));
      EXPECT_EQ(eval_text(view,
                          "(function (li) { return li ? (li.classList.contains("
                          "'task_list_item') ? 'task' : 'bulleted') : 'none'; })(" +
                              box + ".closest('li'))"),
                row.item == Item::None   ? "none"
                : row.item == Item::Task ? "task"
                                         : "bulleted");
    }
  };
  check_page(false);

  std::vector<std::string> expected_lines = lines;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(lines[row.line]);
    eval(view, box_at(i) + ".click(); 1");
    expected_lines[row.line] = row.line_after;
    std::string expected;
    for (const auto& l : expected_lines)
      expected += l + "\n";
    ASSERT_TRUE(t::run_until([&] { return t::read_file(path) == expected; }, 20))
        << t::read_file(path);
    EXPECT_EQ(eval(view, box_at(i) + ".checked"), pf::Value(!row.checked));
  }
  // The page built again from the ticked note.
  const uint64_t load = view.current_load();
  controller->refresh();
  ASSERT_TRUE(t::run_until([&] { return view.current_load() > load; }, kPageLimit));
  ASSERT_TRUE(note_page_loaded(view));
  check_page(true);
}

TEST_F(NoteLinksTest, AnOutsideChangeNobodyNoticedSurvivesAClick) {
  auto n = note(root, "Outside", "- [ ] first\n- [ ] second\n");
  const std::string path = *n->absolute_path();
  auto controller = show(n);
  auto& view = *controller->webview();
  ASSERT_TRUE(bridge_ready(view));
  source->disable_file_monitoring();
  const std::string elsewhere = "Written elsewhere\n\n- [ ] first\n- [ ] second\n";
  make_file(path, elsewhere);
  const uint64_t load = view.current_load();
  eval(view, "var b = document.querySelectorAll('#content_body input[type=checkbox]')[0];"
             "b.click(); 1");
  // Nothing is written; the box goes back and the page is built from what the file holds now.
  ASSERT_TRUE(t::run_until([&] { return view.current_load() > load && !view.is_loading(); },
                           kPageLimit));
  EXPECT_EQ(t::read_file(path), elsewhere);
  EXPECT_NE(content_text(view).find("Written elsewhere"), std::string::npos);
}

TEST_F(NoteLinksTest, AHostileNoteGetsNowhere) {
  const std::string text =
      "<script>Cocoa.log('from the note'); document.title = 'pwned';</script>\n\n"
      "<img src=x onerror=\"document.title='pwned'\">\n\n"
      "<iframe src=\"https://127.0.0.1:9/\"></iframe>\n\n"
      "<form action=\"https://127.0.0.1:9/steal\" method=\"post\"><input name=a value=b>"
      "</form>\n\n- [ ] a box\n";
  auto n = note(root, "Hostile", text);
  const std::string path = *n->absolute_path();
  t::LogCapture log;
  auto controller = show(n);
  auto& view = *controller->webview();
  ASSERT_TRUE(bridge_ready(view));
  t::run_for(0.5);
  EXPECT_EQ(eval_text(view, "document.title"), "");
  EXPECT_FALSE(log.contains("from the note"));

  // The bridge offers its two calls; indexes that name no line answer no and write nothing.
  const size_t lines = std::count(text.begin(), text.end(), '\n');
  view.evaluate("window.answers = [];"
                "[-1, 'x', " + std::to_string(lines) + ", 1e30, '', null].forEach(function(v) {"
                "  Cocoa.checkboxClicked(v, function(a) { window.answers.push(a); }); });"
                "Cocoa.log('%s%n 100%'); 1");
  ASSERT_TRUE(t::run_until([&] { return eval_text(view, "String(window.answers.length)") == "6"; },
                           20));
  EXPECT_EQ(eval_text(view, "window.answers.join(',')"), "false,false,false,false,false,false");
  EXPECT_TRUE(t::run_until([&] { return log.contains("JavaScript: %s%n 100%"); }, 10));
  EXPECT_EQ(t::read_file(path), text);

  // Whatever else the channel makes callable does nothing; the bridge stays.
  view.evaluate("new QWebChannel(qt.webChannelTransport, function(c) {"
                "  c.objects.Cocoa.deleteLater(); c.objects.Cocoa.objectName = 'x'; }); 1");
  t::run_for(0.5);
  view.evaluate("Cocoa.log('still here'); 1");
  EXPECT_TRUE(t::run_until([&] { return log.contains("JavaScript: still here"); }, 10));

  // The form takes the page to a web address: nothing there reaches the bridge.
  eval(view, "document.forms[0].submit(); 1");
  ASSERT_TRUE(t::run_until([&] { return !view.is_showing_current_page(); }, 20));
  t::run_for(1.0);
  if (eval_text(view, "typeof qt") == "object") {
    QFile client(":/qtwebchannel/qwebchannel.js");
    ASSERT_TRUE(client.open(QIODevice::ReadOnly));
    view.evaluate(client.readAll().toStdString() + "; 1");
    view.evaluate(
        "new QWebChannel(qt.webChannelTransport, function(c) {"
        "  c.objects.Cocoa.log('from the web');"
        "  c.objects.Cocoa.checkboxClicked(9, function(a) { window.answer = a; }); }); 1");
    ASSERT_TRUE(t::run_until([&] { return eval_text(view, "String(window.answer)") != "undefined"; },
                             20));
    EXPECT_EQ(eval_text(view, "String(window.answer)"), "false");
  }
  EXPECT_FALSE(log.contains("from the web"));
  EXPECT_EQ(t::read_file(path), text);
}

}  // namespace
