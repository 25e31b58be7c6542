// The editor pane over a real library: loading, the dirty mark, undo, the caret, saving (with the
// file's own line ends, in place, an unchanged text too), notes that cannot be edited or saved,
// changes made on disk by other programs, and the settings it follows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <filesystem>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/helpers/RemarkJS.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/helpers/MarkdownHighlighter.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/FileWriter.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

namespace {

using namespace library_test;
namespace ak = platform::appkit;
namespace t = radodora::testing;
using ak::TextRange;
using t::AlertRecorder;

constexpr double kTimeout = 20.0;

int64_t mtime(const std::string& path) {
  return pf::FileOperations::modification_time_ns(path).value_or(-1);
}

// An outside program's write: in place, as editors that keep the inode do.
void outside_write(const std::string& path, const std::string& bytes) {
  t::write_file(path, bytes);
}

class EditorPane : public OneSourceTest {
 protected:
  void SetUp() override {
    OneSourceTest::SetUp();
    Preferences::set_defaults();
    AlertRecorder::clear();
    tokens.push_back(
        App::notification_center().observe("ContentChanged", [this](const pf::Notification& n) {
          if (auto node = n.object.object_as<Note>()) content_changed.push_back(node->filename());
        }));
  }
  void TearDown() override {
    for (const auto& token : tokens)
      App::notification_center().unobserve(token);
    if (window) window->order_out();
    controller.reset();
    source->disable_file_monitoring();
    EditNoteController::set_highlighter_environment({});
    OneSourceTest::TearDown();
  }

  // A note whose file holds the bytes, written as another program would.
  std::shared_ptr<Note> note_with_bytes(const std::string& name, const std::string& bytes) {
    make_file(dir + "/" + name + ".md", bytes);
    auto n = note(root, name);
    pf::OwnWrites::forget_all();
    return n;
  }

  // Loads the note and shows the pane in a window, as the content split does.
  void open(const std::shared_ptr<Note>& note) {
    if (!controller) controller = EditNoteController::make();
    controller->prepare_view(note);
    if (!window) {
      window = ak::Window::make(ak::Rect(30, 30, 700, 500));
      auto view = controller->view();
      view->set_frame(window->content_view()->bounds());
      window->content_view()->add_subview(view);
    }
    window->make_key_and_order_front();
    ASSERT_TRUE(t::run_until([&] { return controller->is_appeared(); }));
  }
  void hide() {
    window->order_out();
    ASSERT_TRUE(t::run_until([&] { return !controller->is_appeared(); }));
  }
  MarkdownEditorTextView& field() { return *controller->edit_field(); }
  void type(const std::string& text, std::optional<int64_t> at = std::nullopt) {
    if (at) field().set_selected_range(TextRange{*at, 0});
    field().insert_text(std::string_view(text));
    t::run_for(0.01);
  }
  std::vector<std::string> edit_states() {
    std::vector<std::string> out;
    for (const auto& [state, note] : delegate_.edit_button_states)
      out.push_back(state);
    return out;
  }
  std::vector<std::string> alert_messages() {
    std::vector<std::string> out;
    for (const auto& a : AlertRecorder::alerts())
      out.push_back(a.message);
    return out;
  }

  std::shared_ptr<EditNoteController> controller;
  std::shared_ptr<ak::Window> window;
  std::vector<Kamuvet::NotificationCenter::Token> tokens;
  std::vector<std::string> content_changed;
};

// ---- Loading, the dirty mark and undo ----------------------------------------------------------

TEST_F(EditorPane, LoadingLeavesThePaneCleanAndTypingMarksItEdited) {
  auto n = note(root, "Ideas", "# Ideas\n\nfirst\n");
  open(n);
  EXPECT_EQ(field().string(), "# Ideas\n\nfirst\n");
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_FALSE(window->is_document_edited());
  EXPECT_EQ(edit_states(), (std::vector<std::string>{"start_editing"}));
  ASSERT_FALSE(delegate_.toolbar_titles.empty());
  EXPECT_EQ(delegate_.toolbar_titles.back().object_as<Note>(), n);
  // An undo right after opening does nothing to the loaded text.
  field().undo();
  EXPECT_EQ(field().string(), "# Ideas\n\nfirst\n");

  type("!", 15);
  EXPECT_TRUE(controller->is_document_edited());
  EXPECT_TRUE(window->is_document_edited());
  EXPECT_EQ(edit_states().back(), "document_dirty");
  // Typing with the keyboard marks it too.
  controller->document_edited(false);
  field().text_edit()->setFocus();
  QTest::keyClicks(field().text_edit(), "ab");
  EXPECT_TRUE(controller->is_document_edited());
}

TEST_F(EditorPane, UndoingBackToTheStartClearsTheMarkUnlessASaveCameBetween) {
  auto n = note(root, "Undo", "text");
  open(n);
  type(" more", 4);
  type("so ", 0);  // elsewhere: a second undo step
  ASSERT_TRUE(controller->is_document_edited());
  field().undo();
  EXPECT_TRUE(controller->is_document_edited()) << "one step is left";
  field().undo();
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_FALSE(window->is_document_edited());
  EXPECT_EQ(field().string(), "text");

  // With a save in between, undoing to the start leaves the pane dirty: the file holds more.
  type("!", 4);
  ASSERT_TRUE(controller->save_content());
  type("?", 5);
  field().undo();
  field().undo();
  EXPECT_EQ(field().string(), "text");
  EXPECT_TRUE(controller->is_document_edited());
}

TEST_F(EditorPane, TheCaretGoesBackToTheLineAskedForOrTheStoredPosition) {
  auto n = note(root, "Lines", "zero\none\ntwo\nthree");
  // Never saved from the editor, no line asked for: the start.
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{0, 0}));
  EXPECT_EQ(window->first_responder(), controller->edit_field().get());
  hide();
  // A line asked for wins, once; a line past the last gives the last line's start.
  n->set_cursor_location(3);
  n->set_cursor_line_number(2);
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{9, 0}));
  EXPECT_FALSE(n->cursor_line_number());
  hide();
  n->set_cursor_line_number(40);
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{13, 0}));
  hide();
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{3, 0}));
}

TEST_F(EditorPane, AFileShortenedOutsideClampsTheStoredCaret) {
  auto n = note_with_bytes("Short", "a much longer text than later\n");
  n->set_cursor_location(25);
  outside_write(*n->absolute_path(), "short");
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{5, 0}));
  hide();
  // Never inside a character of two units.
  outside_write(*n->absolute_path(), "ab\U0001F600c");
  n->set_cursor_location(3);
  open(n);
  EXPECT_EQ(field().selected_range(), (TextRange{2, 0}));
}

// ---- Saving ------------------------------------------------------------------------------------

// Saving an unchanged text writes it as a save of an edited one does: the file (in place, its
// bytes and line ends as they were), the rendered page's cache dropped, "ContentChanged", the
// index with the caret, and a clean pane.
TEST_F(EditorPane, ACleanSaveStillWritesTheFileDropsTheCacheAndSavesTheIndex) {
  const std::string bytes = "zero\r\none\r\ntwo\r\n";
  auto n = note_with_bytes("Clean", bytes);
  const std::string path = *n->absolute_path();
  const auto inode = t::inode_of(path);
  open(n);
  ASSERT_TRUE(n->save_rendered_cache_contents("<p>the page before</p>"));
  ASSERT_TRUE(n->is_rendered_cache_exists());
  const int64_t before = mtime(path);
  field().set_selected_range(TextRange{9, 2});  // on "two"
  content_changed.clear();
  delegate_.edit_button_states.clear();
  usleep(20000);
  EXPECT_TRUE(controller->save_content());
  EXPECT_EQ(t::read_file(path), bytes);
  EXPECT_EQ(t::inode_of(path), inode) << "written in place";
  EXPECT_GT(mtime(path), before) << "the file was written";
  EXPECT_FALSE(n->is_rendered_cache_exists());
  EXPECT_EQ(content_changed, (std::vector<std::string>{"Clean.md"}));
  EXPECT_EQ(n->last_cursor_location(), 9);
  EXPECT_EQ(n->cursor_line_number(), 2);
  EXPECT_FALSE(Database::has_unsaved_changes());
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_FALSE(window->is_document_edited());
  EXPECT_EQ(edit_states(), (std::vector<std::string>{"document_clean"}));
  EXPECT_TRUE(controller->saved_prev());
  EXPECT_TRUE(AlertRecorder::alerts().empty());
}

// A clean save goes through the same guard as an edited one: a file another program changed since
// the editor loaded it is asked about, and never written over unless the user says so.
TEST_F(EditorPane, ACleanSaveAsksBeforeItGoesOverAFileChangedOnDisk) {
  auto n = note_with_bytes("Elsewhere", "mine\n");
  const std::string path = *n->absolute_path();
  open(n);
  struct Case {
    const char* label;
    int answer;  // "Save Anyway", "Reload", "Cancel"
    bool saved;
    const char* file;    // afterwards
    const char* editor;  // afterwards
  };
  const std::vector<Case> cases{
      {"Cancel", 2, false, "from elsewhere 1\n", "mine\n"},
      {"Reload", 1, false, "from elsewhere 2\n", "from elsewhere 2\n"},
      {"Save Anyway", 0, true, "from elsewhere 2\n", "from elsewhere 2\n"},
  };
  int version = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Last, "Save Anyway" writes the editor's text (reloaded in the case before) over yet
    // another version.
    outside_write(path, c.answer == 0 ? std::string("a third version\n")
                                      : "from elsewhere " + std::to_string(++version) + "\n");
    AlertRecorder::clear();
    AlertRecorder::set_answer(c.answer);
    content_changed.clear();
    usleep(20000);
    EXPECT_EQ(controller->save_content(), c.saved);
    const auto messages = alert_messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("The file was changed on disk", 0), 0u) << messages[0];
    EXPECT_EQ(AlertRecorder::alerts()[0].buttons,
              (std::vector<std::string>{"Save Anyway", "Reload", "Cancel"}));
    EXPECT_EQ(t::read_file(path), c.file);
    EXPECT_EQ(field().string(), c.editor);
    EXPECT_FALSE(controller->is_document_edited());
    EXPECT_EQ(content_changed.empty(), !c.saved);
  }
}

TEST_F(EditorPane, ACharacterTypedIntoARealFileIsAllThatChanges) {
  struct Case {
    const char* what;
    std::string bytes;  // each holds "MID" where the character goes
  };
  const std::vector<Case> cases{
      {"LF", "first\nseMIDcond\nthird\n"},
      {"CRLF", "first\r\nseMIDcond\r\nthird\r\n"},
      {"CR", "first\rseMIDcond\rthird\r"},
      {"mixed", "first\r\nseMIDcond\nthird\rfourth\r\n"},
      {"no end at the end", "first\r\nseMIDcond\r\nlast"},
      {"byte-order mark", "\xEF\xBB\xBF# Title\r\nseMIDcond\r\n"},
      {"no-break spaces", "a\u00a0b\nse\u00a0MID\u00a0cond\n"},
      {"line and paragraph separators", "one\u2028twoMID\u2029three\n"},
      {"outside the basic plane and combining", "\U0001F600 e\u0301\r\n\U0001F4A9MIDe\u0301x\r\n"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto n = note_with_bytes("Real " + std::to_string(i++), c.bytes);
    const std::string path = *n->absolute_path();
    const auto inode = t::inode_of(path);
    open(n);
    const auto mid = static_cast<int64_t>(field().string16().find(u"MID"));
    ASSERT_GE(mid, 0);
    type("X", mid + 3);
    ASSERT_TRUE(controller->save_content());
    std::string expected = c.bytes;
    expected.insert(expected.find("MID") + 3, "X");
    EXPECT_EQ(t::read_file(path), expected);
    EXPECT_EQ(t::inode_of(path), inode);
    hide();
  }
}

TEST_F(EditorPane, APasteIntoACrLfNoteKeepsItsLineEnds) {
  auto n = note_with_bytes("Pasted", "one\r\ntwo\r\n");
  open(n);
  field().set_selected_range(TextRange{3, 0});
  field().paste_text(u"\ra\nb");
  ASSERT_TRUE(controller->save_content());
  EXPECT_EQ(t::read_file(*n->absolute_path()), "one\r\na\r\nb\r\ntwo\r\n");
}

TEST_F(EditorPane, SavingStoresTheStartOfTheSelection) {
  auto n = note(root, "Selected", "zero\none\ntwo");
  open(n);
  type("!", 0);
  field().set_selected_range(TextRange{10, 3});
  ASSERT_TRUE(controller->save_content());
  EXPECT_EQ(n->last_cursor_location(), 10);
  EXPECT_EQ(n->cursor_line_number(), 2);
  EXPECT_EQ(t::read_file(*n->absolute_path()), "!zero\none\ntwo");
  EXPECT_EQ(edit_states().back(), "document_clean");
}

// ---- Hostile notes -----------------------------------------------------------------------------

TEST_F(EditorPane, ANoteThatIsNotUtf8OpensReadOnlyAsThePreviewShowsItAndIsNeverWritten) {
  const std::string bytes = "caf\xE9 au lait\n\xFF\xFE \xE2\x82";
  auto n = note_with_bytes("Latin", bytes);
  const std::string path = *n->absolute_path();
  const int64_t before = mtime(path);
  open(n);
  // The text as a browser shows such bytes: U+FFFD for each maximal subpart that is not UTF-8.
  EXPECT_EQ(field().string(), "caf\xEF\xBF\xBD au lait\n\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD");
  EXPECT_FALSE(field().is_editable());
  ASSERT_TRUE(controller->read_only_reason());
  EXPECT_NE(controller->read_only_reason()->find("not UTF-8"), std::string::npos);
  EXPECT_EQ(controller->layout()->notice(), controller->read_only_reason());
  field().text_edit()->setFocus();
  QTest::keyClicks(field().text_edit(), "typed");
  EXPECT_FALSE(field().insert_text(std::string_view("x")));
  EXPECT_FALSE(controller->is_document_edited());
  usleep(20000);
  EXPECT_TRUE(controller->save_content());
  hide();
  EXPECT_EQ(t::read_file(path), bytes);
  EXPECT_EQ(mtime(path), before);

  // The next note that is text opens editable, without the notice.
  open(note(root, "Plain", "plain"));
  EXPECT_TRUE(field().is_editable());
  EXPECT_FALSE(controller->layout()->notice());
}

TEST_F(EditorPane, AFailedSaveAnswersFalseStaysDirtyAndSaysWhichFileAndWhy) {
  auto n = note(root, "Doomed", "text");
  const std::string path = *n->absolute_path();
  open(n);
  type(" changed", 4);
  // Another program puts a folder in the note's place (root could write over a read-only file,
  // not over a folder).
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  AlertRecorder::clear();
  EXPECT_FALSE(controller->save_content());
  EXPECT_TRUE(controller->is_document_edited());
  EXPECT_TRUE(window->is_document_edited());
  EXPECT_FALSE(controller->saved_prev());
  EXPECT_EQ(field().string(), "text changed");
  const auto alerts = AlertRecorder::alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_NE(alerts[0].message.find("Doomed.md"), std::string::npos);
  EXPECT_NE(alerts[0].informative.find(path), std::string::npos);
  EXPECT_NE(alerts[0].informative.find("folder"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(EditorPane, AFailingIndexSaveIsReportedAndTheTextIsStillWritten) {
  auto n = note(root, "Indexed", "text");
  open(n);
  type("!", 4);
  // Another process holds the index locked (the store gives up after its busy timeout).
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(Database::database_url()->path().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  AlertRecorder::clear();
  EXPECT_TRUE(controller->save_content());
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(t::read_file(*n->absolute_path()), "text!");
  EXPECT_EQ(alert_messages(), (std::vector<std::string>{"The library could not be saved"}));
  EXPECT_FALSE(controller->is_document_edited()) << "the text is in its file";
}

// ---- Changes on disk ---------------------------------------------------------------------------

TEST_F(EditorPane, AChangeOnDiskAsksOnceAndReloadOrDontReloadAsTheUserSays) {
  auto n = note_with_bytes("Watched", "version 1\n");
  const std::string path = *n->absolute_path();
  auto other = note_with_bytes("Other", "other\n");
  source->disable_file_monitoring();
  source->enable_file_monitoring(source.get());
  ASSERT_TRUE(source->is_file_monitoring());
  open(n);
  type("mine ", 0);
  AlertRecorder::clear();
  AlertRecorder::hold_sheets(true);
  auto sheets = [&] {
    const auto messages = alert_messages();
    return std::count_if(messages.begin(), messages.end(), [](const std::string& m) {
      return m.rfind("The file was changed on disk", 0) == 0;
    });
  };

  // Another note changing shows nothing.
  outside_write(*other->absolute_path(), "other 2\n");
  t::run_for(0.5);
  EXPECT_EQ(sheets(), 0);

  outside_write(path, "version 2\n");
  ASSERT_TRUE(t::run_until([&] { return sheets() == 1; }, kTimeout));
  const auto sheet = AlertRecorder::alerts().back();
  EXPECT_EQ(sheet.informative,
            "Would you like to reload the file from disk?  If you have any unsaved changes, they "
            "will be lost.");
  EXPECT_EQ(sheet.buttons, (std::vector<std::string>{"Don't Reload", "Reload"}));
  // A second change before the answer: no second sheet while the first is up.
  outside_write(path, "version 3\n");
  t::run_for(0.5);
  EXPECT_EQ(sheets(), 1);

  // "Don't Reload": the text and the mark stay, and the second change is asked about now.
  ASSERT_TRUE(AlertRecorder::answer_sheet(0));
  EXPECT_EQ(field().string(), "mine version 1\n");
  EXPECT_TRUE(controller->is_document_edited());
  EXPECT_EQ(sheets(), 2);
  ASSERT_TRUE(AlertRecorder::answer_sheet(0));
  t::run_for(0.5);
  EXPECT_EQ(sheets(), 2);

  // A change after the answer asks again; "Reload" takes the disk's text, clean, as one step
  // that undo takes back.
  outside_write(path, "version 4\n");
  ASSERT_TRUE(t::run_until([&] { return sheets() == 3; }, kTimeout));
  ASSERT_TRUE(AlertRecorder::answer_sheet(1));
  EXPECT_EQ(field().string(), "version 4\n");
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_FALSE(window->is_document_edited());
  EXPECT_EQ(edit_states().back(), "document_clean");
  field().undo();
  EXPECT_EQ(field().string(), "mine version 1\n");
  EXPECT_TRUE(controller->is_document_edited());
  field().redo();
  EXPECT_EQ(field().string(), "version 4\n");
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_EQ(t::read_file(path), "version 4\n");

  // The sheet comes also without unsaved changes; after the pane is gone, nothing comes.
  outside_write(path, "version 5\n");
  ASSERT_TRUE(t::run_until([&] { return sheets() == 4; }, kTimeout));
  ASSERT_TRUE(AlertRecorder::answer_sheet(0));
  hide();
  outside_write(path, "version 6\n");
  t::run_for(0.5);
  EXPECT_EQ(sheets(), 4);
}

// ---- Settings ----------------------------------------------------------------------------------

TEST_F(EditorPane, ThemeChangesReachTheEditorWhileItIsShownOnly) {
  Preferences::set_editor_theme(std::string("Normal"));
  open(note(root, "Themed", "# Title\n"));
  const auto normal = field().background_color();
  Preferences::set_editor_theme(std::string("Dark"));
  App::notification_center().post("PrefEditorThemeChanged");
  EXPECT_NE(field().background_color(), normal);
  EXPECT_FALSE(controller->is_document_edited()) << "a new look is no edit";
  EXPECT_FALSE(field().undo_manager()->can_undo());
  hide();
  Preferences::set_editor_theme(std::string("Normal"));
  App::notification_center().post("PrefEditorThemeChanged");
  EXPECT_NE(field().background_color(), normal);
  // The next opening applies it.
  open(controller->item());
  EXPECT_EQ(field().background_color(), normal);
}

// The editor draws the face the settings name, a highlighted strong text that face's bold
// variant, and follows a new font as the preferences announce it; a family alone, as settings were
// stored before faces were kept, draws the family's regular face.
TEST_F(EditorPane, TheEditorDrawsTheFaceOfTheStoredFont) {
  const auto face = [](const char* style) {
    auto font = pf::Font::with_face("DejaVu Sans Mono", style, 13);
    EXPECT_TRUE(font) << style;
    return font.value_or(pf::Font("DejaVu Sans Mono", 13));
  };
  QPlainTextEdit* edit = nullptr;
  // The face of the text as drawn, and of the characters at the offset.
  const auto drawn = [&] { return QFontInfo(edit->document()->defaultFont()).styleName(); };
  const auto drawn_at = [&](int at) {
    const QTextBlock block = edit->document()->findBlock(at);
    QFont font = edit->document()->defaultFont();
    for (const auto& range : block.layout()->formats())
      if (at - block.position() >= range.start &&
          at - block.position() < range.start + range.length)
        font = range.format.font().resolve(edit->document()->defaultFont());
    return QFontInfo(font).styleName();
  };
  Preferences::set_editor_font(face("Oblique"));
  const std::string text = "plain words and **strong ones**\n";
  open(note(root, "Faces", text));
  edit = field().text_edit();
  EXPECT_EQ(QFontInfo(edit->document()->defaultFont()).family(), "DejaVu Sans Mono");
  EXPECT_EQ(drawn(), "Oblique");
  const int strong = static_cast<int>(text.find("strong"));
  ASSERT_TRUE(t::run_until([&] { return drawn_at(strong) == "Bold Oblique"; }))
      << drawn_at(strong).toStdString();
  EXPECT_EQ(drawn_at(2), "Oblique");

  Preferences::set_editor_font(face("Bold"));
  App::notification_center().post("PrefEditorFontChanged");
  EXPECT_EQ(drawn(), "Bold");
  Preferences::set_editor_font(pf::Font("DejaVu Sans Mono", 13));
  App::notification_center().post("PrefEditorFontChanged");
  EXPECT_EQ(drawn(), "Book");
  EXPECT_FALSE(controller->is_document_edited()) << "a new font is no edit";
}

TEST_F(EditorPane, HighlightingPaintsTheWholeNoteOnceThePaneIsShown) {
  std::string text = "# Title\n\n";
  for (int i = 0; i < 300; ++i)
    text += "Paragraph " + std::to_string(i) + "\n\n";
  text += "**strong at the end**\n";
  open(note(root, "Long", text));
  auto& storage = field().text_storage();
  EXPECT_TRUE(t::run_until([&] {
    return (storage.attributes_at(field().length() - 5).font_traits & ak::kBoldFontMask) != 0;
  }));
  EXPECT_TRUE(storage.attributes_at(2).font_traits & ak::kBoldFontMask);
  EXPECT_FALSE(controller->is_document_edited());

  // Switching highlighting off: the theme's plain look, nothing painted afterwards.
  Preferences::set_editor_syntax_highlighting(pf::Value(false));
  App::notification_center().post("PrefSyntaxHighlightingChanged");
  EXPECT_TRUE(storage.attributes_at(2).empty());
  EXPECT_FALSE(controller->mdhighlighter()->is_active());
  Preferences::set_editor_syntax_highlighting(pf::Value(true));
}

TEST_F(EditorPane, ABrokenThemeIsReportedOnceAndTheEditorStaysUsable) {
  const std::string folder = Preferences::editor_themes_path(false);
  ASSERT_FALSE(folder.empty());
  make_file(folder + "/Broken.yml", "body: [unclosed\n  color: }\n");
  Preferences::set_editor_theme(std::string("Broken"));
  auto n = note(root, "Any", "text");
  open(n);
  hide();
  open(n);
  size_t reports = 0;
  for (const auto& m : alert_messages())
    if (m == "The editor theme could not be loaded") ++reports;
  EXPECT_EQ(reports, 1u);
  type("!", 4);
  EXPECT_EQ(field().string(), "text!");
  Preferences::set_editor_theme(std::string("Normal"));
}

TEST_F(EditorPane, WithoutTheRemarkScriptTheEditorOpens) {
  MarkdownHighlighter::Environment env;
  env.make_parser = [] {
    return std::make_shared<RemarkJS::Parser>(pf::Dictionary{{"file", "js/remark/gone.js"}});
  };
  EditNoteController::set_highlighter_environment(env);
  t::LogCapture log;
  auto n = note(root, "Plain", "# Title\n");
  open(n);
  EXPECT_EQ(log.count("syntax highlighting is off"), 1u);
  type("more ", 0);
  EXPECT_TRUE(controller->save_content());
  EXPECT_EQ(t::read_file(*n->absolute_path()), "more # Title\n");
}

TEST_F(EditorPane, TheTextToShareIsTheSelectionOrTheWholeText) {
  open(note(root, "Share", "# Title\n\nbody"));
  ASSERT_TRUE(t::run_until([&] { return !field().text_storage().attributes_at(2).empty(); }));
  EXPECT_EQ(controller->content_to_share().string(), "# Title\n\nbody");
  field().set_selected_range(TextRange{2, 5});
  const auto shared = controller->content_to_share();
  EXPECT_EQ(shared.string(), "Title");
  EXPECT_TRUE(shared.attributes_at(0).get("font")["bold"].truthy());
}

TEST_F(EditorPane, TheSparkEntryIsAnEditAndNothingIsSaved) {
  auto n = note(root, "Spark", "old\n");
  open(n);
  controller->add_spark_entry();
  EXPECT_TRUE(controller->is_document_edited());
  EXPECT_NE(field().string().find("###### "), std::string::npos);
  EXPECT_EQ(t::read_file(*n->absolute_path()), "old\n");
}

TEST_F(EditorPane, TheEditorTouchBar) {
  auto c = EditNoteController::make();
  auto bar = c->make_touch_bar();
  EXPECT_EQ(bar->customization_identifier, TouchbarEdit::TOUCHBAR_EDIT_ID);
  EXPECT_EQ(bar->default_item_identifiers.front(), ak::kTouchBarItemIdentifierOtherItemsProxy);
  EXPECT_EQ(bar->default_item_identifiers.size(), 7u);
  EXPECT_EQ(bar->customization_allowed_item_identifiers.size(), 20u);
  EXPECT_TRUE(bar->customization_required_item_identifiers.empty());
  for (const auto& id : bar->customization_allowed_item_identifiers)
    EXPECT_TRUE(bar->item_for_identifier(id)) << id;
  EXPECT_FALSE(bar->item_for_identifier("something else"));
  auto headings = bar->item_for_identifier(TouchbarEdit::TOUCHBAR_HEADING_POPOVER_ID);
  ASSERT_TRUE(headings && headings->popover_bar);
  EXPECT_EQ(headings->popover_bar->default_item_identifiers.size(), 6u);
  auto h3 = headings->popover_bar->item_for_identifier(TouchbarEdit::TOUCHBAR_HEADING_H3_ID);
  EXPECT_EQ(h3->action, "formatHeading3:");
  EXPECT_EQ(h3->title, "### h3");
}

}  // namespace
