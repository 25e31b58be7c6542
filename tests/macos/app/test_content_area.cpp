// The content area and the main window, as a user drives them: the main window assembled by the
// application delegate over a library of two folder sources, the sidebar's selections, Edit and
// Save, history, changes on disk, the quit sheet, page links, the trash and the split's sizes.
#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/helpers/FSEventsCollection.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/NoteController.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/controllers/PreviewController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/helpers/NotePageLines.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/NoteWebView.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/SegmentedControl.h"
#include "platform/appkit/Toolbar.h"
#include "platform/appkit/UndoManager.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Panels.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/PageServer.h"
#include "platform/web/WebView.h"
#include "tests/macos/app/ContentAreaTest.h"
#include "tests/macos/app/EditorCase.h"
#include "tests/support/Support.h"

namespace {

namespace fs = std::filesystem;
namespace pw = platform::web;
using namespace content_test;

TEST_F(ContentAreaTest, SelectingAnotherNoteSavesTheEditedOneAndShowsTheOther) {
  auto a = note("A");
  auto b = note("B");
  select(b);
  select(a);
  content->edit_or_save_menu();
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_FALSE(content->editor_item()->is_collapsed());
  EXPECT_TRUE(content->preview_item()->is_collapsed());
  // While editing, Back and Forward are refused even with history behind.
  EXPECT_EQ(main->web_history().back_list_count(), 1);
  EXPECT_FALSE(main->enable_history_back());
  main->history_back_clicked(nullptr);
  EXPECT_EQ(content->item(), a);

  type("typed words ");
  EXPECT_TRUE(content->is_document_dirty());
  select(b);
  EXPECT_EQ(t::read_file(file_of("A")).rfind("typed words ", 0), 0u);
  EXPECT_FALSE(content->is_currently_editing());
  EXPECT_TRUE(content->editor_item()->is_collapsed());
  EXPECT_EQ(content->item(), b);
  EXPECT_NE(shown_page_text().find("bravo text"), std::string::npos);
  EXPECT_EQ(history_titles(), (std::vector<std::string>{"B", "A", "B"}));
  EXPECT_EQ(window().first_responder(), sidebar().outline_view().get());
}

TEST_F(ContentAreaTest, WithAnimationsOnThePreviewsChildrenAndTheEditorStillChangeAtOnce) {
  Preferences::set_animations(pf::Value(true));
  auto& preview = *content->preview_controller();
  // A note, a folder, nothing: each child fills the preview from the start.
  for (const NodePtr& item : {NodePtr(note("A")), NodePtr(one->root_collection()), NodePtr()}) {
    content->display_item(item);
    EXPECT_FALSE(preview.is_transitioning()) << "the preview's swaps ask for no effect";
    EXPECT_EQ(preview.current_controller()->view()->frame(), preview.view()->bounds());
    EXPECT_EQ(preview.view()->subviews().size(), 1u) << "one child's view at a time";
  }
  content->display_item(note("A"));
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  EXPECT_FALSE(content->split_view().is_animating())
      << "without the live preview the editor comes directly";
  EXPECT_EQ(editor().view()->frame().size.width, content->view()->frame().size.width);
}

// The note's page while its editor is open, and whether a page request is under way.
struct LivePage {
  std::shared_ptr<NoteController> child;
  bool requested() const { return !child->webview()->finished_loading(); }
};

TEST_F(ContentAreaTest, WithTheLivePreviewFeatureOnThePageFollowsTheEditorsUnsavedText) {
  Preferences::set_feature_live_preview_for_testing(true);
  auto b = note("B");
  select(b);
  EXPECT_NE(shown_page_text().find("bravo text"), std::string::npos);
  const LivePage page{std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller())};
  ASSERT_TRUE(page.child);
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  type("zulu words ");
  EXPECT_TRUE(page.requested()) << "the change asks for a page at once";
  EXPECT_TRUE(t::run_until(
      [&] { return shown_page_text().find("zulu words") != std::string::npos; }, kWindowPageLimit));
  EXPECT_NE(shown_page_text().find("bravo text"), std::string::npos);
  EXPECT_EQ(t::read_file(file_of("B")), "# Bee\n\nbravo text\n") << "nothing is saved for it";
  // Each further change is shown too.
  type("yankee ");
  EXPECT_TRUE(t::run_until([&] { return shown_page_text().find("yankee") != std::string::npos; },
                           kWindowPageLimit));
}

TEST_F(ContentAreaTest, WithTheLivePreviewFeatureOffTypingLeavesThePageAlone) {
  ASSERT_FALSE(Preferences::is_feature_live_preview());
  select(note("B"));
  EXPECT_NE(shown_page_text().find("bravo text"), std::string::npos);
  const LivePage page{std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller())};
  ASSERT_TRUE(page.child);
  content->edit_or_save_menu();
  type("zulu words ");
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_FALSE(page.requested());
  EXPECT_EQ(shown_page_text().find("zulu words"), std::string::npos);
}

// Edit/Save with nothing typed writes the unchanged text (the same bytes, in place) and shows the
// page at the caret's line.
TEST_F(ContentAreaTest, EditAndSaveWithoutChangesWritesTheSameTextAndShowsTheCaretsLine) {
  auto a = note("A");
  select(a);
  shown_page_text();
  const std::string before = t::read_file(file_of("A"));
  struct stat st_before {};
  ::stat(file_of("A").c_str(), &st_before);
  t::run_for(0.02);
  content->edit_or_save_menu();
  const auto text = editor().edit_field()->string16();
  const int64_t line40 = Categories::position_from_line_number(text, 40);
  editor().edit_field()->set_selected_range({line40, 0});
  scripts.clear();
  content->edit_or_save_menu();
  EXPECT_FALSE(content->is_currently_editing());
  struct stat st_after {};
  ::stat(file_of("A").c_str(), &st_after);
  EXPECT_EQ(t::read_file(file_of("A")), before);
  EXPECT_EQ(st_after.st_ino, st_before.st_ino);
  EXPECT_GT(st_after.st_mtim.tv_sec * 1000000000LL + st_after.st_mtim.tv_nsec,
            st_before.st_mtim.tv_sec * 1000000000LL + st_before.st_mtim.tv_nsec);
  shown_page_text();
  EXPECT_TRUE(t::run_until([&] { return scrolled_to_line(40); }, 10));
}

// Edit pressed before the note's page had finished loading: after Save the page shows the saved
// text, whether the first page finished while the editor was open or was still loading then.
TEST_F(ContentAreaTest, SavingShowsTheSavedTextWhenEditCameBeforeThePageHadLoaded) {
  struct Release {
    ~Release() { pw::PageServer::shared().release_held_requests_for_testing(); }
  } release;
  for (const bool still_loading : {false, true}) {
    SCOPED_TRACE(still_loading ? "the first page still loading at the save" : "edit at once");
    const std::string name = still_loading ? "B" : "C";
    // A picture that never comes keeps the first page loading.
    if (still_loading) {
      t::write_file(file_of(name), "old words ![held](held.png)\n");
      pw::PageServer::shared().hold_requests_for_testing("/held.png");
    }
    select(note(name));
    auto child = std::dynamic_pointer_cast<NoteController>(
        content->preview_controller()->current_controller());
    ASSERT_TRUE(child && child->webview());
    ASSERT_FALSE(child->webview()->finished_loading()) << "the page had already loaded";
    content->edit_or_save_menu();
    ASSERT_TRUE(content->is_currently_editing());
    editor().edit_field()->set_selected_range({0, editor().edit_field()->length()});
    type("saved words\n");
    content->edit_or_save_menu();
    ASSERT_FALSE(content->is_currently_editing());
    ASSERT_EQ(t::read_file(file_of(name)), "saved words\n");
    // The text the page shows as it stands, loaded or not.
    auto page_body_text = [&] {
      return page_answer("(document.getElementById('content_body') || {}).innerText || ''", 5);
    };
    EXPECT_TRUE(
        t::run_until([&] { return page_body_text().find("saved words") != std::string::npos; },
                     kWindowPageLimit))
        << page_body_text();
  }
}

TEST_F(ContentAreaTest, HistoryDropsTheForwardPartAndSkipsDeletedNodes) {
  select(note("A"));
  select(note("B"));
  select(note("C"));
  main->go_back();
  main->go_back();
  EXPECT_EQ(content->item(), note("A"));
  EXPECT_EQ(main->web_history().forward_list_count(), 2);
  EXPECT_TRUE(main->enable_history_forward());
  select(note("D"));
  EXPECT_EQ(history_titles(), (std::vector<std::string>{"A", "D"}));
  EXPECT_FALSE(main->enable_history_forward());
  EXPECT_EQ(app.toolbar_fields().toolbar_back_forward_btn->is_enabled_for_segment(1), false);
  EXPECT_EQ(app.toolbar_fields().toolbar_back_forward_btn->is_enabled_for_segment(0), true);

  // Going back onto a node deleted meanwhile changes nothing shown.
  auto a = note("A");
  a->destroy();
  Database::save_now();
  main->go_back();
  EXPECT_EQ(content->item(), note("D"));
  EXPECT_EQ(main->web_history().forward_list_count(), 1);
  // The next selection is recorded and drops the forward part.
  select(note("B"));
  EXPECT_EQ(main->web_history().forward_list_count(), 0);
  EXPECT_EQ(main->web_history().current_item()->title, "B");
}

TEST_F(ContentAreaTest, ChangesOnDiskWhileHiddenOrWhileEditingAreShownNextTime) {
  auto a = note("A");
  select(a);
  shown_page_text();
  select(note("B"));
  t::write_file(file_of("A"), "first outside change\n");
  App::notification_center().post("ContentChangedOnDisk", pf::Value(a));
  QApplication::processEvents();
  select(a);
  EXPECT_NE(shown_page_text().find("first outside change"), std::string::npos);

  select(note("C"));
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  t::write_file(file_of("A"), "second outside change\n");
  App::notification_center().post("ContentChangedOnDisk", pf::Value(a));
  QApplication::processEvents();
  content->cancel_editing_menu();
  select(a);
  EXPECT_NE(shown_page_text().find("second outside change"), std::string::npos);
}

TEST_F(ContentAreaTest, ATaskBoxTickedAfterAnOutsideChangeKeepsTheChange) {
  t::write_file(file_of("C"), "- [ ] task\n");
  auto c = note("C");
  select(c);
  shown_page_text();
  t::write_file(file_of("C"), "- [ ] task\noutside line\n");
  App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
  QApplication::processEvents();
  EXPECT_NE(shown_page_text().find("outside line"), std::string::npos);
  auto child_controller = std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller());
  ASSERT_TRUE(child_controller);
  child_controller->checkbox_clicked(0);
  EXPECT_EQ(t::read_file(file_of("C")), "- [x] task\noutside line\n");
}

TEST_F(ContentAreaTest, EditingKeepsWindowsLineEnds) {
  t::write_file(file_of("D"), "one\r\ntwo\r\n");
  select(note("D"));
  content->edit_or_save_menu();
  const int64_t end = static_cast<int64_t>(editor().edit_field()->string16().size());
  editor().edit_field()->set_selected_range({end, 0});
  type("three\n");
  content->edit_or_save_menu();
  EXPECT_EQ(t::read_file(file_of("D")), "one\r\ntwo\r\nthree\r\n");
}

// Another program changes the note being edited, twice, and the user answers, types and saves:
// the file's bytes are checked after every step. Nothing is written over a version the user was
// not asked about.
TEST_F(ContentAreaTest, AChangeOnDiskIsNeverWrittenOverWithoutAQuestion) {
  SheetAnswers answers;
  answers.install();
  auto c = note("C");
  const std::string path = file_of("C");
  auto changed_on_disk = [&](const std::string& bytes) {
    t::write_file(path, bytes);
    App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
    QApplication::processEvents();
  };
  auto questions = [&] { return answers.shown.size(); };
  select(c);
  content->edit_or_save_menu();
  type("mine ");
  EXPECT_EQ(t::read_file(path), "charlie text\n");

  // The first change: the sheet comes up.
  changed_on_disk("outside 1\n");
  ASSERT_EQ(questions(), 1u);
  EXPECT_EQ(answers.shown[0].message, "The file was changed on disk");
  EXPECT_EQ(answers.shown[0].buttons, (std::vector<std::string>{"Don't Reload", "Reload"}));
  EXPECT_EQ(t::read_file(path), "outside 1\n");
  // The second change comes while the sheet is up: no second sheet yet.
  changed_on_disk("outside 2\n");
  EXPECT_EQ(questions(), 1u);
  EXPECT_EQ(t::read_file(path), "outside 2\n");

  // "Don't Reload" answers for the first change only: the second is asked about now.
  answers.end_sheet(0);
  ASSERT_EQ(questions(), 2u) << "the change that came while the sheet was up is asked about";
  EXPECT_EQ(answers.shown[1].message, "The file was changed on disk again");
  EXPECT_EQ(answers.shown[1].buttons, (std::vector<std::string>{"Don't Reload", "Reload"}));
  EXPECT_TRUE(answers.pending);
  EXPECT_EQ(editor().content(), "mine charlie text\n");
  EXPECT_EQ(t::read_file(path), "outside 2\n");
  answers.end_sheet(0);
  EXPECT_EQ(questions(), 2u);
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_EQ(t::read_file(path), "outside 2\n");

  // A third change, and Save before any notice of it: the save asks first. Cancel writes nothing.
  t::write_file(path, "outside 3\n");
  answers.alert_answer = 2;
  EXPECT_FALSE(content->save_menu());
  ASSERT_EQ(questions(), 3u);
  EXPECT_EQ(answers.shown[2].message, "The file was changed on disk");
  EXPECT_EQ(answers.shown[2].informative,
            "Would you like to reload the file from disk?  If you have any unsaved changes, they "
            "will be lost.");
  EXPECT_EQ(answers.shown[2].buttons,
            (std::vector<std::string>{"Save Anyway", "Reload", "Cancel"}));
  EXPECT_FALSE(answers.shown[2].completion) << "the save waits for the answer";
  EXPECT_EQ(t::read_file(path), "outside 3\n");
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_TRUE(content->is_document_dirty());

  // "Save Anyway" writes the editor's text over the version it was asked about.
  answers.alert_answer = 0;
  EXPECT_TRUE(content->save_menu());
  EXPECT_EQ(questions(), 4u);
  EXPECT_EQ(t::read_file(path), "mine charlie text\n");
  EXPECT_FALSE(content->is_document_dirty());
  // The late notice of that change asks nothing: the file holds the editor's own text.
  App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
  QApplication::processEvents();
  EXPECT_EQ(questions(), 4u);

  // A save after the question was answered writes without asking again; one after yet another
  // change asks again.
  editor().edit_field()->set_selected_range({0, 0});
  type("more ");
  EXPECT_TRUE(content->save_menu());
  EXPECT_EQ(questions(), 4u);
  EXPECT_EQ(t::read_file(path), "more mine charlie text\n");
  type("last ");
  t::write_file(path, "outside 4\n");
  answers.alert_answer = 1;  // Reload: the editor takes the file's text, nothing is written
  EXPECT_FALSE(content->save_menu());
  EXPECT_EQ(questions(), 5u);
  EXPECT_EQ(t::read_file(path), "outside 4\n");
  EXPECT_EQ(editor().content(), "outside 4\n");
  EXPECT_FALSE(content->is_document_dirty());
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_EQ(window().first_responder(), editor().edit_field().get()) << "Ctrl+Z reaches the text";
}

// "Reload" is one undoable step: Ctrl+Z gives back what was typed before it, Ctrl+Shift+Z the
// file's text again, with the edited mark following; the file is not touched.
TEST_F(ContentAreaTest, UndoAfterAReloadGivesBackTheTypedText) {
  SheetAnswers answers;
  answers.install();
  auto c = note("C");
  const std::string path = file_of("C");
  select(c);
  content->edit_or_save_menu();
  auto* widget = editor().edit_field()->text_edit();
  widget->setFocus();
  editor().edit_field()->set_selected_range({0, 0});
  QTest::keyClicks(widget, "typed words ");
  ASSERT_EQ(editor().content(), "typed words charlie text\n");

  t::write_file(path, "charlie text\nfrom elsewhere\n");
  App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
  QApplication::processEvents();
  ASSERT_EQ(answers.shown.size(), 1u);
  answers.end_sheet(1);  // Reload
  EXPECT_EQ(editor().content(), "charlie text\nfrom elsewhere\n");
  EXPECT_FALSE(content->is_document_dirty());
  EXPECT_FALSE(window().is_document_edited());

  QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(editor().content(), "typed words charlie text\n");
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_TRUE(window().is_document_edited());
  QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(editor().content(), "charlie text\nfrom elsewhere\n");
  EXPECT_FALSE(content->is_document_dirty());
  EXPECT_EQ(t::read_file(path), "charlie text\nfrom elsewhere\n");

  // Taking the typed text back and saving it writes it without a question: the user has seen the
  // file's version.
  QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
  content->edit_or_save_menu();
  EXPECT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(t::read_file(path), "typed words charlie text\n");
}

// Quit or Close Window, dirty or clean, and each answer of the sheet.
struct CloseCase {
  bool dirty;
  bool quitting;
  int answer;  // -1: no sheet expected
  ContentSplitController::CloseResult result;
  bool terminating;  // after the reply
  bool written;
  bool editing_after;
};

TEST_F(ContentAreaTest, TheCloseSheetAnswersAsTheTableSays) {
  using R = ContentSplitController::CloseResult;
  const std::vector<CloseCase> cases = {
      {false, false, -1, R::Closed, false, false, false},
      {true, false, 0, R::SheetShown, false, true, false},
      {true, false, 1, R::SheetShown, false, false, true},
      {true, false, 2, R::SheetShown, false, false, false},
      {true, true, 1, R::TerminateLater, false, false, true},
      {false, true, -1, R::TerminateNow, false, false, true},
  };
  SheetAnswers answers;
  answers.install();
  auto c = note("C");
  select(c);
  for (const auto& k : cases) {
    SCOPED_TRACE("dirty " + std::to_string(k.dirty) + " quitting " + std::to_string(k.quitting) +
                 " answer " + std::to_string(k.answer));
    t::write_file(file_of("C"), "charlie text\n");
    App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
    if (!content->is_currently_editing()) content->edit_or_save_menu();
    if (k.dirty) type("more ");
    answers.shown.clear();
    const R result = content->close_window(k.quitting);
    EXPECT_EQ(result, k.result);
    if (k.answer >= 0) {
      ASSERT_EQ(answers.shown.size(), 1u);
      EXPECT_EQ(answers.shown[0].message,
                "Do you want to save the changes you made in the note \"C\"?");
      EXPECT_EQ(answers.shown[0].informative, "Your changes will be lost if you don't save them.");
      EXPECT_EQ(answers.shown[0].buttons,
                (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
      EXPECT_TRUE(answers.modally_while_up);
      EXPECT_TRUE(app.operate_modally());
      answers.end_sheet(k.answer);
    } else {
      EXPECT_TRUE(answers.shown.empty());
    }
    EXPECT_FALSE(app.operate_modally());
    EXPECT_EQ(pf::Application::shared()->is_terminating(), k.terminating);
    EXPECT_EQ(t::read_file(file_of("C")) != "charlie text\n", k.written);
    EXPECT_EQ(content->is_currently_editing(), k.editing_after);
    if (content->is_currently_editing() && content->is_document_dirty()) {
      content->cancel_editing_menu();
    }
    EXPECT_EQ(content->is_document_dirty(),
              content->is_currently_editing() && k.dirty && k.editing_after);
  }
}

// Cancel beside Save throws typed text away for good, so with text not saved it asks first:
// keeping the text is the default and Escape's answer. The toolbar's Cancel and Edit › Cancel
// Editing ask alike; with nothing unsaved they leave the editor at once.
TEST_F(ContentAreaTest, CancelAsksBeforeItDiscardsUnsavedText) {
  SheetAnswers answers;
  answers.install();
  select(note("C"));
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  type("typed ");
  ASSERT_TRUE(content->is_document_dirty());
  const std::string typed = editor().content();

  auto* toolbar_cancel = app.toolbar_fields().toolbar_cancel_btn.get();
  ASSERT_TRUE(toolbar_cancel);
  auto menu_cancel = ak::MenuItem::make("Cancel Editing", "cancelEditing:");
  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"toolbar", [&] { toolbar_cancel->perform_click(); }},
      {"menu", [&] { app.perform_action("cancelEditing:", *menu_cancel); }},
  };
  for (const auto& [way, cancel] : ways) {
    SCOPED_TRACE(way);
    answers.shown.clear();
    cancel();
    ASSERT_EQ(answers.shown.size(), 1u);
    const auto& sheet = answers.shown[0];
    EXPECT_EQ(sheet.message, "Do you want to discard the changes you made in the note \"C\"?");
    EXPECT_EQ(sheet.buttons, (std::vector<std::string>{"Keep Editing", "Discard Changes"}));
    EXPECT_EQ(pf::Alerts::default_answer(sheet), 0);
    EXPECT_EQ(pf::Alerts::escape_answer(sheet), 0);
    EXPECT_EQ(sheet.window, static_cast<const pf::Object*>(&window()));
    EXPECT_TRUE(answers.modally_while_up);
    answers.end_sheet(pf::Alerts::escape_answer(sheet));
    EXPECT_FALSE(app.operate_modally());
    EXPECT_TRUE(content->is_currently_editing());
    EXPECT_TRUE(content->is_document_dirty());
    EXPECT_EQ(editor().content(), typed);
  }

  // Discard Changes: the editor goes, nothing is written.
  answers.shown.clear();
  app.perform_action("cancelEditing:", *menu_cancel);
  ASSERT_EQ(answers.shown.size(), 1u);
  answers.end_sheet(1);
  EXPECT_FALSE(app.operate_modally());
  EXPECT_FALSE(content->is_currently_editing());
  EXPECT_EQ(t::read_file(file_of("C")), "charlie text\n");

  // Nothing unsaved: no question.
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  answers.shown.clear();
  toolbar_cancel->perform_click();
  EXPECT_TRUE(answers.shown.empty());
  EXPECT_FALSE(content->is_currently_editing());
}

TEST_F(ContentAreaTest, SavingAndQuittingGoesAheadOnlyWhenTheNoteWasWritten) {
  SheetAnswers answers;
  answers.install();
  select(note("C"));
  content->edit_or_save_menu();
  type("kept ");
  EXPECT_EQ(content->close_window(true), ContentSplitController::CloseResult::TerminateLater);
  answers.end_sheet(0);
  EXPECT_TRUE(pf::Application::shared()->is_terminating());
  EXPECT_EQ(t::read_file(file_of("C")).rfind("kept ", 0), 0u);
}

TEST_F(ContentAreaTest, ClosingTheWindowWithADirtyEditorAsksAndCancelKeepsItRunning) {
  SheetAnswers answers;
  answers.install();
  auto& application = *pf::Application::shared();
  app.answer_termination_requests(application);
  auto c = note("C");
  select(c);
  content->edit_or_save_menu();
  type("closing words ");

  // The window's close button is a quit request: the sheet decides.
  window().close();
  QApplication::processEvents();
  ASSERT_EQ(answers.shown.size(), 1u);
  answers.end_sheet(1);
  EXPECT_FALSE(application.is_terminating());
  EXPECT_TRUE(window().is_visible());
  EXPECT_TRUE(content->is_document_dirty());

  EXPECT_EQ(app.application_should_terminate(), AppDelegate::TerminateReply::Later);
  answers.end_sheet(0);
  EXPECT_TRUE(application.is_terminating());
  application.should_terminate = nullptr;
  EXPECT_EQ(t::read_file(file_of("C")).rfind("closing words ", 0), 0u);

  // What the quit leaves: the settings on disk, and an index that reopens with the save.
  const int64_t caret = c->last_cursor_location();
  app.application_will_terminate();
  const std::string settings = t::read_file(pf::UserDefaults::standard()->path());
  EXPECT_NE(settings.find(c->object_id_string()), std::string::npos);
  Database::close();
  ASSERT_TRUE(Database::load_or_create());
  auto reopened =
      std::dynamic_pointer_cast<Note>(Database::find_by_unique_id(c->object_id_string()));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->last_cursor_location(), caret);
  EXPECT_GT(caret, 0);
}

// With Preferences open, the main window's close button closes the main window alone: nothing is
// asked and nothing is lost (the note stays in the editor, unsaved). Preferences then is the last
// window, and closing it quits through the same path as Quit: with nothing unsaved at once; with
// unsaved text the main window comes back with the save sheet, "Cancel" keeps both windows and
// the text, and once the main window is the last again its close button asks, "Save" writes the
// note and quits.
TEST_F(ContentAreaTest, WithPreferencesOpenTheMainWindowClosesAloneAndTheLastWindowQuits) {
  SheetAnswers answers;
  answers.install();
  auto& application = *pf::Application::shared();
  app.answer_termination_requests(application);
  struct Restore {
    ~Restore() { pf::Application::shared()->should_terminate = nullptr; }
  } restore;
  select(note("C"));
  content->edit_or_save_menu();
  type("kept words ");
  app.open_preferences();
  const auto preferences = PreferencesController::window();
  ASSERT_TRUE(preferences);
  ASSERT_TRUE(t::run_until([&] { return preferences->is_visible(); }));

  window().perform_close();
  QApplication::processEvents();
  EXPECT_FALSE(window().is_visible()) << "closed";
  EXPECT_TRUE(preferences->is_visible());
  EXPECT_TRUE(answers.shown.empty()) << "nothing asked";
  EXPECT_FALSE(application.is_terminating());
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_EQ(t::read_file(file_of("C")), "charlie text\n");

  // Preferences is the last window: its close asks to quit, and the sheet asks on the main window.
  preferences->perform_close();
  QApplication::processEvents();
  ASSERT_EQ(answers.shown.size(), 1u);
  EXPECT_EQ(answers.shown[0].buttons, (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
  EXPECT_EQ(answers.shown[0].window, static_cast<const pf::Object*>(&window()));
  EXPECT_TRUE(window().is_visible()) << "back for the question";
  EXPECT_TRUE(preferences->is_visible()) << "it stays while the question is up";
  answers.end_sheet(1);  // Cancel
  EXPECT_FALSE(application.is_terminating());
  EXPECT_TRUE(window().is_visible());
  EXPECT_TRUE(preferences->is_visible());
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_NE(editor().content().find("kept words "), std::string::npos);
  // The window back says what it holds: Save is offered and the title says "Edited".
  EXPECT_TRUE(app.toolbar_fields().toolbar_item_edit_btn->is_enabled());
  EXPECT_EQ(app.toolbar_fields().toolbar_edit_save_btn->title(), "Save");
  EXPECT_EQ(app.window_subtitle(), "Edited");

  // With the main window open, Preferences closes alone.
  preferences->perform_close();
  QApplication::processEvents();
  EXPECT_FALSE(preferences->is_visible());
  EXPECT_EQ(answers.shown.size(), 1u);
  EXPECT_FALSE(application.is_terminating());

  window().perform_close();
  QApplication::processEvents();
  ASSERT_EQ(answers.shown.size(), 2u);
  EXPECT_TRUE(window().is_visible()) << "it stays while the question is up";
  answers.end_sheet(0);  // Save
  EXPECT_TRUE(application.is_terminating());
  EXPECT_EQ(t::read_file(file_of("C")).rfind("kept words ", 0), 0u);
}

TEST_F(ContentAreaTest, WithNothingUnsavedClosingTheMainWindowThenPreferencesQuits) {
  SheetAnswers answers;
  answers.install();
  auto& application = *pf::Application::shared();
  int asked = 0;
  application.should_terminate = [&]() -> std::optional<bool> {
    ++asked;
    return app.application_should_terminate() == AppDelegate::TerminateReply::Now;
  };
  struct Restore {
    ~Restore() { pf::Application::shared()->should_terminate = nullptr; }
  } restore;
  select(note("C"));
  app.open_preferences();
  const auto preferences = PreferencesController::window();
  ASSERT_TRUE(t::run_until([&] { return preferences->is_visible(); }));
  window().perform_close();
  QApplication::processEvents();
  EXPECT_FALSE(window().is_visible());
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(application.is_terminating());
  preferences->perform_close();
  QApplication::processEvents();
  EXPECT_EQ(asked, 1) << "the same path as Quit";
  EXPECT_TRUE(application.is_terminating());
  EXPECT_FALSE(preferences->is_visible());
  EXPECT_FALSE(window().is_visible()) << "nothing to ask: the main window stays closed";
  EXPECT_TRUE(answers.shown.empty());
}

TEST_F(ContentAreaTest, ANoteThatCannotBeSavedStaysInTheEditorAndKeepsTheSelection) {
  SheetAnswers answers;
  answers.install();
  auto a = note("A");
  select(note("B"));
  select(a);
  content->edit_or_save_menu();
  type("unsaved words ");
  // Another program puts a folder where the note's file was.
  fs::remove(file_of("A"));
  fs::create_directory(file_of("A"));

  EXPECT_EQ(content->close_window(true), ContentSplitController::CloseResult::TerminateLater);
  answers.end_sheet(0);
  EXPECT_FALSE(pf::Application::shared()->is_terminating()) << "quitting is cancelled";
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_TRUE(content->is_document_dirty());
  EXPECT_NE(editor().content().find("unsaved words "), std::string::npos);

  select(note("B"));
  EXPECT_TRUE(content->is_currently_editing());
  EXPECT_EQ(content->item(), a);
  EXPECT_EQ(sidebar_selection(), a);
  EXPECT_EQ(main->web_history().current_item()->title, "A");
  EXPECT_EQ(Preferences::current_selected_item(), a->object_id_string());
  EXPECT_NE(editor().content().find("unsaved words "), std::string::npos);

  // Nor does an item command touch the library.
  EXPECT_FALSE(content->remove_item(note("D")));
  EXPECT_TRUE(fs::exists(file_of("D")));
}

TEST_F(ContentAreaTest, EditLinksOpenNotesAtTheirLineAndShowEverythingElse) {
  auto post_edit = [&](const NodePtr& node, const pf::Dictionary& query) {
    const std::string id = node ? node->object_id_string() : "x-coredata://nothing/Note/p99";
    App::notification_center().post("WebViewCmdEditItem",
                                    pf::Value(pf::Dictionary{{"url", pf::Value(id + "?cmd=edit")},
                                                             {"path", pf::Value(id)},
                                                             {"query", pf::Value(query)}}));
    QApplication::processEvents();
  };
  auto caret_line = [&] {
    return Categories::line_number_from_position(editor().edit_field()->string16(),
                                                 editor().edit_field()->selected_range().location);
  };
  auto folder = NoteCollection::create_item(
      pf::Dictionary{{"name", pf::Value("Folder")}, {"parent", pf::Value(one->root_collection())}});
  post_edit(folder, {});
  EXPECT_FALSE(content->is_currently_editing());
  EXPECT_EQ(content->item(), folder);

  auto a = note("A");
  post_edit(a, {{"line", pf::Value("12")}});
  ASSERT_TRUE(content->is_currently_editing());
  EXPECT_EQ(caret_line(), 12);
  content->cancel_editing_menu();

  post_edit(a, {{"line", pf::Value("x3")}});
  EXPECT_LE(caret_line(), 1);
  content->edit_or_save_menu();  // saves the caret at the top

  const int64_t line20 =
      Categories::position_from_line_number(editor().edit_field()->string16(), 20);
  a->set_cursor_location(line20);
  post_edit(a, {});
  EXPECT_EQ(caret_line(), 20);
  content->cancel_editing_menu();

  // A deleted or malformed node: nothing happens.
  auto shown = content->item();
  post_edit(nullptr, {});
  App::notification_center().post("WebViewCmdEditItem",
                                  pf::Value(pf::Dictionary{{"url", pf::Value("junk")}}));
  QApplication::processEvents();
  EXPECT_EQ(content->item(), shown);
  EXPECT_FALSE(content->is_currently_editing());
}

TEST_F(ContentAreaTest, SplitSizesFollowTheDefaultsAndLimits) {
  // Fresh defaults: a main controller loading its view finds no frames and stores its own.
  auto defaults = pf::UserDefaults::standard();
  const std::string key = "NSSplitView Subview Frames sidebar_position";
  defaults->remove_object(key);
  auto fresh = std::make_shared<MainController>();
  fresh->view();
  const pf::Value frames = defaults->object_for_key(key);
  ASSERT_TRUE(frames.is_array());
  EXPECT_EQ(frames.as_array(), (pf::Array{pf::Value("0.0, 0.0, 250, 600.0, NO"),
                                          pf::Value("251, 0.0, 799.0, 600.0, NO")}));
  // Any value found is left as it is.
  defaults->set_object(pf::Value(pf::Array{pf::Value("kept")}), key);
  std::make_shared<MainController>()->view();
  EXPECT_EQ(defaults->object_for_key(key), pf::Value(pf::Array{pf::Value("kept")}));

  auto& split = main->split_view();
  split.set_position_of_divider(100, 0);
  EXPECT_EQ(split.position_of_divider(0), 200);
  split.set_position_of_divider(600, 0);
  EXPECT_EQ(split.position_of_divider(0), 400);

  window().set_content_size(ak::Size(690, 500));
  window().layout_if_needed();
  QApplication::processEvents();
  EXPECT_TRUE(main->is_sidebar_collapsed());
  window().set_content_size(ak::Size(700, 500));
  window().layout_if_needed();
  QApplication::processEvents();
  EXPECT_FALSE(main->is_sidebar_collapsed());
}

TEST_F(ContentAreaTest, TheDividerPositionIsTheSecondPanesSavedWidth) {
  auto defaults = pf::UserDefaults::standard();
  const std::string key = ak::SplitView::autosave_key(ContentSplitController::AUTOSAVE_NAME());
  defaults->set_object(pf::Value(pf::Array{pf::Value("0.0, 0.0, 249.0, 600.0, NO"),
                                           pf::Value("250.0, 0.0, 799.0, 600.0, NO")}),
                       key);
  EXPECT_EQ(content->autosaved_divider_position(), 799);
  defaults->remove_object(key);
  EXPECT_EQ(content->autosaved_divider_position(), std::nullopt);
}

TEST_F(ContentAreaTest, PrintIsForWhatIsShownWhileViewing) {
  auto print_dialogs = [] {
    size_t n = 0;
    for (const auto& p : t::PanelRecorder::panels())
      if (p.kind == pf::PanelKind::Print) ++n;
    return n;
  };
  content->print_document();
  EXPECT_EQ(print_dialogs(), 0u) << "nothing shown, nothing printed";
  select(note("B"));
  content->print_document();
  ASSERT_EQ(print_dialogs(), 1u);
  content->edit_or_save_menu();
  content->print_document();
  EXPECT_EQ(print_dialogs(), 1u);
}

TEST_F(ContentAreaTest, AnExportIsASheetOnTheMainWindowAndTakesTheNoteAsLastSaved) {
  select(note("B"));
  content->edit_or_save_menu();
  type("unsaved words ");
  ASSERT_TRUE(content->is_document_dirty());
  const std::string path = t::fixture_folder("exported") + "/Bee.md";
  const pf::Object* sheet_window = nullptr;
  pf::Panels::set_interceptor([&](const pf::PanelRequest& request) {
    sheet_window = request.window;
    request.completion(t::PanelRecorder::response_for(request, t::PanelAnswer::choose(path)));
  });
  auto item = ak::MenuItem::make("Markdown...", "exportMarkdown:");
  app.perform_action("exportMarkdown:", *item);
  t::PanelRecorder::install();
  EXPECT_EQ(sheet_window, static_cast<const pf::Object*>(&window()));
  EXPECT_EQ(t::read_file(path), "# Bee\n\nbravo text\n");
  EXPECT_TRUE(content->is_document_dirty()) << "the editor keeps its text";
  content->cancel_editing_menu();
}

// An image file dropped onto the editor from folders whose names hold spaces and parentheses (the
// library's own folder is "Radodora Markdown") is on the saved note's page, and loads there.
TEST_F(ContentAreaTest, AnImageDroppedFromAFolderWithSpacesAndParenthesesShowsOnThePage) {
  const std::string folder = t::fixture_folder("Radodora Markdown") + "/pics (old)";
  fs::create_directories(folder);
  const std::string image = folder + "/a b (1).png";
  QImage picture(24, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(QString::fromStdString(image)));
  select(note("C"));
  ASSERT_NE(shown_page_text().find("charlie text"), std::string::npos);
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(image))});
  ASSERT_TRUE(editor_case::drop_onto(editor().edit_field()->text_edit()->viewport(), &data));
  content->edit_or_save_menu();  // Save: the page is built anew
  ASSERT_FALSE(content->is_currently_editing());
  EXPECT_EQ(t::read_file(file_of("C")).rfind("![](", 0), 0u) << t::read_file(file_of("C"));
  auto shown = std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller());
  ASSERT_TRUE(shown);
  std::string answer;
  EXPECT_TRUE(t::run_until(
      [&] {
        answer = page_answer(
            "(function () { var i = document.querySelector('#content_body img');"
            "  return i && i.complete ? i.naturalWidth + ' ' + i.src :"
            "    document.getElementById('content_body').innerHTML; })()",
            20, "no answer");
        return answer.find("<") == std::string::npos;
      },
      kWindowPageLimit))
      << answer;
  const auto space = answer.find(' ');
  ASSERT_NE(space, std::string::npos) << answer;
  EXPECT_EQ(answer.substr(0, space), "24") << "the picture loaded";
  // The page's server hands out the file under its absolute path.
  const QUrl src(QString::fromStdString(answer.substr(space + 1)));
  EXPECT_EQ(src.path(QUrl::FullyDecoded).toStdString(), image) << answer;
}

// A web link dropped with a title that holds brackets and marks, saved: the page shows one link,
// to the address, with the title's brackets as they were and its marks read as the page reads
// them anywhere.
TEST_F(ContentAreaTest, ALinkDroppedWithBracketsInItsTitleIsOneLinkOnThePage) {
  select(note("C"));
  ASSERT_NE(shown_page_text().find("charlie text"), std::string::npos);
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  const QString title = "Chapter 1] of `it` *all*";
  QMimeData data;
  data.setData("text/x-moz-url", editor_case::utf16le("https://e.org/chapter\n" + title));
  ASSERT_TRUE(editor_case::drop_onto(editor().edit_field()->text_edit()->viewport(), &data));
  content->edit_or_save_menu();  // Save: the page is built anew
  ASSERT_FALSE(content->is_currently_editing());
  auto shown = std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller());
  ASSERT_TRUE(shown);
  std::string answer;
  EXPECT_TRUE(t::run_until(
      [&] {
        answer = page_answer(
            "(function () { var a = document.querySelectorAll('#content_body a');"
            "  return a.length + ' ' + (a.length ? a[0].getAttribute('href') + ' ' +"
            "    a[0].innerHTML : ''); })()",
            20, "no answer");
        return answer.rfind("1 ", 0) == 0;
      },
      kWindowPageLimit))
      << answer << "\n"
      << t::read_file(file_of("C"));
  EXPECT_EQ(answer, "1 https://e.org/chapter Chapter 1] of <code>it</code> <em>all</em>");
}

}  // namespace

namespace {

class TrashTest : public ContentAreaTest {
 protected:
  void SetUp() override {
    ContentAreaTest::SetUp();
    answers.install();
  }
  // Moves the node to the trash as the sidebar's context menu would.
  void trash(const NodePtr& node) {
    sidebar().expand_select_item(node);
    auto item = ak::MenuItem::make("Move to Trash", "moveToTrash:");
    main->move_to_trash_clicked(item.get());
    QApplication::processEvents();
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : answers.shown)
      out.push_back(r.message);
    return out;
  }
  SheetAnswers answers;
};

TEST_F(TrashTest, AnAliasElsewhereIsNamedAndCancelLeavesEveryFile) {
  const std::string link = *two->root_collection()->absolute_path() + "/A link.md";
  fs::create_symlink(file_of("A"), link);
  two->root_collection()->refresh(std::nullopt);
  answers.alert_answer = 0;  // Cancel
  trash(note("A"));
  ASSERT_EQ(messages(), std::vector<std::string>{"Warning: Some Aliases May Stop Working"});
  EXPECT_EQ(answers.shown[0].informative,
            "There are aliased notes in other locations that connect to a note in this folder."
            "\n\nThese aliases may stop working if you continue:\n\n\xE2\xA4\xB3 Two : " +
                std::dynamic_pointer_cast<Concerns::NoteFilesystem>(child(two, "A link"))
                    ->relative_path() +
                "\n");
  EXPECT_EQ(answers.shown[0].buttons, (std::vector<std::string>{"Cancel", "Move to Trash"}));
  EXPECT_TRUE(fs::exists(file_of("A")));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(note("A"));
}

TEST_F(TrashTest, OnlyFoldersWithOtherEntriesAreWarnedAbout) {
  const std::string root = *one->root_collection()->absolute_path();
  fs::create_directory(root + "/Quiet");
  t::write_file(root + "/Quiet/.DS_Store", "x");
  fs::create_directory(root + "/Hidden");
  t::write_file(root + "/Hidden/.secret", "x");
  one->root_collection()->refresh(std::nullopt);
  sidebar().reload_sidebar_data();

  answers.alert_answer = 1;
  trash(child(one, "Quiet"));
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(fs::exists(root + "/Quiet"));

  answers.alert_answer = 2;  // Show in File Manager
  trash(child(one, "Hidden"));
  EXPECT_EQ(messages(), std::vector<std::string>{"Warning: This folder contains files/folder"});
  EXPECT_EQ(answers.shown[0].buttons,
            (std::vector<std::string>{"Cancel", "Move to Trash", "Show in File Manager"}));
  EXPECT_TRUE(fs::exists(root + "/Hidden/.secret"));
  EXPECT_TRUE(child(one, "Hidden"));
}

TEST_F(TrashTest, RemovingALibraryRootTouchesNoFile) {
  const std::string root = *two->root_collection()->absolute_path();
  trash(two->root_collection());
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(fs::exists(root + "/E.md"));
  // By identity: sources of earlier tests in the same process may share the name.
  for (const auto& s : CollectionSource::array())
    EXPECT_NE(s, two);
}

TEST_F(TrashTest, TheTrashNamesAnOddFileNameEscaped) {
  const std::string root = *one->root_collection()->absolute_path();
  t::write_file(root + "/50% #1.md", "odd\n");
  one->root_collection()->refresh(std::nullopt);
  sidebar().reload_sidebar_data();
  trash(child(one, "50% #1"));
  const std::string info = t::fixture_home() + "/.local/share/Trash/info/50% #1.md.trashinfo";
  const std::string text = t::read_file(info);
  ASSERT_FALSE(text.empty()) << info;
  EXPECT_NE(text.find("/50%25%20%231.md\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("50% #1.md\n"), std::string::npos) << text;
}

}  // namespace

namespace {

// ---- After the trash: the content area shows nothing, whichever item was removed, and the
// sidebar highlights no row beside the empty page ----------------------------------------------

struct TrashCase {
  const char* label;
  const char* shown;    // selected (and so shown) first: "One/B" is B in the source "One"
  const char* trashed;  // moved to the trash from its row's context menu
  bool editing;         // the shown note is open in the editor with typed text
};

std::ostream& operator<<(std::ostream& out, const TrashCase& c) {
  return out << c.label;
}

class TrashEmptiesTheContentArea : public TrashTest,
                                   public ::testing::WithParamInterface<TrashCase> {
 protected:
  void SetUp() override {
    TrashTest::SetUp();
    // Two folders with notes in "One", below its notes A to D.
    const std::string root = *one->root_collection()->absolute_path();
    for (const char* file : {"Folder/F1.md", "Folder/F2.md", "Stack/S1.md", "Stack/S2.md"}) {
      fs::create_directories(fs::path(root + "/" + file).parent_path());
      t::write_file(root + "/" + file, std::string("text of ") + file + "\n");
    }
    one->root_collection()->refresh(std::nullopt);
    sidebar().reload_sidebar_data();
    // A folder that holds entries is warned about: the user goes on.
    answers.alert_answer = 1;
  }
  void TearDown() override {
    ak::Menu::set_runner_for_testing(nullptr);
    TrashTest::TearDown();
  }

  // "One", "One/B", "One/Folder/F1": a source's root and the nodes below it by name.
  NodePtr node_at(const std::string& path) {
    std::stringstream names(path);
    std::string name;
    std::getline(names, name, '/');
    NodePtr node = name == "One" ? one->root_collection() : two->root_collection();
    while (node && std::getline(names, name, '/')) {
      auto folder = std::dynamic_pointer_cast<NoteCollection>(node);
      NodePtr next;
      for (const auto& c : folder ? folder->children() : std::vector<NodePtr>{})
        if (c->name().value_or("") == name) next = c;
      node = next;
    }
    return node;
  }

  // Opens the context menu over the node's row and chooses Move to Trash, as a user would.
  void trash_from_menu(const NodePtr& node) {
    auto& outline = *sidebar().outline_view();
    const int64_t row = outline.row_for_item_expand_parents(node);
    ASSERT_GE(row, 0);
    bool chosen = false;
    ak::Menu::set_runner_for_testing([&](ak::Menu& menu) -> std::shared_ptr<ak::MenuItem> {
      for (const auto& item : menu.item_array())
        if (item->action() == "moveToTrash:" && item->is_enabled()) {
          chosen = true;
          return item;
        }
      return nullptr;
    });
    outline.context_menu_at_row(row, ak::Point{10, outline.rect_of_row(row).origin.y});
    ak::Menu::set_runner_for_testing(nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(chosen);
  }

  bool toolbar_has(const std::string& id) {
    const auto ids = app.tool_bar()->item_identifiers();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  // What the window shows with nothing in the content area: the empty view, the title "", no
  // Edit or Cancel item, Share disabled, and no row highlighted in the sidebar.
  void expect_empty() {
    EXPECT_FALSE(content->item());
    EXPECT_FALSE(content->is_currently_editing());
    EXPECT_TRUE(content->editor_item()->is_collapsed());
    auto shown = content->preview_controller()->current_controller();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->item());
    EXPECT_EQ(app.window_title(), "");
    EXPECT_FALSE(toolbar_has("edit_button"));
    EXPECT_FALSE(toolbar_has("cancel_button"));
    EXPECT_FALSE(app.toolbar_fields().toolbar_item_share_btn->is_enabled());
    EXPECT_EQ(sidebar().outline_view()->selected_row(), -1);
    EXPECT_FALSE(sidebar_selection());
    EXPECT_EQ(window().first_responder(), sidebar().outline_view().get());
  }
};

TEST_P(TrashEmptiesTheContentArea, WhicheverItemIsRemoved) {
  const TrashCase& c = GetParam();
  const NodePtr first = node_at(c.shown);
  select(first);
  ASSERT_EQ(content->item(), first);
  std::string edited_path;
  if (c.editing) {
    content->edit_or_save_menu();
    ASSERT_TRUE(content->is_currently_editing());
    editor().edit_field()->set_selected_range({0, 0});
    type("typed before the trash ");
    edited_path = *first->absolute_path();
  }
  const auto history = history_titles();
  auto trashed = node_at(c.trashed);
  ASSERT_TRUE(trashed);
  const std::string path = *trashed->absolute_path();
  const bool source = trashed->is_root_node();
  trash_from_menu(trashed);
  // A source leaves the library, its folder stays.
  EXPECT_EQ(fs::exists(path), source);
  EXPECT_FALSE(node_at(c.trashed));
  // The note under edit was written first (the trashed note's file is in the Trash).
  if (c.editing) {
    const std::string written =
        fs::exists(edited_path) ? edited_path
                                : t::fixture_home() + "/.local/share/Trash/files/" +
                                      fs::path(edited_path).filename().string();
    EXPECT_EQ(t::read_file(written).rfind("typed before the trash ", 0), 0u) << written;
  }
  expect_empty();
  // Nothing was selected on the way: the history is as it was.
  EXPECT_EQ(history_titles(), history);

  // A click on a row selects it and shows it, as any selection does.
  const NodePtr d = node_at("One/D");
  auto& outline = *sidebar().outline_view();
  outline.mouse_down_at_row(outline.row_for_item_expand_parents(d), false);
  QApplication::processEvents();
  EXPECT_EQ(sidebar_selection(), d);
  EXPECT_EQ(content->item(), d);
  EXPECT_EQ(app.window_title(), "D.md");
  EXPECT_TRUE(toolbar_has("edit_button"));
  EXPECT_NE(shown_page_text().find("delta text"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrashEmptiesTheContentArea,
    ::testing::Values(
        TrashCase{"the shown note", "One/B", "One/B", false},
        TrashCase{"the shown note's folder", "One/Folder/F2", "One/Folder", false},
        TrashCase{"another note", "One/A", "One/C", false},
        TrashCase{"another folder", "One/A", "One/Stack", false},
        TrashCase{"another item holding the shown one", "One/Stack/S1", "One/Stack", false},
        TrashCase{"the last row", "Two/E", "Two/E", false},
        TrashCase{"another source", "One/A", "Two", false},
        TrashCase{"the source holding the shown note", "Two/E", "Two", false},
        TrashCase{"a shown folder with notes", "One/Folder", "One/Folder", false},
        TrashCase{"another note while one is edited", "One/A", "One/C", true},
        TrashCase{"the edited note", "One/B", "One/B", true}),
    [](const ::testing::TestParamInfo<TrashCase>& info) {
      std::string name;
      for (const char* p = info.param.label; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// Switching the documentation off empties the content area and clears the sidebar's selection,
// whether the documentation or another item was shown; switching it on shows its first entry.
TEST_F(TrashTest, TheDocumentationSwitchedOffEmptiesTheContentArea) {
  auto toggle = [](bool on) {
    Preferences::set_show_documentation(pf::Value(on));
    App::notification_center().post("PrefShowDocumentationChanged");
    QApplication::processEvents();
  };
  // The documentation comes into the local source, whose row is open here.
  for (const auto& source : CollectionSource::array())
    if (source->is_local()) sidebar().outline_view()->expand_item(source->root_collection());
  for (const bool documentation_shown : {true, false}) {
    SCOPED_TRACE(documentation_shown ? "a documentation note shown" : "another note shown");
    toggle(true);
    auto folder = NoteCollection::documentation_folder();
    ASSERT_TRUE(folder);
    ASSERT_FALSE(folder->children().empty());
    const NodePtr first = folder->children().front();
    EXPECT_EQ(sidebar_selection(), first);
    EXPECT_EQ(content->item(), first);
    if (!documentation_shown) select(note("A"));
    const auto history = history_titles();
    toggle(false);
    EXPECT_FALSE(NoteCollection::documentation_folder());
    EXPECT_FALSE(content->item());
    EXPECT_EQ(app.window_title(), "");
    EXPECT_EQ(sidebar().outline_view()->selected_row(), -1);
    EXPECT_EQ(history_titles(), history);
  }
  // Off again with no documentation folder: the content area is emptied all the same.
  select(note("B"));
  toggle(false);
  EXPECT_FALSE(content->item());
  EXPECT_EQ(sidebar().outline_view()->selected_row(), -1);
}

}  // namespace

namespace {

// ---- The reader's place: a new page of the shown note keeps the page where it was -----------

class ReadingPlace : public ContentAreaTest {
 protected:
  void SetUp() override {
    // As in the application: a change on disk comes after a short latency, and the
    // application's own writes do not come back as such changes.
    FSEventsCollection::use_release_behaviour_for_testing(0.05);
    ContentAreaTest::SetUp();
    // A long note with task boxes far down.
    std::string text = "# Long\n\n";
    for (int i = 1; i <= 150; ++i)
      text += "Paragraph " + std::to_string(i) + " of the long note.\n\n";
    text += "- [ ] far task\n- [ ] other task\n\n";
    for (int i = 151; i <= 200; ++i)
      text += "Paragraph " + std::to_string(i) + " of the long note.\n\n";
    long_text = text;
    long_path = *one->root_collection()->absolute_path() + "/Long.md";
    t::write_file(long_path, text);
    one->root_collection()->refresh(std::nullopt);
    sidebar().reload_sidebar_data();
    select(note("Long"));
    EXPECT_NE(shown_page_text().find("far task"), std::string::npos);
  }

  NoteWebView& view() {
    auto shown = std::dynamic_pointer_cast<NoteController>(
        content->preview_controller()->current_controller());
    EXPECT_TRUE(shown);
    return *shown->webview();
  }
  // The page's own answer to a script (a number), -1 without one.
  double page_number(const std::string& script) {
    auto value = view().evaluate_and_wait(script, 20);
    return value && value->is_number() ? value->as_number() : -1;
  }
  bool page_flag(const std::string& script) {
    auto value = view().evaluate_and_wait(script, 20);
    return value && value->is_bool() && value->as_bool();
  }
  // Waits until a page newer than the given load has loaded.
  bool new_page_after(uint64_t load) {
    return t::run_until(
        [&] {
          return view().current_load() > load && view().finished_loading() && !view().is_loading();
        },
        kWindowPageLimit);
  }
  // Scrolls the page so that the first box stands near its top; answers the offset.
  double scroll_to_the_box() {
    return page_number(
        "var box = document.querySelector('input[type=checkbox]');"
        "window.scrollTo(0, box.getBoundingClientRect().top + window.scrollY - 120);"
        "window.scrollY");
  }

  std::string long_text, long_path;
};

TEST_F(ReadingPlace, TickingABoxFarDownKeepsThePageWhereItWas) {
  const double offset = scroll_to_the_box();
  ASSERT_GT(offset, 1000);
  const uint64_t load = view().current_load();
  // The reader clicks the boxes on the page, one after the other.
  std::string ticked = long_text;
  for (const std::string task : {"far task", "other task"}) {
    SCOPED_TRACE(task);
    const std::string before = t::read_file(long_path);
    ASSERT_TRUE(
        page_flag("Array.prototype.find.call(document.querySelectorAll('li'), "
                  "function (li) { return li.textContent.indexOf('" +
                  task + "') >= 0; }).querySelector('input').click(); true"));
    ASSERT_TRUE(t::run_until([&] { return t::read_file(long_path) != before; }, kWindowPageLimit));
    ticked.replace(ticked.find("- [ ] " + task), 6, "- [x] ");
    EXPECT_EQ(t::read_file(long_path), ticked);
    // The box is ticked in place: the page stays where the reader left it.
    QApplication::processEvents();
    EXPECT_EQ(view().current_load(), load);
    EXPECT_NEAR(page_number("window.scrollY"), offset, 1);
  }
  EXPECT_EQ(page_number("document.querySelectorAll('input[type=checkbox]:checked').length"), 2);
  // The title names the file; the subtitle carries the note's last change.
  EXPECT_EQ(app.window_title(), "Long.md");
  EXPECT_FALSE(app.window_subtitle().empty());

  // Shown again after another note: built anew, at the same place.
  select(note("B"));
  select(note("Long"));
  ASSERT_TRUE(new_page_after(load));
  EXPECT_EQ(page_number("document.querySelectorAll('input[type=checkbox]:checked').length"), 2);
  EXPECT_NEAR(page_number("window.scrollY"), offset, 1);
}

TEST_F(ReadingPlace, AnOutsideChangeOfTheShownNoteKeepsThePageWhereItWas) {
  const double offset = scroll_to_the_box();
  ASSERT_GT(offset, 1000);
  const uint64_t load = view().current_load();
  std::string changed = long_text;
  changed.replace(changed.find("Paragraph 1 "), 12, "First paragraph, changed elsewhere, ");
  // Another program writes the file, and the preview is told as the change monitor tells it.
  t::write_file(long_path, changed);
  note("Long")->delete_rendered_cache_contents();
  App::notification_center().post("ContentChangedOnDisk", pf::Value(note("Long")));
  ASSERT_TRUE(new_page_after(load));
  EXPECT_NE(shown_page_text().find("changed elsewhere"), std::string::npos);
  EXPECT_NEAR(page_number("window.scrollY"), offset, 1);

  // Another note shown and this one again: its page is as it was left.
  select(note("B"));
  select(note("Long"));
  EXPECT_NEAR(page_number("window.scrollY"), offset, 1);

  // The caret's line asked for (leaving the editor) wins over the kept place.
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  editor().edit_field()->set_selected_range({0, 0});
  const uint64_t before_save = view().current_load();
  type("Top words ");
  content->edit_or_save_menu();
  ASSERT_TRUE(new_page_after(before_save));
  EXPECT_LT(page_number("window.scrollY"), offset / 2);
}

// The window's date is the note's `updated_at`, the time the index last saved the note: a save
// from the editor moves it (an unchanged text's too), the file's own time does not, nor does a
// change in place by another program or a rescan that finds the file unchanged.
TEST_F(ContentAreaTest, TheWindowsDateIsTheNotesUpdateTime) {
  const auto date_of = [](const NodePtr& node) {
    return RoridUrov::string_with_style(node->value("updated_at").as_date(),
                                        pf::DateFormatterStyle::Medium,
                                        pf::DateFormatterStyle::Medium);
  };
  const auto updated = [](const NodePtr& node) {
    return node->value("updated_at").as_date().seconds_since_1970();
  };
  const auto shown = [&] { return window().widget()->windowTitle().toStdString(); };
  auto c = note("C");
  const std::string path = file_of("C");
  ASSERT_TRUE(c->value("updated_at").is_date());
  // A file time the subtitle must not show.
  ASSERT_TRUE(pf::FileOperations::set_modification_time_ns(path, 981201600000000000));  // 2001
  select(c);
  shown_page_text();
  const double stored = updated(c);
  EXPECT_EQ(app.window_title(), "C.md");
  EXPECT_EQ(app.window_subtitle(), date_of(c));
  EXPECT_EQ(app.window_subtitle().find("2001"), std::string::npos) << app.window_subtitle();
  EXPECT_EQ(shown(), "C.md \xE2\x80\x94 " + date_of(c) + "[*]");
  const std::string first = app.window_subtitle();

  // Another program writes the file in place; the change monitor tells the window. The index
  // records no change of the note: the date stays.
  t::run_for(1.1);
  t::write_file(path, "changed elsewhere\n");
  c->delete_rendered_cache_contents();
  App::notification_center().post("ContentChangedOnDisk", pf::Value(c));
  QApplication::processEvents();
  EXPECT_NE(shown_page_text().find("changed elsewhere"), std::string::npos);
  EXPECT_EQ(app.window_subtitle(), first);

  // A rescan that finds the file as the index knows it changes nothing either.
  one->root_collection()->refresh(std::nullopt);
  ASSERT_TRUE(Database::save_now());
  App::notification_center().post("FolderChanged", pf::Value(NodePtr(one->root_collection())));
  select(note("B"));
  select(c);
  EXPECT_EQ(updated(c), stored);
  EXPECT_EQ(app.window_subtitle(), first);

  // Typing shows "Edited"; the save stores the note and its new time is the date.
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  type("more ");
  EXPECT_EQ(app.window_subtitle(), "Edited");
  content->edit_or_save_menu();
  QApplication::processEvents();
  EXPECT_FALSE(content->is_currently_editing());
  const double saved = updated(c);
  EXPECT_GT(saved, stored);
  EXPECT_EQ(app.window_subtitle(), date_of(c));
  EXPECT_NE(app.window_subtitle(), first);

  // Edit and Save with nothing typed: the unchanged text is written, the note saved, and the
  // date follows.
  t::run_for(1.1);
  const std::string text = t::read_file(path);
  const int64_t written_before = *pf::FileOperations::modification_time_ns(path);
  content->edit_or_save_menu();
  ASSERT_TRUE(content->is_currently_editing());
  EXPECT_FALSE(content->is_document_dirty());
  content->edit_or_save_menu();
  QApplication::processEvents();
  EXPECT_FALSE(content->is_currently_editing());
  EXPECT_EQ(t::read_file(path), text);
  EXPECT_GT(*pf::FileOperations::modification_time_ns(path), written_before);
  EXPECT_GT(updated(c), saved);
  EXPECT_EQ(app.window_subtitle(), date_of(c));
  EXPECT_NE(shown_page_text().find("more changed elsewhere"), std::string::npos);
}

}  // namespace

namespace page_emoji_tests {
namespace {

using namespace content_test;

// An emoji that the page's text font also has as an outline (U+1F600 is in DejaVu Sans) is drawn
// in colour, with the page's own fonts, as a canvas in the page draws it.
TEST_F(ContentAreaTest, ThePageDrawsEmojiInColour) {
  t::write_file(*one->root_collection()->absolute_path() + "/Smile.md",
                "\xF0\x9F\x98\x80 beside \xF0\x9F\x8E\x89\n");
  one->root_collection()->refresh(std::nullopt);
  sidebar().reload_sidebar_data();
  select(note("Smile"));
  ASSERT_NE(shown_page_text().find("beside"), std::string::npos);
  auto shown = std::dynamic_pointer_cast<NoteController>(
      content->preview_controller()->current_controller());
  ASSERT_TRUE(shown);
  auto& view = *shown->webview();
  // The colour pixels of the character drawn in the body's fonts, once the fonts have loaded.
  const auto colour_of = [&](const std::string& character, bool until_coloured = true) {
    const std::string script =
        "(function () {"
        "  var c = document.createElement('canvas'); c.width = 60; c.height = 60;"
        "  var g = c.getContext('2d');"
        "  g.font = '40px ' + getComputedStyle(document.body).fontFamily;"
        "  g.fillStyle = '#000'; g.fillText('" +
        character +
        "', 4, 46);"
        "  var d = g.getImageData(0, 0, 60, 60).data, n = 0;"
        "  for (var i = 0; i < d.length; i += 4) {"
        "    var hi = Math.max(d[i], d[i + 1], d[i + 2]), lo = Math.min(d[i], d[i + 1], d[i + 2]);"
        "    if (d[i + 3] > 0 && hi - lo > 80) n++;"
        "  }"
        "  return document.fonts.status === 'loaded' ? n : -1;"
        "})()";
    double n = -1;
    t::run_until(
        [&] {
          auto value = view.evaluate_and_wait(script, 20);
          n = value && value->is_number() ? value->as_number() : -1;
          return until_coloured ? n > 0 : n >= 0;
        },
        20);
    return n;
  };
  EXPECT_GT(colour_of("\\u{1F600}"), 20);  // grinning face
  EXPECT_GT(colour_of("\\u{1F389}"), 20);  // party popper
  EXPECT_EQ(colour_of("A", false), 0);
}

}  // namespace
}  // namespace page_emoji_tests
