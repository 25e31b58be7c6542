/*
 * Runs the real main window inside a test and lets the test act on it as a user would. SetUp
 * registers the delegate, opens the database, writes two fixture folders as sources and only then
 * builds the window over them. The helpers drive that window through the sidebar and the editor,
 * and read results back from the shown page, the navigation history or the recorded page scripts.
 * Delegate, alert interceptor and script recorder are process-wide, so TearDown has to hand each
 * of them back before the fixture's members go.
 */
#pragma once
// What the tests of the assembled main window share: the application delegate building the real
// main window (menu bar, toolbar, sidebar, content area) over a library of two folder sources,
// answers for alerts and sheets, and helpers that select, type and read the shown page.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/helpers/NotePageLines.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/NoteWebView.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "tests/support/Support.h"

namespace content_test {

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace t = radodora::testing;
using Concerns::NodePtr;

// The engine starts slowly on a busy machine.
inline constexpr double kWindowPageLimit = 90;

class ContentAppDelegate : public AppDelegate {
 public:
  // The delegate keeps ownership; the pointer is valid only as long as the delegate lives.
  DocumentPackage* document_package() const override { return package.get(); }
  // The launch's last two steps: the menu bar, then the window that shows it.
  void build_main_window() {
    build_menu();
    build_window();
  }
  using AppDelegate::create_toolbar_items;
  std::unique_ptr<DocumentPackage> package =
      std::make_unique<DocumentPackage>(DocumentPackage::WithoutStore{});
};

// Answers alerts as told; a sheet's answer waits until `end_sheet`.
struct SheetAnswers {
  // Collects every request in the order it came, sheets and plain alerts alike; nothing here
  // empties it.
  std::vector<pf::AlertRequest> shown;
  // Room for one sheet's completion only: a second sheet shown before `end_sheet` takes the place
  // of the first.
  std::function<void(int)> pending;
  // What the delegate answered at the moment the latest sheet went up, not what it would answer
  // now.
  bool modally_while_up = false;
  int alert_answer = 0;

  void install() {
    // The interceptor captures this object, so the object must stay alive until another
    // interceptor is installed or no more alerts come.
    pf::Alerts::set_interceptor([this](const pf::AlertRequest& r) {
      shown.push_back(r);
      if (r.completion) {
        if (auto* d = App::delegate()) modally_while_up = d->operate_modally();
        pending = r.completion;
        // A request with a completion gets its real answer later through `end_sheet`; -1 is only
        // what the call returns meanwhile.
        return -1;
      }
      return alert_answer;
    });
  }
  void end_sheet(int answer) {
    // The completion is taken out and the slot emptied before the call, because the completion may
    // itself show another sheet, which then fills `pending` anew. Clearing it afterwards would
    // lose that second sheet.
    auto completion = std::move(pending);
    pending = nullptr;
    ASSERT_TRUE(completion) << "no sheet is up";
    completion(answer);
  }
};

class ContentAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::Application::shared()->set_delegate(&app);
    Database::load_or_create();
    app.package->setup_data();
    // Recording starts before the window exists, so the scripts of the very first page are caught
    // too.
    NoteWebView::record_scripts_for_testing(&scripts);
    one = add_source("One", {{"A.md", numbered_lines("alpha", 60)},
                             {"B.md", "# Bee\n\nbravo text\n"},
                             {"C.md", "charlie text\n"},
                             {"D.md", "delta text\n"}});
    two = add_source("Two", {{"E.md", "echo text\n"}});
    // Both sources are in the database by now, so the window is built over a filled library and
    // needs no reload.
    app.build_main_window();
    main = app.main_controller();
    content = main->content_controller().get();
    t::run_until([&] { return window().is_visible(); });
    QApplication::processEvents();
  }

  void TearDown() override {
    t::AlertRecorder::install();  // the harness answers again
    // `scripts` is declared after `app` and so destroyed before it; a view still alive in the
    // window must not record into the dead vector.
    NoteWebView::record_scripts_for_testing(nullptr);
    pf::Application::shared()->set_delegate(nullptr);
  }

  static std::string numbered_lines(const std::string& word, int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
      text += word + " line " + std::to_string(i) + "\n";
    return text;
  }

  std::shared_ptr<CollectionSource> add_source(const std::string& name,
                                               const std::map<std::string, std::string>& files) {
    const std::string path = t::fixture_folder(name);
    for (const auto& [file, text] : files)
      t::write_file(path + "/" + file, text);
    auto source = CollectionSource::create_item(pf::Dictionary{
        {"name", pf::Value(name)}, {"source_url", pf::Value(path)}, {"source_type", "folder"}});
    // The files are written before this, so the refresh finds them on disk and makes their notes.
    source->root_collection()->refresh(std::nullopt);
    return source;
  }

  // Looks at the root's direct children only, not in subfolders; a node without a name counts as
  // "".
  static NodePtr child(const std::shared_ptr<CollectionSource>& source, const std::string& name) {
    for (const auto& c : source->root_collection()->children())
      if (c->name().value_or("") == name) return c;
    return nullptr;
  }
  // Takes the name without its extension ("A" for A.md). Source One is searched first, so it wins
  // if both hold the name; null when neither does.
  std::shared_ptr<Note> note(const std::string& name) {
    auto n = std::dynamic_pointer_cast<Note>(child(one, name));
    if (!n) n = std::dynamic_pointer_cast<Note>(child(two, name));
    return n;
  }
  // The note must exist and have a path, as both are dereferenced unchecked.
  std::string file_of(const std::string& name) { return *note(name)->absolute_path(); }

  MainWindow& window() { return *app.main_window(); }
  SidebarController& sidebar() { return *main->sidebar_controller(); }
  EditNoteController& editor() { return *content->editor_controller(); }

  void select(const NodePtr& node) {
    sidebar().expand_select_item(node);
    QApplication::processEvents();
  }
  NodePtr sidebar_selection() {
    const auto& outline = *sidebar().outline_view();
    const int64_t row = outline.selected_row();
    // Null both when no row is selected and when the row's item is not a file system node.
    return row < 0 ? nullptr
                   : std::dynamic_pointer_cast<Concerns::NoteFilesystem>(outline.item_at_row(row));
  }
  void type(const std::string& text) {
    editor().edit_field()->insert_text(text);
    QApplication::processEvents();
  }
  // The shown note page's answer to the script, read from the page as it stands, within `limit`
  // seconds; `fallback` when the preview shows no note's page or no text came.
  std::string page_answer(const std::string& script, double limit,
                          const std::string& fallback = {}) {
    auto child = std::dynamic_pointer_cast<NoteController>(
        content->preview_controller()->current_controller());
    if (!child || !child->webview()) return fallback;
    auto value = child->webview()->evaluate_and_wait(script, limit);
    // An empty string from the page is a valid answer and is returned as it is; the fallback
    // stands in only for a missing or non-text value.
    return value && value->is_string() ? value->as_string() : fallback;
  }
  // The page the preview shows, once loaded.
  std::string shown_page_text() {
    auto child_controller = std::dynamic_pointer_cast<NoteController>(
        content->preview_controller()->current_controller());
    if (!child_controller) return {};
    auto& view = *child_controller->webview();
    // A timeout records a failure but does not stop here: the page's text is still read and
    // returned.
    EXPECT_TRUE(t::run_until([&] { return view.finished_loading() && !view.is_loading(); },
                             kWindowPageLimit));
    return page_answer("document.getElementById('content_body').innerText", 20);
  }
  // Back entries, then the current one, then forward entries, with at most 100 from each side.
  std::vector<std::string> history_titles() {
    std::vector<std::string> titles;
    auto& history = main->web_history();
    for (const auto& e : history.back_list_with_limit(100))
      titles.push_back(e->title);
    if (auto current = history.current_item()) titles.push_back(current->title);
    for (const auto& e : history.forward_list_with_limit(100))
      titles.push_back(e->title);
    return titles;
  }
  // Compares the whole script text and searches all scripts recorded since SetUp, so an earlier
  // scroll to the same line also counts. A test that cares about a new scroll clears `scripts`
  // first.
  bool scrolled_to_line(int64_t cursor_line) const {
    const std::string script =
        "scroll_to_line(" +
        std::to_string(NotePageLines::page_line_for_cursor_line(cursor_line, 0)) + ")";
    return std::find(scripts.begin(), scripts.end(), script) != scripts.end();
  }

  ContentAppDelegate app;
  // Borrowed from `app`, like `content` below; both are null until SetUp has built the window.
  MainController* main = nullptr;
  ContentSplitController* content = nullptr;
  std::shared_ptr<CollectionSource> one, two;
  std::vector<std::string> scripts;
};

}  // namespace content_test
