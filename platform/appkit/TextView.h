#pragma once
// A plain-text view that scrolls itself: the editor's widget.
//
// The text: UTF-16 positions throughout (a character outside the Basic Multilingual Plane counts
// two). The view holds line feeds as its only line ends: every text that comes in, loaded,
// inserted or pasted, has its carriage returns, CR LF pairs, U+0085, U+2028 and U+2029 turned
// into line feeds. No-break spaces and every other character stay as they are.
//
// Loading (`set_string`) is not an edit: no notice, nothing to undo, and the undo history starts
// empty. Every other change (typing, `insert_text`, the paste, undo and redo) is an edit: it is
// refused in read-only mode (`should_change_text`), recorded by the undo manager, and announced
// with kDidChangeNotification (object: the view) once the text has changed. The notice is for
// changes of characters only: display attributes, fonts, colours and paddings never send it.
//
// Display attributes live in the `text_storage`: they are painted over the text, not stored in
// it (see TextStorage.h). Text typed or inserted has the view's own look until it is painted.
//
// Looks: the font, text and background colours, the caret's colour, the look of selected text,
// and a text column inside the view: `line_fragment_padding` on the left and right of every line
// (plus the container inset's width), `text_container_inset`'s height above the first line.
//
// Inside a ScrollView the text view fills the visible area and takes over the scroll view's
// scroller settings.
//
// Keys: a key press reaches `interpret_key_event` first (a subclass's hook; Ctrl is the platform's
// Command), then Tab, Shift-Tab, Return and Backspace reach `do_command_by_selector` as
// "insertTab:", "insertBacktab:", "insertNewline:" and "deleteBackward:"; what neither takes gets
// the widget's standard behaviour. Keys the view claims (`claims_key_event`) are taken before any
// window shortcut on the same keys, so one press acts once, in the view. Text committed by an input
// method does not pass the hook.
//
// Drops: `perform_drag_operation` is asked first with the drag's data and the drop point; what it
// does not take (and every drag from the view itself) gets the standard drop of plain text.
//
// Text checking: the eight switches are the view's state, flipped by their toggle actions (the view
// is a Responder: each toggle validates enabled, with a check mark while on). Continuous spell
// checking marks unknown words (SpellChecker.h) with a display format of its own, kept apart from
// the display attributes: it never reaches the text, the undo history or the change notice, and a
// repaint of the attributes keeps it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/TextStorage.h"
#include "platform/appkit/UndoManager.h"
#include "platform/appkit/View.h"

class QKeyEvent;
class QMimeData;
class QPlainTextEdit;

namespace platform::appkit {

class SpellingMarks;
class TextEditWidget;

// Text-checking types (the platform's bit values).
enum TextCheckingType : uint64_t {
  kTextCheckingTypeDate = 1ull << 3,
  kTextCheckingAllCustomTypes = 0xffffffffull << 32,
};

// The data a drag carries, by type ("text/plain", "text/uri-list", ...), read only when asked.
class DraggingPasteboard {
 public:
  virtual ~DraggingPasteboard() = default;
  virtual std::vector<std::string> types() const = 0;
  virtual bool has_type(const std::string& type) const = 0;
  // The bytes for the type, as the source gives them; nothing when it offers no such type.
  virtual std::optional<std::string> data_for_type(const std::string& type) const = 0;
};

// The text-checking switches.
enum class CheckingSwitch {
  SmartInsertDelete,
  QuoteSubstitution,
  DashSubstitution,
  DataDetection,
  TextReplacement,
  ContinuousSpellChecking,
  GrammarChecking,
  SpellingCorrection,
};

class TextView : public View, public SelfScrollingView, public Responder {
 public:
  static constexpr const char* kDidChangeNotification = "NSTextDidChangeNotification";

  TextView();
  ~TextView() override;
  static std::shared_ptr<TextView> make(const Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- The text ----
  const std::u16string& string16() const { return storage_.string(); }
  std::string string() const;
  int64_t length() const { return storage_.length(); }
  // Loads the text: line ends become line feeds, the undo history is emptied, the display
  // attributes are dropped; the selection and the scroll position stay as far as the new text
  // allows. No notice.
  void set_string(std::string_view utf8);
  void set_string16(std::u16string_view text);
  // Moves on at every change of the text, loads included: a copy taken at one count is the
  // present text while the count is the same.
  uint64_t change_count() const { return change_count_; }
  TextStorage& text_storage() { return storage_; }
  const TextStorage& text_storage() const { return storage_; }
  // The text with every line end made a line feed.
  static std::u16string with_line_feeds(std::u16string_view text);

  // ---- Selection ----
  TextRange selected_range() const;
  // Clamped into the text.
  void set_selected_range(TextRange range);
  // The text of the range (clamped), as UTF-8.
  std::string substring(TextRange range) const;

  // ---- Edits, as typing makes them ----
  // The text replaces the selection, or the range, and the caret goes after it. False when the
  // change was refused.
  bool insert_text(std::u16string_view text);
  bool insert_text(std::u16string_view text, TextRange replacement);
  bool insert_text(std::string_view utf8) { return insert_text(pf::text::utf16(utf8)); }
  bool insert_text(std::string_view utf8, TextRange replacement) {
    return insert_text(pf::text::utf16(utf8), replacement);
  }
  // The next change starts an undo step of its own (see UndoManager).
  void break_undo_coalescing();
  // The clipboard's plain text replaces the selection as one undo step; nothing without text.
  void paste_as_plain_text();
  // The same with a given text (what the paste and drops of text do).
  bool paste_text(std::u16string_view text);

  const std::shared_ptr<UndoManager>& undo_manager() const { return undo_manager_; }
  bool allows_undo() const { return allows_undo_; }
  void set_allows_undo(bool allows) { allows_undo_ = allows; }
  void undo();
  void redo();

  // ---- Modes ----
  bool is_editable() const { return editable_; }
  void set_editable(bool editable);
  bool is_selectable() const { return selectable_; }
  void set_selectable(bool selectable);
  // Kept for callers that set them; this view always edits plain text.
  bool is_rich_text() const { return rich_text_; }
  void set_rich_text(bool rich) { rich_text_ = rich; }
  bool imports_graphics() const { return imports_graphics_; }
  void set_imports_graphics(bool imports) { imports_graphics_ = imports; }
  bool allows_image_editing() const { return allows_image_editing_; }
  void set_allows_image_editing(bool allows) { allows_image_editing_ = allows; }
  bool uses_inspector_bar() const { return uses_inspector_bar_; }
  void set_uses_inspector_bar(bool uses) { uses_inspector_bar_ = uses; }
  bool uses_font_panel() const { return uses_font_panel_; }
  void set_uses_font_panel(bool uses) { uses_font_panel_ = uses; }
  bool uses_find_bar() const { return uses_find_bar_; }
  void set_uses_find_bar(bool uses) { uses_find_bar_ = uses; }
  uint64_t enabled_text_checking_types() const { return checking_types_; }
  void set_enabled_text_checking_types(uint64_t types) { checking_types_ = types; }

  // The text-checking switches. Only continuous spell checking acts on this platform; the others
  // are kept as state.
  struct CheckingSwitches {
    bool smart_insert_delete = false;
    bool quote_substitution = false;
    bool dash_substitution = false;
    bool data_detection = false;
    bool text_replacement = false;
    bool continuous_spell_checking = false;
    bool grammar_checking = false;
    bool spelling_correction = false;
    friend bool operator==(const CheckingSwitches&, const CheckingSwitches&) = default;
  };
  const CheckingSwitches& checking_switches() const { return switches_; }
  void set_checking_switches(const CheckingSwitches& switches);
  bool is_checking_switch_on(CheckingSwitch which) const;
  void set_checking_switch(CheckingSwitch which, bool on);
  // The switch a toggle action flips ("toggleAutomaticQuoteSubstitution:", ...).
  static std::optional<CheckingSwitch> checking_switch_for_action(std::string_view action);
  // The ranges continuous spell checking marks as misspelt, in text order.
  const std::vector<TextRange>& spelling_marks() const { return spelling_marks_; }
  // Whether a spell check of the text is still to come or running (tests wait for it).
  bool is_spell_checking_pending() const;

  // ---- Actions (Responder): the eight toggles ----
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action, UserInterfaceItem& sender) override;
  bool validate_user_interface_item(UserInterfaceItem& item) override;

  // ---- Looks ----
  const pf::Font& font() const { return font_; }
  void set_font(const pf::Font& font);
  // None: the platform's default.
  const std::optional<pf::Color>& text_color() const { return text_color_; }
  void set_text_color(std::optional<pf::Color> color);
  // The background behind the text (the view's own background colour).
  void set_background_color(std::optional<pf::Color> color);
  const std::optional<pf::Color>& insertion_point_color() const { return caret_color_; }
  void set_insertion_point_color(std::optional<pf::Color> color);
  // The look of selected text: its background and text colours are shown.
  const TextAttributes& selected_text_attributes() const { return selected_attributes_; }
  void set_selected_text_attributes(const TextAttributes& attributes);
  // What text typed next would be given (kept as state: typed text has the view's own look).
  const TextAttributes& typing_attributes() const { return typing_attributes_; }
  void set_typing_attributes(const TextAttributes& attributes) { typing_attributes_ = attributes; }
  // The platform's colour for the background of selected text.
  static pf::Color selected_text_background_color();

  double line_fragment_padding() const { return padding_; }
  void set_line_fragment_padding(double padding);
  const Size& text_container_inset() const { return inset_; }
  void set_text_container_inset(const Size& inset);

  // ---- Geometry ----
  // The characters of the lines shown in the visible area; empty while the view is not shown.
  TextRange visible_character_range() const;
  // The rectangle of the range's first line in the visible area's coordinates (0 at its top).
  Rect first_rect_for_character_range(TextRange range) const;
  // Scrolls so that the line holding the range's start stands `distance` points below the top
  // of the visible area, or as near as the text allows.
  void scroll_range_to_top(TextRange range, double distance);
  void scroll_range_to_visible(TextRange range);
  // The character nearest to a point of the visible area.
  int64_t character_index_for_point(const Point& point) const;
  // Draws the view now, after `view_will_draw`.
  void display();

  // ---- Keyboard focus ----
  bool has_focus() const;

  // SelfScrollingView
  void set_scrollers(bool vertical, bool horizontal, bool autohides) override;

  QPlainTextEdit* text_edit() const;

 protected:
  // Before the view draws after a change of its size, and in `display`: subclasses set what
  // depends on the size (the text column) here.
  virtual void view_will_draw() {}
  // Whether an edit of the range may be made; the default allows edits in editable views.
  virtual bool should_change_text(TextRange range, std::u16string_view replacement);
  // After the characters changed: every edit, undo and redo (before its change notice), and every
  // load.
  virtual void text_did_change() {}

  // ---- Hooks of subclasses (the defaults take nothing) ----
  // A key press before anything else sees it: true when it was handled.
  virtual bool interpret_key_event(const KeyEvent& /*event*/) { return false; }
  // A command of the keys ("insertTab:", ...): true when handled.
  virtual bool do_command_by_selector(const std::string& /*command*/) { return false; }
  // Whether the view takes the key before window shortcuts do (`command` is the key's command
  // name, or empty).
  virtual bool claims_key_event(const KeyEvent& /*event*/, const std::string& /*command*/) {
    return false;
  }
  // A drop at a point of the visible area (the coordinates of `character_index_for_point`):
  // true when it was handled.
  virtual bool perform_drag_operation(const DraggingPasteboard& /*pasteboard*/,
                                      const Point& /*location*/) {
    return false;
  }

 private:
  friend class TextEditWidget;
  friend class SpellingMarks;
  // The key hook's road: answers whether the press was taken.
  bool handle_key_press(const QKeyEvent& event);
  bool claims_key_press(const QKeyEvent& event);
  bool handle_drop(const QMimeData& data, const Point& location);
  void contents_changed(int position, int removed, int added);
  void cursor_moved();
  void show_attributes(TextRange range);
  void apply_undo_change(const UndoManager::Change& change);
  void apply_palette();
  void apply_margins();
  void post_did_change();
  void will_draw();
  TextRange clamp(TextRange range) const;
  std::u16string document_text(int64_t position, int64_t length) const;

  TextEditWidget* edit_;
  TextStorage storage_;
  std::shared_ptr<UndoManager> undo_manager_;
  int quiet_ = 0;     // > 0 while the document changes without being edited (loads, looks)
  int changing_ = 0;  // > 0 while this view changes the text (the widget's caret follows)
  int typing_ = 0;    // > 0 while keyboard input is handled: its changes are typing
  int64_t expected_caret_ = -1;
  uint64_t change_count_ = 0;
  bool editable_ = true;
  bool selectable_ = true;
  bool allows_undo_ = true;
  bool rich_text_ = false;
  bool imports_graphics_ = false;
  bool allows_image_editing_ = false;
  bool uses_inspector_bar_ = false;
  bool uses_font_panel_ = false;
  bool uses_find_bar_ = false;
  uint64_t checking_types_ = 0;
  CheckingSwitches switches_;
  std::vector<TextRange> spelling_marks_;
  std::unique_ptr<SpellingMarks> spelling_;
  pf::Font font_;
  std::optional<pf::Color> text_color_;
  std::optional<pf::Color> caret_color_;
  TextAttributes selected_attributes_;
  TextAttributes typing_attributes_;
  double padding_ = 5;
  Size inset_{0, 0};
};

// Gives the text view its operations by name (called by the layer's registration).
void register_text_view();

}  // namespace platform::appkit
