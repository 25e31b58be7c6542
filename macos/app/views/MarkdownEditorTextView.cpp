/*
 * Connects the Markdown editor view to the objects that do its work. Key presses are tested as
 * find keys first and then go to the editing commands, while named key commands go to the
 * delegate. Actions are looked up in the editor's own table before the base text view is asked.
 * Drops are read from the drag's data, turned into Markdown and inserted at the drop point with
 * `insert_text`, the call the editing commands also make through `Operations`. Callers of the
 * character questions use UTF-8, but the commands work in UTF-16, so the text is converted here.
 */
#include "macos/app/views/MarkdownEditorTextView.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/helpers/MarkdownLinkDestination.h"
#include "common/vezodazi_zazivu/helpers/MarkdownLinkText.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "macos/app/views/MarkdownEditorActions.h"
#include "macos/app/views/layouts/EditNoteLayout.h"
#include "platform/appkit/Actions.h"
#include "platform/appkit/Controls.h"
#include "platform/foundation/DateFormatter.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

MarkdownEditorTextView::MarkdownEditorTextView() {
  // The finder is a member of this view, so it never outlives the client it is given here.
  text_finder_.set_client(this);
  text_finder_.set_incremental_searching_enabled(true);
}

std::shared_ptr<MarkdownEditorTextView> MarkdownEditorTextView::make() {
  return std::make_shared<MarkdownEditorTextView>();
}

pf::ClassInfo& MarkdownEditorTextView::klass() {
  // The static initialiser runs once, so the class and its "new" are defined a single time. Asking
  // the base for its class inside it makes sure the parent is registered first.
  static pf::ClassInfo& c = [&]() -> pf::ClassInfo& {
    pf::ClassInfo& cls =
        pf::ClassRegistry::define("MarkdownEditorTextView", &ak::TextView::klass());
    cls.define_singleton_method("new", [](pf::ClassInfo&, const pf::Args&, const pf::Block&) {
      return pf::Value(std::static_pointer_cast<pf::Object>(MarkdownEditorTextView::make()));
    });
    return cls;
  }();
  return c;
}

// ---- Cursor and character questions ------------------------------------------------------------

void MarkdownEditorTextView::advance_cursor(std::optional<TextRange> range) {
  commands_.advance_cursor(range);
}

bool MarkdownEditorTextView::is_anything_selected(std::optional<TextRange> range) const {
  return commands_.is_anything_selected(range);
}

std::string MarkdownEditorTextView::next_char(std::optional<TextRange> range) const {
  // One composed character can be several units in either encoding, so the whole string is
  // converted and callers must not expect a single byte: "é" comes back as at least two.
  return pf::text::utf8(commands_.next_char(range));
}

std::string MarkdownEditorTextView::prev_char(std::optional<TextRange> range) const {
  return pf::text::utf8(commands_.prev_char(range));
}

bool MarkdownEditorTextView::is_next_char_is(std::string_view character,
                                             std::optional<TextRange> range) const {
  return commands_.is_next_char_is(pf::text::utf16(character), range);
}

bool MarkdownEditorTextView::is_prev_char_is(std::string_view character,
                                             std::optional<TextRange> range) const {
  return commands_.is_prev_char_is(pf::text::utf16(character), range);
}

bool MarkdownEditorTextView::is_end_of_string(std::optional<TextRange> range,
                                              int64_t offset) const {
  return commands_.is_end_of_string(range, offset);
}

bool MarkdownEditorTextView::is_beginning_of_string(std::optional<TextRange> range,
                                                    int64_t offset) const {
  return commands_.is_beginning_of_string(range, offset);
}

bool MarkdownEditorTextView::is_start_of_line(std::optional<TextRange> range) const {
  return commands_.is_start_of_line(range);
}

// ---- Commands ----------------------------------------------------------------------------------

void MarkdownEditorTextView::paste() {
  paste_as_plain_text();
}

void MarkdownEditorTextView::insert_spark_entry() {
  const std::string when = RoridUrov::string_with_style(
      pf::Date::now(), pf::DateFormatterStyle::Medium, pf::DateFormatterStyle::Medium);
  const std::u16string entry = pf::text::utf16("###### " + when + "\n\n");
  const std::u16string separator = u"\n\n---\n\n";
  // At the top the pieces go in backwards, both at position 0: first the separator, then the entry
  // in front of it. The text then reads entry, break, old text.
  if (Preferences::is_sparks_append_top()) {
    set_selected_range(TextRange{0, 0});
    insert_text(std::u16string_view(separator));
    set_selected_range(TextRange{0, 0});
    insert_text(std::u16string_view(entry));
    // The size counts UTF-16 units, as positions do. With a 20-unit date the entry is 7 + 20 + 2 =
    // 29 units, so the caret lands at 29, just before the separator.
    set_selected_range(TextRange{static_cast<int64_t>(entry.size()), 0});
  } else {
    set_selected_range(TextRange{length(), 0});
    // The second insertion has no position of its own: it relies on the first leaving the caret
    // after the separator.
    insert_text(std::u16string_view(separator));
    insert_text(std::u16string_view(entry));
    set_selected_range(TextRange{length(), 0});
  }
}

void MarkdownEditorTextView::scroll_cursor_to_top(TextRange range) {
  scroll_range_to_top(range, kScrollOffset);
}

double MarkdownEditorTextView::text_column_padding(double view_width) {
  // Without a width limit the candidate stays 0 and the inset decides. With a limit of 600, a view
  // 1000 wide gives (1000 - 600) / 2 = 200 on each side; a view 500 wide gives -50, and the inset
  // is used instead.
  double candidate = 0;
  if (auto limit = Preferences::editor_max_width())
    candidate = (view_width - static_cast<double>(*limit)) / 2;
  return std::max(candidate, static_cast<double>(EditNoteLayout::TEXT_INSET_LEFT_RIGHT));
}

void MarkdownEditorTextView::view_will_draw() {
  // The view's width is what the text may take: without the scroller beside it.
  const QScrollBar* scroller = text_edit()->verticalScrollBar();
  const int width = text_edit()->width() - (scroller->isVisible() ? scroller->width() : 0);
  // Worked out afresh on each call, so the column follows a resize, a scroller that comes or goes,
  // and a changed width preference.
  set_line_fragment_padding(text_column_padding(width));
}

// ---- Keys --------------------------------------------------------------------------------------

namespace {

bool is_find_key(const ak::KeyEvent& e, std::u16string_view key, bool shift) {
  // Shift must match exactly, which keeps next and previous match apart on the same letter. The
  // letter is compared in lower case for both, so the event has to report it without Shift
  // applied.
  return e.has(ak::kCommandKeyMask) && !e.has(ak::kAlternateKeyMask) &&
         !e.has(ak::kControlKeyMask) && e.has(ak::kShiftKeyMask) == shift &&
         e.characters_ignoring_modifiers == key;
}

// A sender that carries a find action's code.
class FinderItem : public ak::UserInterfaceItem {
 public:
  explicit FinderItem(int64_t tag) : tag_(tag) {}
  const std::string& action() const override { return action_; }
  int64_t tag() const override { return tag_; }

 private:
  // Held as a member because `action()` returns a reference to it.
  std::string action_ = ak::actions::kPerformTextFinderAction;
  int64_t tag_;
};

}  // namespace

bool MarkdownEditorTextView::interpret_key_event(const ak::KeyEvent& event) {
  // The find keys act in the editor itself too, where no menu item takes them first (the menu
  // bar's Find items have the same keys and come first where they are enabled).
  std::optional<int64_t> find_action;
  // Escape is taken only without modifiers and while the find bar is visible; otherwise it goes on
  // to the editing commands like other keys.
  if (is_find_key(event, u"f", false))
    find_action = ak::TextFinder::ShowFindInterface;
  else if (is_find_key(event, u"g", false))
    find_action = ak::TextFinder::NextMatch;
  else if (is_find_key(event, u"g", true))
    find_action = ak::TextFinder::PreviousMatch;
  else if (event.modifier_flags == 0 && event.characters == u"\x1b" &&
           text_finder_.is_find_bar_visible())
    find_action = ak::TextFinder::HideFindInterface;
  if (find_action) {
    // The item can live on the stack, since `perform_text_finder_action` only reads its tag during
    // the call.
    FinderItem item(*find_action);
    perform_text_finder_action(item);
    return true;
  }
  return commands_.interpret_key_event(event);
}

bool MarkdownEditorTextView::do_command_by_selector(const std::string& command) {
  return delegate_.do_command_by_selector(command);
}

bool MarkdownEditorTextView::claims_key_event(const ak::KeyEvent& event,
                                              const std::string& command) {
  // A key bound to a named command is claimed whatever it is; an unbound one only when it is a
  // bracket shortcut. This only claims the key and changes no text.
  if (!command.empty()) return true;
  return event.has(ak::kCommandKeyMask) && (event.characters_ignoring_modifiers == u"[" ||
                                            event.characters_ignoring_modifiers == u"]");
}

// ---- Find bar ----------------------------------------------------------------------------------

void MarkdownEditorTextView::perform_text_finder_action(ak::UserInterfaceItem& sender) {
  // The bar goes into the scroll view the editor stands in now.
  std::shared_ptr<ak::ScrollView> container;
  // Outside a scroll view the cast gives null and the container stays empty. It is still handed
  // on, so the finder does not keep a scroll view the editor has left.
  if (auto* scroll = dynamic_cast<ak::ScrollView*>(enclosing_view()))
    container = std::dynamic_pointer_cast<ak::ScrollView>(scroll->shared_from_this());
  // The container must be set before the action runs, because the action may be the one that shows
  // the bar.
  text_finder_.set_find_bar_container(container);
  text_finder_.perform_action(sender.tag());
}

void MarkdownEditorTextView::text_did_change() {
  text_finder_.client_text_changed();
}

// ---- Actions -----------------------------------------------------------------------------------

bool MarkdownEditorTextView::responds_to_action(const std::string& action) const {
  // The same table lookup serves this method, performing and validating, so a new table entry
  // takes effect in all three.
  return find_editor_action(action) != nullptr || ak::TextView::responds_to_action(action);
}

void MarkdownEditorTextView::perform_action(const std::string& action,
                                            ak::UserInterfaceItem& sender) {
  if (const EditorActionEntry* entry = find_editor_action(action)) {
    entry->command(*this, sender);
    // Without this return the base class would be given an action that has already run.
    return;
  }
  ak::TextView::perform_action(action, sender);
}

bool MarkdownEditorTextView::validate_user_interface_item(ak::UserInterfaceItem& item) {
  const EditorActionEntry* entry = find_editor_action(item.action());
  if (!entry) return ak::TextView::validate_user_interface_item(item);
  switch (entry->validation) {
    case EditorValidation::Enabled:
      return true;
    case EditorValidation::NeedsSelection:
      return selected_range().length > 0;
    case EditorValidation::TextFinder:
      // The find commands share one action name, so the tag tells which of them is being
      // validated.
      return text_finder_.validate_action(item.tag());
    case EditorValidation::Inherited:
      // The table runs such an action, but the base class decides whether it is enabled.
      break;
  }
  return ak::TextView::validate_user_interface_item(item);
}

// ---- Drops -------------------------------------------------------------------------------------

namespace {

bool names_image(std::u16string_view address) {
  // The test is on the exact ending: "cat.png" passes, while "cat.PNG" and "cat.png?size=2" do not
  // and are treated as ordinary addresses.
  return address.ends_with(u".jpg") || address.ends_with(u".png") || address.ends_with(u".gif");
}

std::u16string from_utf16le(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  // Low byte first: 41 00 becomes 0x0041, "A". The casts to unsigned char stop a byte such as E9
  // from being sign-extended over the high half. An odd last byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                        (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return out;
}

std::u16string from_utf16be(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    out.push_back(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
  return out;
}

// A link with its title as browsers drag it: the address, a line feed, the title (more pairs may
// follow), in UTF-16 as Firefox writes its own type, else UTF-8 (the Netscape type).
std::u16string decode_link_with_title(std::string_view bytes) {
  // The byte order mark settles the encoding and is cut off, or it would become the first
  // character of the address.
  if (bytes.starts_with("\xFF\xFE")) return from_utf16le(bytes.substr(2));
  if (bytes.starts_with("\xFE\xFF")) return from_utf16be(bytes.substr(2));
  // With no mark, a zero byte is the sign of UTF-16, since Latin letters there have one zero byte
  // each ("h" is 68 00). Little-endian order is then assumed.
  const bool utf16 = bytes.size() >= 2 && bytes.find('\0') != std::string_view::npos;
  return utf16 ? from_utf16le(bytes) : pf::text::utf16(bytes);
}

std::vector<std::u16string_view> split_lines(std::u16string_view text) {
  // The lines are views into the argument, so the caller must keep that string alive while it uses
  // them.
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  // The comparison includes the end, so empty text gives one empty line and "a\n" gives "a" and an
  // empty line. The result therefore has at least one entry.
  while (start <= text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The first entry of a URI list: lines ending in CR LF, "#" lines are comments.
std::optional<std::u16string> first_uri(std::string_view bytes) {
  const std::u16string text = pf::text::utf16(bytes);
  for (auto line : split_lines(text)) {
    // Trailing blanks go before the tests, so a line of spaces counts as empty and is skipped.
    while (!line.empty() && (line.back() == u' ' || line.back() == u'\t'))
      line.remove_suffix(1);
    if (line.empty() || line.front() == u'#') continue;
    // Copied, because the line points into the local text.
    return std::u16string(line);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> MarkdownEditorTextView::text_for_drop(
    const ak::DraggingPasteboard& pasteboard) {
  // Paths, addresses and titles go into links as the renderer reads them back (spaces,
  // parentheses and brackets included); the link text shows the title or address as it is.
  using MarkdownLinkDestination::destination;
  using MarkdownLinkDestination::Target;
  using MarkdownLinkText::link_text;
  // A link with its title: Firefox's own type, else the Netscape type that browsers also offer
  // (from another program Qt's X11 layer hands Firefox's type over only as a URI list, without
  // the title; the Netscape type comes through).
  for (const char* type : {"text/x-moz-url", "_NETSCAPE_URL"}) {
    auto data = pasteboard.data_for_type(type);
    if (!data) continue;
    const std::u16string decoded = decode_link_with_title(*data);
    // `decoded` is a named local because these lines point into it.
    const auto lines = split_lines(decoded);
    const std::u16string address(lines.size() > 0 ? lines[0] : std::u16string_view());
    const std::u16string title(lines.size() > 1 ? lines[1] : std::u16string_view());
    const std::u16string to = destination(address, Target::Address);
    // An image may have an empty title, but a link without one would show nothing to click, so it
    // shows its address.
    if (names_image(address)) return u"![" + link_text(title) + u"](" + to + u")";
    return u"[" + link_text(title.empty() ? address : title) + u"](" + to + u")";
  }
  // The first entry of a list of files or addresses.
  if (auto data = pasteboard.data_for_type("text/uri-list")) {
    if (auto entry = first_uri(*data)) {
      const QUrl url(QString::fromStdU16String(*entry));
      if (url.isLocalFile()) {
        // The conversion decodes percent escapes, so "my%20cat.png" is tested and linked as "my
        // cat.png". A local file that is no image falls through to the plain text below.
        const std::u16string path = url.toLocalFile().toStdU16String();
        if (names_image(path)) return u"![](" + destination(path, Target::FilePath) + u")";
      } else if (url.isValid() && !url.scheme().isEmpty()) {
        if (names_image(*entry)) return u"![](" + destination(*entry, Target::Address) + u")";
        return *entry;
      }
    }
  }
  // Plain text.
  for (const char* type : {"text/plain;charset=utf-8", "text/plain"}) {
    // Empty data counts as none, so the next type is still tried.
    if (auto data = pasteboard.data_for_type(type); data && !data->empty())
      return pf::text::utf16(*data);
  }
  return std::nullopt;
}

void MarkdownEditorTextView::insert_text_at_dropped_point(const ak::Point& point,
                                                          std::u16string_view text) {
  // The index is taken before the text changes, while the point still matches what is on screen.
  const int64_t index = character_index_for_point(point);
  std::u16string dropped(text);
  // One unit replaces one, so the length stays the same; a CR LF pair becomes two line feeds.
  std::replace(dropped.begin(), dropped.end(), u'\r', u'\n');
  set_selected_range(TextRange{index, 0});
  // When the insertion is refused there is no new text to select.
  if (!insert_text(std::u16string_view(dropped))) return;
  set_selected_range(TextRange{index, static_cast<int64_t>(dropped.size())});
}

bool MarkdownEditorTextView::perform_drag_operation(const ak::DraggingPasteboard& pasteboard,
                                                    const ak::Point& location) {
  // A read-only editor takes the drop and changes nothing.
  if (!is_editable()) return true;
  const auto text = text_for_drop(pasteboard);
  // False tells the caller that no Markdown drop applied; the text has not been touched.
  if (!text) return false;
  insert_text_at_dropped_point(location, *text);
  return true;
}
