// What the text view offers the editor's commands: the key hook ahead of the widget (and of window
// shortcuts on the keys it claims), the key commands' names, the text-checking switches as
// actions with their check marks, the responder chain asking a view first, a find bar in a scroll
// view, and the spell checker's choice of dictionary and of the words it judges in Markdown.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "platform/appkit/Controls.h"
#include "platform/appkit/SpellChecker.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/Window.h"
#include "tests/support/Support.h"

namespace {

using namespace platform::appkit;
namespace pf = platform::foundation;
using radodora::testing::run_for;
using radodora::testing::run_until;

// The smallest item the responder chain can validate: it carries an action name and keeps whatever
// state validation writes into it.
class Item : public UserInterfaceItem {
 public:
  explicit Item(std::string action) : action_(std::move(action)) {}
  const std::string& action() const override { return action_; }
  int state() const override { return state_; }
  void set_state(int state) override { state_ = state; }

 private:
  std::string action_;
  // Neither 0 nor 1, so a later 0 shows that validation wrote the state and did not just leave it
  // alone.
  int state_ = -1;
};

// A text view whose hook records what reaches it and takes what it is told to.
class HookedView : public TextView {
 public:
  std::vector<std::u16string> typed;
  std::vector<std::string> commands;
  std::vector<unsigned> modifiers;
  bool take_text = false;
  bool take_commands = false;

 protected:
  bool interpret_key_event(const KeyEvent& e) override {
    // Presses of the modifier keys alone have no character.
    if (e.characters_ignoring_modifiers.empty()) return false;
    // Recorded before the decision below, so keys the hook declines are counted too. QTest sends
    // separate presses for the modifiers passed with a key; the check above keeps those out of the
    // counts the tests compare.
    typed.push_back(e.characters_ignoring_modifiers);
    modifiers.push_back(e.modifier_flags);
    return take_text && e.characters == u"x";
  }
  // Notes the name whether or not the command is taken; false hands the key back to the widget's
  // own handling.
  bool do_command_by_selector(const std::string& command) override {
    commands.push_back(command);
    return take_commands;
  }
  // Claims a key that comes with a command name, and Command+[ in any case. Ctrl+K falls under
  // neither rule, and the shortcut test relies on that.
  bool claims_key_event(const KeyEvent& e, const std::string& command) override {
    return !command.empty() || (e.has(kCommandKeyMask) && e.characters_ignoring_modifiers == u"[");
  }
};

// A hooked view inside a window that is really shown, because keyboard focus and window shortcuts
// need one.
struct ShownHookedView {
  std::shared_ptr<Window> window = Window::make(Rect(10, 10, 400, 300));
  std::shared_ptr<ScrollView> scroll = ScrollView::make(Rect(0, 0, 400, 300));
  std::shared_ptr<HookedView> view = std::make_shared<HookedView>();
  ShownHookedView() {
    scroll->set_document_view(view);
    window->content_view()->add_subview(scroll);
    window->make_key_and_order_front();
    // Focus is asked for only once the widget is visible, since a hidden widget cannot hold it.
    // Both waits keep the event loop running until the state is reached.
    run_until([&] { return view->text_edit()->isVisible(); });
    view->text_edit()->setFocus();
    run_until([&] { return view->has_focus(); }, 2);
  }
  ~ShownHookedView() { window->order_out(); }
};

TEST(TextViewKeys, TheHookComesFirstAndWhatItLeavesIsTheWidgetsOwn) {
  ShownHookedView s;
  s.view->set_string("ab");
  s.view->set_selected_range(TextRange{2, 0});
  // The hook records this x but returns false, so the widget types it: "ab" becomes "abx". The
  // second x below is taken, so the text stays while the record grows to two.
  QTest::keyClick(s.view->text_edit(), 'x');
  EXPECT_EQ(s.view->string(), "abx");
  s.view->take_text = true;
  QTest::keyClick(s.view->text_edit(), 'x');
  EXPECT_EQ(s.view->string(), "abx");
  ASSERT_EQ(s.view->typed.size(), 2u);
  EXPECT_EQ(s.view->typed[0], u"x");

  // The four keys reach the commands by name; not taken, they do what they always do.
  s.view->typed.clear();
  QTest::keyClick(s.view->text_edit(), Qt::Key_Tab);
  QTest::keyClick(s.view->text_edit(), Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(s.view->text_edit(), Qt::Key_Return);
  QTest::keyClick(s.view->text_edit(), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(s.view->text_edit(), Qt::Key_Backspace);
  EXPECT_EQ(s.view->commands,
            (std::vector<std::string>{"insertTab:", "insertBacktab:", "insertNewline:",
                                      "insertNewline:", "deleteBackward:"}));
  // From "abx" the tab adds \t, the backtab adds nothing, Return and Enter add a line feed apiece
  // and Backspace removes the second one.
  EXPECT_EQ(s.view->string(), "abx\t\n");
  s.view->take_commands = true;
  QTest::keyClick(s.view->text_edit(), Qt::Key_Tab);
  QTest::keyClick(s.view->text_edit(), Qt::Key_Backspace);
  EXPECT_EQ(s.view->string(), "abx\t\n");

  // Modifiers as the platform names them: Ctrl is Command, Alt is Option, Meta is Control.
  s.view->typed.clear();
  s.view->modifiers.clear();
  QTest::keyClick(s.view->text_edit(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(s.view->text_edit(), Qt::Key_B, Qt::AltModifier);
  QTest::keyClick(s.view->text_edit(), Qt::Key_B, Qt::MetaModifier);
  ASSERT_EQ(s.view->modifiers.size(), 3u);
  EXPECT_EQ(s.view->modifiers[0], unsigned(kCommandKeyMask | kShiftKeyMask));
  EXPECT_EQ(s.view->modifiers[1], unsigned(kAlternateKeyMask));
  EXPECT_EQ(s.view->modifiers[2], unsigned(kControlKeyMask));
  // Lower case although Shift was held: the character is the key's own, before modifiers.
  EXPECT_EQ(s.view->typed[0], u"b");
}

TEST(TextViewKeys, AClaimedKeyNeverFiresTheWindowsShortcutAndOnePressActsOnce) {
  ShownHookedView s;
  int fired = 0;
  int unclaimed = 0;
  s.window->add_key_equivalent("Ctrl+[", [&] { ++fired; });
  s.window->add_key_equivalent("Ctrl+K", [&] { ++unclaimed; });
  // Sent with its text spelled out, because Ctrl+[ arrives as the control character 0x1b. The hook
  // must still be given "[", or its claim on the key would not match.
  QTest::sendKeyEvent(QTest::Press, s.view->text_edit(), Qt::Key_BracketLeft, QString(QChar(0x1b)),
                      Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Release, s.view->text_edit(), Qt::Key_BracketLeft,
                      QString(QChar(0x1b)), Qt::ControlModifier);
  // Gives a late shortcut or a second delivery the chance to show itself before the counts are
  // read.
  run_for(0.01);
  EXPECT_EQ(fired, 0);
  // Qt offers a key as a shortcut override first and as a key press after that, so one press could
  // reach the hook twice; it must be recorded once.
  ASSERT_EQ(s.view->typed.size(), 1u);
  EXPECT_EQ(s.view->typed[0], u"[");
  // A key the view does not claim is the window's.
  QTest::keyClick(s.view->text_edit(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(unclaimed, 1);
  // Still one: the press of Ctrl+K went to the shortcut and did not pass through the hook.
  EXPECT_EQ(s.view->typed.size(), 1u);
}

TEST(TextViewSwitches, TogglesFlipTheSwitchAndShowACheckMarkWhileOn) {
  auto view = TextView::make();
  // One view serves the whole list. Each round starts with the switch off, sends the action twice
  // and so leaves it off again, with the check mark read before and after the first flip.
  for (const char* action : {"toggleSmartInsertDelete:", "toggleAutomaticQuoteSubstitution:",
                             "toggleAutomaticDashSubstitution:", "toggleAutomaticDataDetection:",
                             "toggleAutomaticTextReplacement:", "toggleContinuousSpellChecking:",
                             "toggleGrammarChecking:", "toggleAutomaticSpellingCorrection:"}) {
    const auto which = TextView::checking_switch_for_action(action);
    ASSERT_TRUE(which) << action;
    ASSERT_EQ(ResponderChain::target_for_action(action, view.get()),
              static_cast<Responder*>(view.get()));
    Item item(action);
    EXPECT_TRUE(ResponderChain::validate(item, nullptr, view.get()));
    EXPECT_EQ(item.state(), 0) << action;
    ResponderChain::send_action(action, nullptr, item, view.get());
    EXPECT_TRUE(view->is_checking_switch_on(*which)) << action;
    EXPECT_TRUE(ResponderChain::validate(item, nullptr, view.get()));
    EXPECT_EQ(item.state(), 1) << action;
    ResponderChain::send_action(action, nullptr, item, view.get());
    EXPECT_FALSE(view->is_checking_switch_on(*which)) << action;
  }
  EXPECT_FALSE(TextView::checking_switch_for_action("toggleRuler:"));
  // An action without a switch finds no target either, even when the chain starts at the view.
  EXPECT_EQ(ResponderChain::target_for_action("toggleRuler:", view.get()), nullptr);
}

TEST(ScrollViewFindBar, TheBarStandsAboveTheDocumentWhileVisible) {
  ShownHookedView s;
  auto bar = View::make();
  // Gives the empty bar a height, so that the shift of the document can be measured.
  bar->widget()->setMinimumHeight(24);
  s.scroll->set_find_bar_view(bar);
  EXPECT_FALSE(s.scroll->is_find_bar_visible());
  EXPECT_FALSE(bar->widget()->isVisible());
  // The document's top in the scroll view's coordinates, kept to prove both the shift down and the
  // exact return.
  const int top_before = s.view->text_edit()->mapTo(s.scroll->widget(), QPoint(0, 0)).y();
  s.scroll->set_find_bar_visible(true);
  run_for(0.02);
  EXPECT_TRUE(bar->widget()->isVisible());
  const int top = s.view->text_edit()->mapTo(s.scroll->widget(), QPoint(0, 0)).y();
  EXPECT_GE(top, top_before + 24);
  EXPECT_EQ(bar->host_view(), s.scroll.get());
  s.scroll->set_find_bar_visible(false);
  run_for(0.02);
  EXPECT_FALSE(bar->widget()->isVisible());
  EXPECT_EQ(s.view->text_edit()->mapTo(s.scroll->widget(), QPoint(0, 0)).y(), top_before);
  // The bar outlives the scroll view, and the scroll view the bar.
  s.scroll->set_find_bar_visible(true);
  // Taken out while still visible. The widget must lose its parent, because a Qt parent deletes
  // its children and the bar is still held here.
  s.scroll->set_find_bar_view(nullptr);
  EXPECT_EQ(bar->host_view(), nullptr);
  EXPECT_EQ(bar->widget()->parentWidget(), nullptr);
}

// ---- The spell checker
// ---------------------------------------------------------------------------

void touch(const std::string& path) {
  // Empty files are enough, as the choice of a dictionary rests on file names and not on content.
  std::ofstream(path) << "";
}

TEST(SpellChecker, TheDictionaryOfTheLocaleElseItsLanguageElseAmericanEnglish) {
  const std::string a = radodora::testing::fixture_folder("dicts-a");
  const std::string b = radodora::testing::fixture_folder("dicts-b");
  for (const char* name : {"de_AT", "de_DE", "en_US"}) {
    touch(a + "/" + name + ".aff");
    touch(a + "/" + name + ".dic");
  }
  touch(b + "/fr_FR.dic");  // no .aff: not a dictionary
  // The folder with the incomplete French pair comes first, so it is met before the complete ones
  // and still must not win.
  const std::vector<std::string> folders{b, a};
  // The encoding after the dot is cut off, and the result is the path without an extension.
  EXPECT_EQ(SpellChecker::dictionary_for("de_DE.UTF-8", folders), a + "/de_DE");
  // There is no de_CH, so another German dictionary serves; of de_AT and de_DE the one that sorts
  // first is expected.
  EXPECT_EQ(SpellChecker::dictionary_for("de_CH.UTF-8@euro", folders), a + "/de_AT");
  EXPECT_EQ(SpellChecker::dictionary_for("fr_FR", folders), a + "/en_US");
  EXPECT_EQ(SpellChecker::dictionary_for("C", folders), a + "/en_US");
  EXPECT_EQ(SpellChecker::dictionary_for("", folders), a + "/en_US");
  // Without a complete pair in the folders there is no fallback to name, so the answer is empty
  // and not an en_US path that does not exist.
  EXPECT_EQ(SpellChecker::dictionary_for("C.UTF-8", {b}), std::nullopt);
}

TEST(SpellChecker, ProseIsJudgedCodeAddressesAndPathsAreLeftAlone) {
  auto checker = SpellChecker::shared();
  ASSERT_TRUE(checker) << "the en_US dictionary (hunspell-en-us) is missing";
  struct Case {
    const char* text;
    std::vector<std::string> misspelt;
  };
  // Beside code, addresses and paths, words with digits or underscores are skipped. Quotes around
  // a word and the box of a task item are not part of the word, while the apostrophe inside
  // "Don't" is.
  const std::vector<Case> cases{
      {"A sentense with a speling error.", {"sentense", "speling"}},
      {"Don't stop; it's John's cat.", {}},
      {"It’s fine.", {}},
      {"Use `notaword` here", {}},
      {"```\nnotaword\n```\nafterwards wrongg", {"wrongg"}},
      {"~~~\nnotaword\n~~~", {}},
      {"See https://exampel.org/pathh and mail@exampel.org", {}},
      {"[link](./folder/filee.md) and <divv> and www.exampel.org", {}},
      {"x2y abc123 snake_casee", {}},
      // A combining mark belongs to its word (this dictionary knows "cafe" only).
      {"A cafe\u0301 or a cafe", {"cafe\u0301"}},
      {"- [x] taskk", {"taskk"}},
      {"'quotedd'", {"quotedd"}},
  };
  for (const auto& c : cases) {
    const std::u16string text = pf::text::utf16(c.text);
    std::vector<std::string> found;
    // Ranges count UTF-16 units, so the words are cut from the UTF-16 text and turned back to
    // UTF-8 only for comparing.
    for (const auto& r : checker->misspelled_ranges(text, {0, static_cast<int64_t>(text.size())}))
      found.push_back(pf::text::utf8(
          text.substr(static_cast<size_t>(r.location), static_cast<size_t>(r.length))));
    EXPECT_EQ(found, c.misspelt) << c.text;
  }
  // A range inside the text reads whole lines, and knows it stands inside a fence.
  const std::u16string fenced = u"```\nnotaword\nwrongg\n```\nwrongg";
  // Position 6 lies in "notaword" (4 to 11), between the fences. Position 24 is the first letter
  // of the last "wrongg", after the closing fence, and a range of one unit there reports the whole
  // word, {24, 6}.
  EXPECT_TRUE(checker->misspelled_ranges(fenced, {6, 1}).empty());
  EXPECT_EQ(checker->misspelled_ranges(fenced, {24, 1}),
            (std::vector<SpellChecker::Range>{{24, 6}}));
}

}  // namespace
