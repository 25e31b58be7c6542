#pragma once
// The Markdown highlighting of one editor text view, kept in step with its text.
//
// A parse turns text into an element list: one (type, start, length) per node of the remark
// syntax tree worth colouring, a node before its children, starts never decreasing, positions in
// the whole text (UTF-16 units). Painting puts an element list into the view's text storage as
// display attributes in the theme's styles; it never touches the text, its undo history or its
// change notice.
//
// Two kinds of request:
// - synchronous: the text around the visible part (reaching back 500 characters and on to the
//   nearest blank line, at most kMaxWalkBack further) is parsed on the main thread and the
//   visible part painted. The typing timer makes one `wait_interval` after the last change of a
//   burst;
// - background: a copy of the whole text is parsed on a worker and the whole text painted from
//   the main queue. One runs at a time; a background request meanwhile starts none. When the text
//   changed while the worker parsed, its list is dropped and the present text is parsed in the
//   background in turn: the whole text is never parsed on the main thread (a long note takes
//   seconds). The worker has a parser of its own, so synchronous requests go on while it runs.
//
// The main parser is made once, on a worker, started at creation; its first use waits for it a
// bounded time (counted from the creation), so that making an editor (the window's, at launch)
// does not wait for the script engine. A
// parser that cannot be made (its script missing, say) leaves the highlighter inert with one log
// line: requests paint nothing and the editor works on. A result that arrives for a highlighter
// that is gone is dropped. A failure while painting is logged and leaves the scheduling idle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/helpers/MarkdownHighlighterStyle.h"
#include "platform/appkit/TextView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

namespace RemarkJS {
class Parser;
}

struct HighlightElement {
  std::string type;
  int64_t start = 0;
  int64_t length = 0;
  friend bool operator==(const HighlightElement&, const HighlightElement&) = default;
};
using ElementList = std::vector<HighlightElement>;

class MarkdownHighlighter : public std::enable_shared_from_this<MarkdownHighlighter> {
 public:
  using Task = std::function<void()>;
  // What the highlighter runs on; tests stand in their own.
  struct Environment {
    // Makes the parser (on a worker). Default: remark with its script and CommonMark on.
    std::function<std::shared_ptr<RemarkJS::Parser>()> make_parser;
    // Runs a task off the main thread. Default: the global concurrent queue.
    std::function<void(Task)> run_in_background;
    // How long after creation the first use of the parser waits for it.
    double parser_wait_seconds = 10;
  };

  // Creation: the highlighter with its parser (or inert, see above). The wait interval is 1
  // second until bound with another.
  static std::shared_ptr<MarkdownHighlighter> create();
  static std::shared_ptr<MarkdownHighlighter> create(Environment environment);
  ~MarkdownHighlighter();
  MarkdownHighlighter(const MarkdownHighlighter&) = delete;
  MarkdownHighlighter& operator=(const MarkdownHighlighter&) = delete;

  void init_with_text_view(std::shared_ptr<platform::appkit::TextView> view);
  void init_with_text_view(std::shared_ptr<platform::appkit::TextView> view, double wait_interval);

  // ---- Parsing and scheduling ----
  // The element list of the text, positions moved by the offset; empty without a parser or tree.
  ElementList parse(std::string_view text, int64_t offset = 0);
  void request_parsing(bool synchronous = true);
  void parser_did_parse(ElementList elements);
  const std::optional<ElementList>& cache_element_list(std::optional<ElementList> elements);
  void clear_elements_cache() { cache_element_list(std::nullopt); }
  bool activate(bool synchronous = true);
  void deactivate();

  // ---- Flattening (any thread) ----
  static void condense_ast(ElementList& list, platform::foundation::Value& node, int64_t offset = 0);
  static std::optional<HighlightElement> map_node(platform::foundation::Value& node,
                                                  int64_t offset = 0);

  // How far a synchronous parse reaches back, at most, for a blank line above the visible part.
  static constexpr int64_t kMaxWalkBack = 5000;

  // ---- Ranges and painting (main thread) ----
  platform::appkit::TextRange visible_char_range() const;
  platform::appkit::TextRange visible_source() const;
  // The source range for visible characters of a text.
  static platform::appkit::TextRange source_range(std::u16string_view text,
                                                  platform::appkit::TextRange visible);
  // Clears the range (none: the whole text) and paints the elements that meet it.
  void apply_highlighting(const ElementList& elements,
                          std::optional<platform::appkit::TextRange> range);
  void apply_visible_range_highlighting();
  // Returns the range wholly to the text view's own look.
  void clear_highlighting_for_range(platform::appkit::TextRange range);
  void clear_highlighting();
  platform::appkit::TextAttributes read_clear_text_styles_from_text_view();

  // ---- Themes ----
  // Loads the theme file and gives the text view the theme's look (ThemeFileError when the file
  // cannot be loaded; the view is then untouched).
  void apply_styles_from_stylesheet(const std::string& path = "Normal.yml");

  // ---- State ----
  const std::shared_ptr<platform::appkit::TextView>& target_text_view() const { return view_; }
  double wait_interval() const { return wait_interval_; }
  bool is_active() const { return is_active_; }
  bool is_worker_running() const { return worker_running_; }
  bool is_worker_results_invalid() const { return worker_results_invalid_; }
  bool has_pending_timer() const { return update_timer_ != 0; }
  bool parse_and_highlight_automatically() const { return parse_automatically_; }
  bool has_parser() const;
  const std::optional<ElementList>& cached_elements() const { return cached_elements_; }
  MarkdownHighlighterStyle& theme() { return theme_; }
  const std::optional<platform::foundation::Color>& default_text_color() const {
    return default_text_color_;
  }
  const std::optional<platform::appkit::TextAttributes>& default_typing_attributes() const {
    return default_typing_attributes_;
  }
  bool reset_typing_attributes = true;

  // Callbacks (kept public for the notification bus and the timer).
  void text_view_text_did_change();
  void text_view_update_timer_fire();

 private:
  struct ParserSlot;
  explicit MarkdownHighlighter(Environment environment);
  void start_parser();
  std::shared_ptr<RemarkJS::Parser> parser() const;
  void start_background_parse();
  void background_finished(std::optional<ElementList> elements, const std::string& error,
                           uint64_t revision);
  void paint_element(platform::appkit::TextStorage& painted, const HighlightElement& element,
                     platform::appkit::TextRange range);

  Environment environment_;
  std::shared_ptr<ParserSlot> slot_;
  std::shared_ptr<platform::appkit::TextView> view_;
  double wait_interval_ = 1;
  int64_t update_timer_ = 0;
  bool worker_running_ = false;
  bool worker_results_invalid_ = false;
  std::optional<ElementList> cached_elements_;
  bool is_active_ = false;
  bool parse_automatically_ = true;
  MarkdownHighlighterStyle theme_;
  std::optional<platform::foundation::Color> default_text_color_;
  std::optional<platform::appkit::TextAttributes> default_typing_attributes_;
  std::vector<platform::foundation::NotificationCenter::ObserverToken> observers_;
};
