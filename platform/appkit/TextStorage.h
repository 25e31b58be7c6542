#pragma once
// The text of a text view and the display attributes over it. The text is UTF-16 and holds line
// feeds as its only line ends; positions and lengths count UTF-16 units. Display attributes
// (colours, underline, link, font and font traits) are how the text looks, not part of it: they
// never reach the undo history, and changing them never counts as a change of the text.
//
// Attributes are kept as runs: every character has one attribute set, adjacent characters with
// the same set share a run, and an empty set is the view's own look (its font and colours). When
// the text changes the runs move with it; inserted characters get the empty set.
//
// Attribute changes may be grouped with `begin_editing` / `end_editing` (or an `EditingBatch`):
// the view shows the outcome once, when the outermost batch closes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Color.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/TextRanges.h"

namespace platform::appkit {

namespace pf = platform::foundation;

using TextRange = pf::text::Utf16Range;

// Font traits, with the platform's mask values.
enum FontTraitMask : unsigned {
  kItalicFontMask = 0x00000001,
  kBoldFontMask = 0x00000002,
  kUnboldFontMask = 0x00000004,
  kUnitalicFontMask = 0x01000000,
};

// The underline style that draws a single line.
inline constexpr int kUnderlineStyleSingle = 1;

// The names of the display attributes.
enum class TextAttribute { Foreground, Background, Underline, Link, Font };

struct TextAttributes {
  std::optional<pf::Color> foreground;
  std::optional<pf::Color> background;
  std::optional<int> underline;  // an underline style
  std::optional<std::string> link;
  std::optional<pf::Font> font;  // none: the view's font
  unsigned font_traits = 0;      // bold and italic on top of the font

  bool empty() const {
    return !foreground && !background && !underline && !link && !font && font_traits == 0;
  }
  // Sets every attribute that `other` has (a font also replaces the traits, as a new font has
  // none of its own).
  void add(const TextAttributes& other);
  void remove(TextAttribute name);
  void apply_font_traits(unsigned mask);
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class TextStorage {
 public:
  TextStorage();

  const std::u16string& string() const { return text_; }
  int64_t length() const { return static_cast<int64_t>(text_.size()); }
  // The part of the range that lies in the text.
  TextRange clamp(TextRange range) const;

  // ---- Display attributes ----
  void begin_editing();
  void end_editing();
  // Ends a batch; what it changed is shown, and anything the view throws doing so is dropped.
  void end_editing_quietly() noexcept;
  bool is_editing() const { return editing_ > 0; }
  // Opens a batch; `close` ends it and shows what changed (a failure there reaches the caller).
  // A batch left without `close` (a step threw) is ended when it goes out of scope.
  class EditingBatch {
   public:
    explicit EditingBatch(TextStorage& storage) : storage_(storage) { storage_.begin_editing(); }
    ~EditingBatch() {
      if (!closed_) storage_.end_editing_quietly();
    }
    void close() {
      closed_ = true;
      storage_.end_editing();
    }
    EditingBatch(const EditingBatch&) = delete;
    EditingBatch& operator=(const EditingBatch&) = delete;

   private:
    TextStorage& storage_;
    bool closed_ = false;
  };

  // Each clamps the range into the text; an empty range changes nothing.
  void add_attributes(const TextAttributes& attributes, TextRange range);
  void remove_attribute(TextAttribute name, TextRange range);
  void apply_font_traits(unsigned mask, TextRange range);
  // Returns the range to the view's own look (no display attribute at all).
  void clear_attributes(TextRange range);
  // The range takes the attributes that `source` has from its start on (`source` as long as the
  // range at least), in one step: a long text's runs are moved once, not at every change.
  void copy_attributes(const TextStorage& source, TextRange range);
  // A storage of that many characters (their text unknown) with no attributes, to prepare
  // attributes in before `copy_attributes`.
  static TextStorage of_length(int64_t length);

  // The attributes at the index (empty outside the text), and the whole run that has them.
  const TextAttributes& attributes_at(int64_t index, TextRange* effective_range = nullptr) const;
  // Every run that meets the range, clamped to it, in order.
  struct Run {
    TextRange range;
    const TextAttributes* attributes;
  };
  std::vector<Run> runs_in(TextRange range) const;
  size_t run_count() const { return runs_.size(); }

  // Told (outside any batch) which range's attributes changed, so the view can show them.
  void set_attributes_changed_handler(std::function<void(TextRange)> handler) {
    attributes_changed_ = std::move(handler);
  }

  // ---- The text (for the view: changes of the text go through the view) ----
  // Replaces the range by the text; the runs move with the text and the new characters get the
  // empty attribute set.
  void replace_characters(TextRange range, std::u16string_view text);
  // A new text with no attributes.
  void set_string(std::u16string text);

 private:
  struct RunStart {
    int64_t start;
    uint32_t style;
  };
  uint32_t intern(const TextAttributes& attributes);
  // The index of the run that starts at `position`, splitting the run that holds it.
  size_t split_at(int64_t position);
  void merge_around(size_t first, size_t last);
  template <class F>
  void change_styles(TextRange range, F transform);
  void note_changed(TextRange range);

  std::u16string text_;
  std::vector<RunStart> runs_;          // starts strictly increasing, the first at 0
  std::vector<TextAttributes> styles_;  // style 0 is the empty set
  int editing_ = 0;
  std::optional<TextRange> dirty_;
  std::function<void(TextRange)> attributes_changed_;
};

}  // namespace platform::appkit
