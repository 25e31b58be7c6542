// The text-checking switches of the editor pane: each toggle flips the view's state and stores
// what the view reports, the choice comes back at the next launch, and continuous spell checking
// marks misspelt words without touching the text, the note's file, the undo history or the dirty
// mark; the marks survive the highlighter's repaint and a theme change.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "macos/app/controllers/EditNoteController.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/SpellChecker.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"
#include "tests/macos/app/EditorCase.h"

namespace {

using namespace library_test;
namespace ak = platform::appkit;
namespace t = radodora::testing;
using ak::TextRange;
using editor_case::Item;

class EditorSwitches : public OneSourceTest {
 protected:
  void TearDown() override {
    if (window) window->order_out();
    controller.reset();
    source->disable_file_monitoring();
    OneSourceTest::TearDown();
  }

  void open(const std::shared_ptr<Note>& note) {
    controller = EditNoteController::make();
    controller->prepare_view(note);
    if (window) window->order_out();
    window = ak::Window::make(ak::Rect(30, 30, 700, 500));
    auto view = controller->view();
    view->set_frame(window->content_view()->bounds());
    window->content_view()->add_subview(view);
    window->make_key_and_order_front();
    ASSERT_TRUE(t::run_until([&] { return controller->is_appeared(); }));
  }
  MarkdownEditorTextView& field() { return *controller->edit_field(); }
  // Chooses the item along the responder chain from the editor, as a menu would.
  int choose(const std::string& action) {
    Item item(action);
    EXPECT_TRUE(ak::ResponderChain::validate(item, nullptr, &field()));
    EXPECT_TRUE(ak::ResponderChain::send_action(action, nullptr, item, &field()));
    Item shown(action);
    ak::ResponderChain::validate(shown, nullptr, &field());
    return shown.state();
  }
  std::vector<std::string> marked_words() {
    std::vector<std::string> out;
    for (const auto& r : field().spelling_marks())
      out.push_back(field().substring(r));
    return out;
  }
  // Whether the layout of the text draws a spelling underline over the range.
  bool underlined(TextRange range) {
    QTextDocument* doc = field().text_edit()->document();
    const QTextBlock block = doc->findBlock(static_cast<int>(range.location));
    const int start = static_cast<int>(range.location) - block.position();
    for (const auto& f : block.layout()->formats())
      if (f.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline && f.start <= start &&
          f.start + f.length >= start + static_cast<int>(range.length))
        return true;
    return false;
  }
  bool checked() {
    return t::run_until([&] { return !field().is_spell_checking_pending(); }, 20);
  }

  std::shared_ptr<EditNoteController> controller;
  std::shared_ptr<ak::Window> window;
};

TEST_F(EditorSwitches, SmartQuotesTwiceStoresTheViewsStateEachTimeAndComesBackAtTheNextLaunch) {
  Preferences::set_defaults();
  EXPECT_FALSE(Preferences::is_quote_substitution());
  auto n = note(root, "Switches", "text");
  open(n);
  EXPECT_FALSE(field().is_checking_switch_on(ak::CheckingSwitch::QuoteSubstitution));
  EXPECT_EQ(choose("toggleAutomaticQuoteSubstitution:"), 1);
  EXPECT_TRUE(field().is_checking_switch_on(ak::CheckingSwitch::QuoteSubstitution));
  EXPECT_TRUE(Preferences::is_quote_substitution());
  EXPECT_EQ(choose("toggleAutomaticQuoteSubstitution:"), 0);
  EXPECT_FALSE(Preferences::is_quote_substitution());
  EXPECT_EQ(choose("toggleAutomaticQuoteSubstitution:"), 1);

  // A new launch in the same folders: the editor shows the switch as it was left.
  controller.reset();
  window->order_out();
  window.reset();
  pf::UserDefaults::reset_standard();
  EXPECT_TRUE(Preferences::is_quote_substitution());
  open(n);
  EXPECT_TRUE(field().is_checking_switch_on(ak::CheckingSwitch::QuoteSubstitution));
}

TEST_F(EditorSwitches, EveryToggleStoresWhatTheViewReports) {
  Preferences::set_defaults();
  open(note(root, "All", "text"));
  const std::vector<std::pair<const char*, bool (*)()>> toggles{
      {"toggleSmartInsertDelete:", &Preferences::is_smart_insert_delete},
      {"toggleAutomaticQuoteSubstitution:", &Preferences::is_quote_substitution},
      {"toggleAutomaticDashSubstitution:", &Preferences::is_dash_substitution},
      {"toggleAutomaticDataDetection:", &Preferences::is_data_detection},
      {"toggleAutomaticTextReplacement:", &Preferences::is_text_replacement},
      {"toggleContinuousSpellChecking:", &Preferences::is_continuous_spell_checking},
      {"toggleGrammarChecking:", &Preferences::is_grammar_checking},
      {"toggleAutomaticSpellingCorrection:", &Preferences::is_spelling_correction},
  };
  for (const auto& [action, stored] : toggles) {
    const auto which = ak::TextView::checking_switch_for_action(action);
    ASSERT_TRUE(which) << action;
    // The view's state may differ from the setting (set by hand here): the setting follows the
    // view, never its own negation.
    field().set_checking_switch(*which, true);
    choose(action);
    EXPECT_FALSE(field().is_checking_switch_on(*which)) << action;
    EXPECT_FALSE(stored()) << action;
    choose(action);
    EXPECT_TRUE(stored()) << action;
  }
  EXPECT_FALSE(controller->is_document_edited());
}

TEST_F(EditorSwitches, AMisspeltWordIsMarkedAndNothingElseChanges) {
  ASSERT_TRUE(ak::SpellChecker::shared()) << "the en_US dictionary (hunspell-en-us) is missing";
  Preferences::set_defaults();
  Preferences::set_continuous_spell_checking(pf::Value(true));
  const std::string bytes =
      "# Notes\n\nThis sentense has a speling mistake.\n\n```\nnotaword inside code\n```\n";
  auto n = note(root, "Spelling", bytes);
  const std::string path = *n->absolute_path();
  int notices = 0;
  open(n);
  auto token = pf::NotificationCenter::default_center().add_observer(
      ak::TextView::kDidChangeNotification,
      pf::Value(std::static_pointer_cast<pf::Object>(controller->edit_field())),
      pf::DispatchQueue::main(), [&](const pf::Notification&) { ++notices; });
  ASSERT_TRUE(t::run_until([&] { return !field().spelling_marks().empty(); }, 20));
  ASSERT_TRUE(checked());
  EXPECT_EQ(marked_words(), (std::vector<std::string>{"sentense", "speling"}));
  for (const auto& r : field().spelling_marks())
    EXPECT_TRUE(underlined(r)) << field().substring(r);
  EXPECT_EQ(field().string(), bytes);
  EXPECT_FALSE(field().undo_manager()->can_undo());
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_EQ(notices, 0);

  // The highlighter repaints the whole text, and a theme change repaints it again: the marks stay.
  const TextRange first = field().spelling_marks().front();
  controller->mdhighlighter()->request_parsing(false);
  t::run_for(0.3);
  EXPECT_TRUE(underlined(first));
  App::notification_center().post("PrefEditorThemeChanged");
  t::run_for(0.3);
  EXPECT_TRUE(underlined(first));
  EXPECT_FALSE(field().undo_manager()->can_undo());
  EXPECT_FALSE(controller->is_document_edited());
  EXPECT_EQ(notices, 0);
  EXPECT_TRUE(controller->save_content());
  EXPECT_EQ(t::read_file(path), bytes);

  // Typing: a new misspelt word is marked once the caret leaves it; a corrected one loses its mark.
  field().set_selected_range(TextRange{field().length(), 0});
  field().insert_text(std::string_view("Anothr"));
  ASSERT_TRUE(checked());
  EXPECT_EQ(marked_words(), (std::vector<std::string>{"sentense", "speling"}));
  field().insert_text(std::string_view(" word"));
  ASSERT_TRUE(checked());
  EXPECT_EQ(marked_words(), (std::vector<std::string>{"sentense", "speling", "Anothr"}));
  const TextRange wrong = field().spelling_marks()[1];
  field().insert_text(std::u16string_view(u"spelling"), wrong);
  ASSERT_TRUE(checked());
  EXPECT_EQ(marked_words(), (std::vector<std::string>{"sentense", "Anothr"}));

  // Switched off, every mark goes.
  Item item("toggleContinuousSpellChecking:");
  ak::ResponderChain::send_action(item.action(), nullptr, item, &field());
  EXPECT_TRUE(field().spelling_marks().empty());
  EXPECT_FALSE(underlined(first));
  EXPECT_FALSE(Preferences::is_continuous_spell_checking());
  pf::NotificationCenter::default_center().remove_observer(token);
}

}  // namespace
