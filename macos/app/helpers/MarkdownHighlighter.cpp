#include "macos/app/helpers/MarkdownHighlighter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/vezodazi_zazivu/categories/TextPositions.h"
#include "common/vezodazi_zazivu/helpers/RemarkJS.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/kamuvet/reactor/Reactor.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using ak::TextRange;

namespace {

constexpr const char* kPaintFailure = "Exception in -applyHighlighting:withRange: ";

double number(const pf::Value& v) {
  return v.is_number() ? v.as_number() : 0.0;
}

}  // namespace

// The parsers: the one that parses on the main thread, made on a worker at creation, and the
// background parses' own, made by the first of them. Each runs on one thread at a time.
struct MarkdownHighlighter::ParserSlot {
  std::mutex mutex;
  std::condition_variable ready;
  bool done = false;
  std::shared_ptr<RemarkJS::Parser> parser;
  std::string error;
  std::shared_ptr<RemarkJS::Parser> worker_parser;
  std::function<std::shared_ptr<RemarkJS::Parser>()> make;
  // Until when the first use waits for the parser, and whether a use has waited.
  std::chrono::steady_clock::time_point wait_until;
  bool waited = false;

  // The parser; the first use waits for it until the deadline and logs what became of it.
  std::shared_ptr<RemarkJS::Parser> get() {
    std::unique_lock lock(mutex);
    if (waited) return parser;
    waited = true;
    const bool made = ready.wait_until(lock, wait_until, [&] { return done; });
    if (!made)
      pf::Log::nslog(
          "MarkdownHighlighter: the Markdown parser was not ready in time; "
          "highlighting starts once it is");
    else if (!parser)
      pf::Log::nslog("MarkdownHighlighter: syntax highlighting is off: " + error);
    return parser;
  }
  // On the worker: its parser, made when there is none yet.
  std::shared_ptr<RemarkJS::Parser> for_worker() {
    {
      std::lock_guard lock(mutex);
      if (worker_parser) return worker_parser;
    }
    auto made = make();
    std::lock_guard lock(mutex);
    if (!worker_parser) worker_parser = std::move(made);
    return worker_parser;
  }
};

namespace {

ElementList parse_with(const std::shared_ptr<RemarkJS::Parser>& parser, std::string_view text,
                       int64_t offset) {
  ElementList list;
  if (!parser) return list;
  pf::Value tree = parser->parse(text);
  if (!tree.is_dictionary()) return list;
  MarkdownHighlighter::condense_ast(list, tree, offset);
  return list;
}

}  // namespace

// ---- Creation ----------------------------------------------------------------------------------

MarkdownHighlighter::MarkdownHighlighter(Environment environment)
    : environment_(std::move(environment)), slot_(std::make_shared<ParserSlot>()) {
  if (!environment_.make_parser) {
    environment_.make_parser = [] {
      return std::make_shared<RemarkJS::Parser>(pf::Dictionary{
          {"file", pf::Value(std::string(RemarkJS::REMARK_JS_FILE))}, {"commonmark", true}});
    };
  }
  if (!environment_.run_in_background) {
    environment_.run_in_background = [](Task task) {
      pf::DispatchQueue::global()->async(std::move(task));
    };
  }
}

std::shared_ptr<MarkdownHighlighter> MarkdownHighlighter::create() {
  return create(Environment{});
}

std::shared_ptr<MarkdownHighlighter> MarkdownHighlighter::create(Environment environment) {
  std::shared_ptr<MarkdownHighlighter> h(new MarkdownHighlighter(std::move(environment)));
  h->parse_automatically_ = Preferences::is_editor_syntax_highlight_while_typing();
  h->start_parser();
  return h;
}

void MarkdownHighlighter::start_parser() {
  auto slot = slot_;
  auto make = environment_.make_parser;
  slot->make = make;
  slot->wait_until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(environment_.parser_wait_seconds));
  environment_.run_in_background([slot, make] {
    std::shared_ptr<RemarkJS::Parser> parser;
    std::string error;
    try {
      parser = make();
      if (!parser) error = "no parser was made";
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    {
      std::lock_guard lock(slot->mutex);
      slot->parser = std::move(parser);
      slot->error = std::move(error);
      slot->done = true;
    }
    slot->ready.notify_all();
  });
}

MarkdownHighlighter::~MarkdownHighlighter() {
  if (update_timer_) EM::cancel_timer(update_timer_);
  for (const auto& token : observers_)
    App::notification_center().unobserve(token);
}

std::shared_ptr<RemarkJS::Parser> MarkdownHighlighter::parser() const {
  return slot_->get();
}

bool MarkdownHighlighter::has_parser() const {
  return parser() != nullptr;
}

void MarkdownHighlighter::init_with_text_view(std::shared_ptr<ak::TextView> view) {
  view_ = std::move(view);
}

void MarkdownHighlighter::init_with_text_view(std::shared_ptr<ak::TextView> view,
                                              double wait_interval) {
  init_with_text_view(std::move(view));
  wait_interval_ = wait_interval;
}

// ---- Parsing and scheduling ----------------------------------------------------------------------

ElementList MarkdownHighlighter::parse(std::string_view text, int64_t offset) {
  return parse_with(parser(), text, offset);
}

void MarkdownHighlighter::request_parsing(bool synchronous) {
  if (worker_running_) worker_results_invalid_ = true;
  // Without a parser the highlighter is inert.
  if (!view_ || !has_parser()) return;
  if (synchronous) {
    // The visible part is parsed with the main thread's parser, also while a background parse
    // runs on its own: typing in a long note stays highlighted.
    const TextRange source = visible_source();
    const std::string piece = pf::text::utf8(std::u16string_view(view_->string16())
                                                 .substr(static_cast<size_t>(source.location),
                                                         static_cast<size_t>(source.length)));
    parser_did_parse(parse(piece, source.location));
    return;
  }
  if (worker_running_) return;  // one at a time: its result is checked when it comes
  start_background_parse();
}

void MarkdownHighlighter::start_background_parse() {
  std::string copy = view_->string();
  const uint64_t revision = view_->change_count();
  worker_running_ = true;
  worker_results_invalid_ = false;
  std::weak_ptr<MarkdownHighlighter> weak = weak_from_this();
  auto slot = slot_;
  environment_.run_in_background([weak, slot, copy = std::move(copy), revision] {
    std::optional<ElementList> elements;
    std::string error;
    try {
      elements = parse_with(slot->for_worker(), copy, 0);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "unknown error";
    }
    pf::DispatchQueue::main()->async(
        [weak, elements = std::move(elements), error, revision]() mutable {
          // A highlighter that is gone takes no result.
          if (auto self = weak.lock()) self->background_finished(std::move(elements), error, revision);
        });
  });
}

void MarkdownHighlighter::background_finished(std::optional<ElementList> elements,
                                              const std::string& error, uint64_t revision) {
  worker_running_ = false;
  worker_results_invalid_ = false;
  try {
    if (!view_) return;
    if (view_->change_count() != revision) {
      // The text changed while the worker parsed it: its list is dropped, and the present text
      // goes to the worker in turn (never parsed whole on the main thread, which a long note
      // would freeze). The visible part is kept highlighted by the typing meanwhile.
      start_background_parse();
      return;
    }
    if (!error.empty())
      pf::Log::nslog("MarkdownHighlighter: the background parse failed: " + error);
    else if (elements)
      apply_highlighting(*elements, std::nullopt);
  } catch (const std::exception& e) {
    pf::Log::nslog(std::string(kPaintFailure) + e.what());
  } catch (...) {
    pf::Log::nslog(std::string(kPaintFailure) + "unknown error");
  }
}

void MarkdownHighlighter::parser_did_parse(ElementList elements) {
  cache_element_list(std::move(elements));
  apply_visible_range_highlighting();
}

const std::optional<ElementList>& MarkdownHighlighter::cache_element_list(
    std::optional<ElementList> elements) {
  cached_elements_ = std::move(elements);
  return cached_elements_;
}

void MarkdownHighlighter::text_view_text_did_change() {
  if (update_timer_) EM::cancel_timer(update_timer_);
  std::weak_ptr<MarkdownHighlighter> weak = weak_from_this();
  update_timer_ = EM::add_timer(wait_interval_, [weak] {
    if (auto self = weak.lock()) self->text_view_update_timer_fire();
  });
}

void MarkdownHighlighter::text_view_update_timer_fire() {
  update_timer_ = 0;
  try {
    request_parsing(true);
  } catch (const std::exception& e) {
    pf::Log::nslog(std::string("MarkdownHighlighter: highlighting after typing failed: ") +
                   e.what());
  }
}

bool MarkdownHighlighter::activate(bool synchronous) {
  request_parsing(synchronous);
  if (parse_automatically_ && view_) {
    std::weak_ptr<MarkdownHighlighter> weak = weak_from_this();
    observers_.push_back(App::notification_center().observe(
        ak::TextView::kDidChangeNotification, pf::Value(std::static_pointer_cast<pf::Object>(view_)),
        weak, [weak](const pf::Notification&) {
          if (auto self = weak.lock()) self->text_view_text_did_change();
        }));
  }
  is_active_ = true;
  return true;
}

void MarkdownHighlighter::deactivate() {
  if (!is_active_) return;
  for (const auto& token : observers_)
    App::notification_center().unobserve(token);
  observers_.clear();
  clear_elements_cache();
  is_active_ = false;
}

// ---- Flattening --------------------------------------------------------------------------------

void MarkdownHighlighter::condense_ast(ElementList& list, pf::Value& node, int64_t offset) {
  if (!node.is_dictionary()) return;
  if (auto element = map_node(node, offset)) list.push_back(std::move(*element));
  pf::Value* children = node.mutable_dictionary().find("children");
  if (!children || !children->is_array()) return;
  for (pf::Value& child : children->mutable_array())
    if (!child.is_nil()) condense_ast(list, child, offset);
}

std::optional<HighlightElement> MarkdownHighlighter::map_node(pf::Value& node, int64_t offset) {
  if (!node.is_dictionary()) return std::nullopt;
  pf::Dictionary& dict = node.mutable_dictionary();
  std::string type = dict.get("type").to_s();
  if (type == "heading") {
    type = "heading" + std::to_string(static_cast<int64_t>(number(dict.get("depth"))));
    dict.set("type", pf::Value(type));
  }
  if (type == "paragraph" || type == "text" || type == "root") return std::nullopt;
  const pf::Value& position = dict.get("position");
  const auto start = static_cast<int64_t>(number(position["start"]["offset"]));
  const auto end = static_cast<int64_t>(number(position["end"]["offset"]));
  return HighlightElement{std::move(type), start + offset, end - start};
}

// ---- Ranges ------------------------------------------------------------------------------------

TextRange MarkdownHighlighter::visible_char_range() const {
  return view_ ? view_->visible_character_range() : TextRange{0, 0};
}

TextRange MarkdownHighlighter::visible_source() const {
  if (!view_) return TextRange{0, 0};
  return source_range(view_->string16(), visible_char_range());
}

TextRange MarkdownHighlighter::source_range(std::u16string_view s, TextRange visible) {
  const auto length = static_cast<int64_t>(s.size());
  // 500 characters back from the visible ones, the length grown by as much, whole paragraphs.
  TextRange r;
  r.location = std::clamp<int64_t>(visible.location - 500, 0, length);
  r.length = std::clamp<int64_t>(visible.length + 500, 0, length - r.location);
  r = pf::text::line_range_for(s, r);
  // Back to the nearest blank line: the range begins with the second of two line feeds, or at the
  // start of the text when no blank line comes before it. The walk goes back kMaxWalkBack
  // characters at most (a long text without blank lines would be parsed whole after every pause
  // in typing); there the range begins at a line's start.
  const int64_t end = r.end();
  const int64_t limit = std::max<int64_t>(0, r.location - kMaxWalkBack);
  int64_t start = -1;
  for (int64_t q = r.location - 2; q >= limit; --q) {
    if (s[static_cast<size_t>(q)] == u'\n' && s[static_cast<size_t>(q) + 1] == u'\n') {
      start = q + 1;
      break;
    }
  }
  if (start < 0 && limit == 0) start = 0;
  if (start < 0) {
    start = limit;
    while (start > 0 && s[static_cast<size_t>(start) - 1] != u'\n')
      --start;
    if (start == 0 && limit > 0) start = limit;  // one line all the way up
  }
  r = TextRange{start, std::min(length, end - start)};
  return Categories::make_safe_range(std::u16string_view(s), r.location, r.length);
}

// ---- Painting ----------------------------------------------------------------------------------

void MarkdownHighlighter::apply_highlighting(const ElementList& elements,
                                             std::optional<TextRange> range) {
  if (!view_) return;
  ak::TextStorage& storage = view_->text_storage();
  ak::TextStorage::EditingBatch batch(storage);
  const int64_t length = storage.length();
  TextRange r = range.value_or(TextRange{0, length});
  r.location = std::clamp<int64_t>(r.location, 0, length);
  r.length = std::clamp<int64_t>(r.length, 0, length - r.location);
  const int64_t limit = r.end();
  // The elements painted: those with characters, up to the first that starts at or after the
  // range's end (starts never decrease). They may reach past the range.
  size_t count = 0;
  int64_t reach = limit;
  for (const auto& element : elements) {
    if (element.start >= limit) break;
    ++count;
    if (element.length > 0) reach = std::max(reach, std::min(element.start + element.length, length));
  }
  // Painted into a storage of its own for the stretch they cover, then moved over in one step.
  const TextRange stretch{r.location, reach - r.location};
  ak::TextStorage painted = ak::TextStorage::of_length(stretch.length);
  for (const auto& run : storage.runs_in(TextRange{limit, reach - limit}))
    painted.add_attributes(*run.attributes,
                           TextRange{run.range.location - r.location, run.range.length});
  for (size_t i = 0; i < count; ++i)
    paint_element(painted, elements[i], r);
  storage.copy_attributes(painted, stretch);
  batch.close();
}

void MarkdownHighlighter::paint_element(ak::TextStorage& painted, const HighlightElement& element,
                                        TextRange range) {
  if (element.length <= 0) return;
  int64_t start = element.start;
  int64_t end = element.start + element.length;
  // An element that begins above the range is painted where it reaches into it.
  if (start < range.location) {
    if (end <= range.location) return;
    start = range.location;
  }
  end = std::min(end, range.location + painted.length());
  if (end <= start) return;
  const StyleEntry* style = theme_.style(element.type);
  if (!style) return;
  const TextRange where{start - range.location, end - start};
  for (ak::TextAttribute name : style->attributes_to_remove)
    painted.remove_attribute(name, where);
  painted.add_attributes(style->attributes_to_add, where);
  if (style->font_traits_to_add != 0) painted.apply_font_traits(style->font_traits_to_add, where);
}

void MarkdownHighlighter::apply_visible_range_highlighting() {
  if (!cached_elements_) return;
  try {
    apply_highlighting(*cached_elements_, visible_char_range());
  } catch (const std::exception& e) {
    pf::Log::nslog(std::string(kPaintFailure) + e.what());
  } catch (...) {
    pf::Log::nslog(std::string(kPaintFailure) + "unknown error");
  }
  if (reset_typing_attributes && default_typing_attributes_ && view_)
    view_->set_typing_attributes(*default_typing_attributes_);
}

void MarkdownHighlighter::clear_highlighting_for_range(TextRange range) {
  if (view_) view_->text_storage().clear_attributes(range);
}

void MarkdownHighlighter::clear_highlighting() {
  if (view_) clear_highlighting_for_range(TextRange{0, view_->length()});
}

ak::TextAttributes MarkdownHighlighter::read_clear_text_styles_from_text_view() {
  ak::TextAttributes attributes;
  if (!view_) return attributes;
  default_text_color_ = view_->text_color();
  attributes.background = view_->background_color();
  attributes.foreground = view_->text_color();
  attributes.font = view_->font();
  default_typing_attributes_ = attributes;
  return attributes;
}

// ---- Themes ------------------------------------------------------------------------------------

void MarkdownHighlighter::apply_styles_from_stylesheet(const std::string& path) {
  theme_.load_style_file(path);
  if (!view_) return;
  view_->set_font(Preferences::editor_font());
  clear_highlighting();
  std::optional<pf::Value> family;
  double size = 0;
  if (const StyleEntry* body = theme_.style("body")) {
    const ak::TextAttributes& a = body->attributes_to_add;
    if (a.background) view_->set_background_color(a.background);
    if (a.foreground) view_->set_text_color(a.foreground);
    if (body->caret) view_->set_insertion_point_color(body->caret);
    family = body->font_family;
    size = body->font_size.value_or(0);
  }
  if (family || size != 0) {
    const std::string name = family ? family->to_s() : view_->font().font_name();
    const double points = size != 0 ? size : view_->font().point_size();
    if (auto font = pf::Font::with_name(name, points)) view_->set_font(*font);
  }
  if (StyleEntry* selection = theme_.style("selection")) {
    if (!selection->attributes_to_add.background)
      selection->attributes_to_add.background = ak::TextView::selected_text_background_color();
    view_->set_selected_text_attributes(selection->attributes_to_add);
  } else {
    ak::TextAttributes plain;
    plain.background = ak::TextView::selected_text_background_color();
    view_->set_selected_text_attributes(plain);
  }
  read_clear_text_styles_from_text_view();
}
