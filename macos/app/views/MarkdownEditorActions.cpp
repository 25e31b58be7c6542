/*
 * Maps editor actions to commands through one constant table, which is reached in two ways. A name
 * that arrives as text goes through a hash index built on first use, while an enumerator is used
 * directly as a row number. Both ways yield the same row objects, so a caller may hold on to a
 * row's address. A row's command receives the view and the sender; the formatting rows pass on to
 * the view's command object, and the toggle rows also store a preference.
 */
#include "macos/app/views/MarkdownEditorActions.h"

#include <string>
#include <unordered_map>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/views/MarkdownEditorTextView.h"
#include "platform/appkit/Actions.h"

namespace ak = platform::appkit;
using V = MarkdownEditorTextView;
using Item = ak::UserInterfaceItem;
using enum EditorValidation;

namespace {

// A text-checking toggle: the view flips its switch, then the preference follows what the view
// reports.
template <bool (*Store)(const platform::foundation::Value&)>
void toggle(V& view, Item& sender) {
  // The qualified name calls the base text view's version directly and skips an override in the
  // editor view, which could otherwise lead back to this table. It has to run before the switch is
  // read below, or the old state would be stored.
  view.ak::TextView::perform_action(sender.action(), sender);
  // An action that has no checking switch stores nothing. Where there is one, the stored value is
  // the view's state after the call, not a negation of the old preference, so the two agree even
  // if the view did not flip.
  if (auto which = ak::TextView::checking_switch_for_action(sender.action()))
    Store(platform::foundation::Value(view.is_checking_switch_on(*which)));
}

// Rows must stand in the order of the EditorAction enumerators, because editor_action uses the
// enumerator's value as the index: FormatBold is 0 and finds the first row, FormatHeading1 is 8
// and finds the ninth. A row added or moved here without the same change in the enumeration makes
// the rows after it answer for the wrong action. The lambdas capture nothing, which is what lets
// them convert to the plain function pointer in the entry.
const std::vector<EditorActionEntry> kActions{
    {EditorAction::FormatBold, "formatBold:", [](V& v, Item&) { v.commands().format_bold(); },
     Enabled},
    {EditorAction::FormatItalic, "formatItalic:", [](V& v, Item&) { v.commands().format_italic(); },
     Enabled},
    {EditorAction::FormatInlineCode,
     "formatInlineCode:", [](V& v, Item&) { v.commands().format_inline_code(); }, Enabled},
    {EditorAction::FormatStrikethrough,
     "formatStrikethrough:", [](V& v, Item&) { v.commands().format_strikethrough(); }, Enabled},
    {EditorAction::FormatComment,
     "formatComment:", [](V& v, Item&) { v.commands().format_comment(); }, Enabled},
    {EditorAction::FormatLink, "formatLink:", [](V& v, Item&) { v.commands().format_link(); },
     Enabled},
    {EditorAction::FormatImage, "formatImage:", [](V& v, Item&) { v.commands().format_image(); },
     Enabled},
    {EditorAction::FormatLorem, "formatLorem:", [](V& v, Item&) { v.commands().format_lorem(); },
     Enabled},
    {EditorAction::FormatHeading1,
     "formatHeading1:", [](V& v, Item&) { v.commands().format_heading(1); }, Enabled},
    {EditorAction::FormatHeading2,
     "formatHeading2:", [](V& v, Item&) { v.commands().format_heading(2); }, Enabled},
    {EditorAction::FormatHeading3,
     "formatHeading3:", [](V& v, Item&) { v.commands().format_heading(3); }, Enabled},
    {EditorAction::FormatHeading4,
     "formatHeading4:", [](V& v, Item&) { v.commands().format_heading(4); }, Enabled},
    {EditorAction::FormatHeading5,
     "formatHeading5:", [](V& v, Item&) { v.commands().format_heading(5); }, Enabled},
    {EditorAction::FormatHeading6,
     "formatHeading6:", [](V& v, Item&) { v.commands().format_heading(6); }, Enabled},
    {EditorAction::FormatShiftLeft,
     "formatShiftLeft:", [](V& v, Item&) { v.commands().format_shift_left(); }, Enabled},
    {EditorAction::FormatShiftRight,
     "formatShiftRight:", [](V& v, Item&) { v.commands().format_shift_right(); }, Enabled},
    {EditorAction::FormatBlockquote,
     "formatBlockquote:", [](V& v, Item&) { v.commands().format_blockquote(); }, Enabled},
    {EditorAction::FormatBulletList, "formatBulletList:",
     [](V& v, Item&) { v.commands().format_list(MarkdownEditorCommands::ListKind::Bullet); },
     Inherited},
    {EditorAction::FormatOrderedList, "formatOrderedList:",
     [](V& v, Item&) { v.commands().format_list(MarkdownEditorCommands::ListKind::Ordered); },
     Inherited},
    {EditorAction::FormatTaskList, "formatTaskList:",
     [](V& v, Item&) { v.commands().format_list(MarkdownEditorCommands::ListKind::Task); },
     Inherited},
    {EditorAction::FormatCodeBlock,
     "formatCodeBlock:", [](V& v, Item&) { v.commands().format_code_block(); }, Enabled},
    {EditorAction::FormatInsertTable,
     "formatInsertTable:", [](V& v, Item&) { v.commands().format_insert_table(); }, Enabled},
    {EditorAction::FormatCleanupTable, "formatCleanupTable:",
     [](V& v, Item&) { v.commands().format_cleanup_table(); }, NeedsSelection},
    {EditorAction::SelectLine, "selectLine:", [](V& v, Item&) { v.commands().select_line(); },
     Inherited},
    {EditorAction::MoveLineUp, "moveLineUp:", [](V& v, Item&) { v.commands().move_line_up(); },
     Inherited},
    {EditorAction::MoveLineDown,
     "moveLineDown:", [](V& v, Item&) { v.commands().move_line_down(); }, Inherited},
    {EditorAction::Paste, "paste:", [](V& v, Item&) { v.paste(); }, Inherited},
    {EditorAction::ToggleSmartInsertDelete,
     "toggleSmartInsertDelete:", toggle<&Preferences::set_smart_insert_delete>, Inherited},
    {EditorAction::ToggleAutomaticQuoteSubstitution,
     "toggleAutomaticQuoteSubstitution:", toggle<&Preferences::set_quote_substitution>, Inherited},
    {EditorAction::ToggleAutomaticDashSubstitution,
     "toggleAutomaticDashSubstitution:", toggle<&Preferences::set_dash_substitution>, Inherited},
    {EditorAction::ToggleAutomaticDataDetection,
     "toggleAutomaticDataDetection:", toggle<&Preferences::set_data_detection>, Inherited},
    {EditorAction::ToggleAutomaticTextReplacement,
     "toggleAutomaticTextReplacement:", toggle<&Preferences::set_text_replacement>, Inherited},
    {EditorAction::ToggleContinuousSpellChecking, "toggleContinuousSpellChecking:",
     toggle<&Preferences::set_continuous_spell_checking>, Inherited},
    {EditorAction::ToggleGrammarChecking,
     "toggleGrammarChecking:", toggle<&Preferences::set_grammar_checking>, Inherited},
    {EditorAction::ToggleAutomaticSpellingCorrection, "toggleAutomaticSpellingCorrection:",
     toggle<&Preferences::set_spelling_correction>, Inherited},
    {EditorAction::PerformTextFinderAction, ak::actions::kPerformTextFinderAction,
     [](V& v, Item& sender) { v.perform_text_finder_action(sender); }, TextFinder},
};

// The keys are views of the names and the values are pointers into kActions, so the index copies
// no text and no rows. This holds because the table is constant and its rows do not move.
const std::unordered_map<std::string_view, const EditorActionEntry*>& index() {
  static const auto by_name = [] {
    std::unordered_map<std::string_view, const EditorActionEntry*> map;
    // The loop variable must be a reference, since the address of a copy would dangle after each
    // turn. If two rows had the same name, emplace would keep the first.
    for (const auto& entry : kActions)
      map.emplace(entry.name, &entry);
    return map;
  }();
  return by_name;
}

}  // namespace

const std::vector<EditorActionEntry>& editor_actions() {
  return kActions;
}

// The match is exact, colon and case included: "formatBold:" finds its row and "formatBold" gives
// null.
const EditorActionEntry* find_editor_action(std::string_view name) {
  const auto& by_name = index();
  auto it = by_name.find(name);
  return it == by_name.end() ? nullptr : it->second;
}

// The index is not range-checked, so the argument must be one of the declared enumerators.
const EditorActionEntry& editor_action(EditorAction action) {
  return kActions[static_cast<size_t>(action)];
}
