#pragma once
// The find controller of a text view and its find bar.
//
// Actions carry the platform's action codes (`TextFinder::Action`). The find bar is a view of its
// own, shown across the top of a scroll view (the find-bar container, ScrollView's find bar),
// above the text: a find field with Previous, Next and Done, and a replace field with Replace and
// All while replacing. Searching ignores case and wraps around the text; with incremental
// searching each change of the find field selects the first match from where the selection
// begins.
//
// A replace is one undo step: the current match is replaced, or, for Replace All, the stretch from
// the first to the last match is replaced at once. The count of matches the bar shows follows the
// text through every change (the client tells the finder of each), not only the bar's own. A code
// that is no action does nothing and validates false; selecting every match is not offered (a text
// view has one selection).
//
// Undo and Redo with the focus in the bar (the keys in either field, the Edit menu's items) take
// back the newer of two changes: the text's when it changed after a field was last typed into (a
// Replace All just made: undone in one step wherever the focus is in the bar), else the field's
// own typing. Typing into a field after a replace makes its typing the newer again; the replace
// stays undoable from the text. A click on the bar's buttons (or anywhere in the bar) leaves the
// keyboard focus in the field that had it last, so that the keys and Undo reach the bar at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/TextRanges.h"

namespace platform::appkit {

class ScrollView;
class TextView;
class View;
class FindBarView;

class TextFinder {
 public:
  using TextRange = platform::foundation::text::Utf16Range;

  enum Action : int64_t {
    ShowFindInterface = 1,
    NextMatch = 2,
    PreviousMatch = 3,
    ReplaceAll = 4,
    Replace = 5,
    ReplaceAndFind = 6,
    SetSearchString = 7,
    ReplaceAllInSelection = 8,
    SelectAll = 9,
    SelectAllInSelection = 10,
    HideFindInterface = 11,
    ShowReplaceInterface = 12,
    HideReplaceInterface = 13,
  };

  TextFinder();
  ~TextFinder();
  TextFinder(const TextFinder&) = delete;
  TextFinder& operator=(const TextFinder&) = delete;

  // The text view searched (not held: the view owns its finder).
  TextView* client() const { return client_; }
  void set_client(TextView* client) { client_ = client; }
  std::shared_ptr<ScrollView> find_bar_container() const { return container_.lock(); }
  void set_find_bar_container(const std::shared_ptr<ScrollView>& container);
  bool is_incremental_searching_enabled() const { return incremental_; }
  void set_incremental_searching_enabled(bool enabled) { incremental_ = enabled; }

  void perform_action(int64_t action);
  bool validate_action(int64_t action) const;

  const std::u16string& find_string() const { return find_; }
  void set_find_string(std::u16string text);
  const std::u16string& replace_string() const { return replace_; }
  void set_replace_string(std::u16string text);
  bool is_find_bar_visible() const;
  bool is_replace_visible() const { return replacing_ && is_find_bar_visible(); }
  // What the bar says under the fields: the count of matches, "Not found", what was replaced.
  const std::string& status() const { return status_; }
  // The bar's view, made on first use.
  std::shared_ptr<View> find_bar_view();

  // Every match in the text, in order.
  std::vector<TextRange> matches() const;
  // The client's text changed (an edit, an undo, a redo, a load): the bar's count of matches
  // follows it while the bar shows.
  void client_text_changed();

  // Whether Undo and Redo in the bar act on the text (see above).
  bool is_undo_for_text() const;
  // Undoes (or redoes) the text's last change, as Undo in the bar does then.
  void undo_in_text(bool redo);

 private:
  friend class FindBarView;
  void show_bar(bool replacing);
  void hide_bar();
  void find(bool forward, bool from_selection_start = false);
  bool selection_is_match() const;
  void replace_current();
  void replace_all(std::optional<TextRange> within);
  void find_string_edited(std::u16string text);
  // A field was typed into (its undo history moved): the text's changes so far are older.
  void field_edited();
  void update_status();
  bool is_editable() const;

  TextView* client_ = nullptr;
  std::weak_ptr<ScrollView> container_;
  std::shared_ptr<FindBarView> bar_;
  std::u16string find_;
  std::u16string replace_;
  std::string status_;
  bool incremental_ = true;
  bool replacing_ = false;
  // The text's change count when a field was last typed into; none before.
  std::optional<uint64_t> field_edited_at_;
};

}  // namespace platform::appkit
