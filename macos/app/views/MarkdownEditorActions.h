#pragma once
// The actions of the Markdown editor text view, one enumeration with one table: each action's
// name as menus, the touch bar and the responder chain send it ("formatBold:"), the command it
// runs on the view, and how it is validated. Looking an action up by name is one search of the
// table's index.
//
// Validation: Enabled always; NeedsSelection while the selection is not empty (Cleanup Table);
// TextFinder as the find controller answers for the item's tag; Inherited as the text view
// answers (enabled, and the text-checking switches with a check mark while on).

#include <optional>
#include <string_view>
#include <vector>

#include "platform/appkit/Responder.h"

class MarkdownEditorTextView;

enum class EditorAction {
  FormatBold,
  FormatItalic,
  FormatInlineCode,
  FormatStrikethrough,
  FormatComment,
  FormatLink,
  FormatImage,
  FormatLorem,
  FormatHeading1,
  FormatHeading2,
  FormatHeading3,
  FormatHeading4,
  FormatHeading5,
  FormatHeading6,
  FormatShiftLeft,
  FormatShiftRight,
  FormatBlockquote,
  FormatBulletList,
  FormatOrderedList,
  FormatTaskList,
  FormatCodeBlock,
  FormatInsertTable,
  FormatCleanupTable,
  SelectLine,
  MoveLineUp,
  MoveLineDown,
  Paste,
  ToggleSmartInsertDelete,
  ToggleAutomaticQuoteSubstitution,
  ToggleAutomaticDashSubstitution,
  ToggleAutomaticDataDetection,
  ToggleAutomaticTextReplacement,
  ToggleContinuousSpellChecking,
  ToggleGrammarChecking,
  ToggleAutomaticSpellingCorrection,
  PerformTextFinderAction,
};

enum class EditorValidation { Enabled, NeedsSelection, TextFinder, Inherited };

struct EditorActionEntry {
  EditorAction action;
  const char* name;
  void (*command)(MarkdownEditorTextView& view, platform::appkit::UserInterfaceItem& sender);
  EditorValidation validation;
};

// Every action, in the enumeration's order.
const std::vector<EditorActionEntry>& editor_actions();
// The entry of an action name; null for a name the editor does not take.
const EditorActionEntry* find_editor_action(std::string_view name);
const EditorActionEntry& editor_action(EditorAction action);
