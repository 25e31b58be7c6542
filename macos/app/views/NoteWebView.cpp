#include "macos/app/views/NoteWebView.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/helpers/NodePages.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "libs/zoq/Zoq.h"
#include "macos/app/helpers/DesktopOpening.h"
#include "macos/app/helpers/NotePageLines.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Workspace.h"
#include "platform/web/OutsideFiles.h"
#include "platform/web/PageText.h"

namespace pw = platform::web;
namespace pf = platform::foundation;
namespace ak = platform::appkit;
using Concerns::NodePtr;

namespace {

const pf::Logger& logger() {
  static const pf::Logger log("com.tolvenhart.radodora", "Preview");
  return log;
}

std::vector<std::string>* g_script_sink = nullptr;

// How long the shown page may take to tell its scroll offset before a new page of its note loads
// without it.
constexpr int kPlaceReadLimitMs = 1000;

constexpr std::string_view kObjectLinkScheme = "x-coredata";

// What a background build needs of the data: identities and text, never the main context's
// objects.
struct DataIdentity {
  enum class Kind { Note, List, Text } kind = Kind::Text;
  std::string note_id;
  std::vector<std::string> ids;
  std::string text;
};

DataIdentity identity_of(const NoteWebView::Data& data) {
  DataIdentity identity;
  if (const auto* note = std::get_if<std::shared_ptr<Note>>(&data)) {
    identity.kind = DataIdentity::Kind::Note;
    if (*note) identity.note_id = (*note)->object_id_string();
  } else if (const auto* nodes = std::get_if<std::vector<NodePtr>>(&data)) {
    identity.kind = DataIdentity::Kind::List;
    for (const auto& node : *nodes)
      if (node) identity.ids.push_back(node->object_id_string());
  } else {
    identity.text = std::get<std::string>(data);
  }
  return identity;
}

// The data again, with the calling thread's context's nodes.
NoteWebView::Data data_from(const DataIdentity& identity) {
  switch (identity.kind) {
    case DataIdentity::Kind::Note: {
      auto note = std::dynamic_pointer_cast<Note>(Database::find_by_unique_id(identity.note_id));
      if (!note) throw std::runtime_error("the note is no longer in the library");
      return note;
    }
    case DataIdentity::Kind::List: {
      std::vector<NodePtr> nodes;
      for (const auto& id : identity.ids)
        if (auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(
                Database::find_by_unique_id(id)))
          nodes.push_back(std::move(node));
      return nodes;
    }
    case DataIdentity::Kind::Text:
      break;
  }
  return identity.text;
}

void log_failure(const pw::LoadEvent& event) {
  const std::string full = "Error Domain=" + event.reason +
                           " Code=" + std::to_string(event.error_code) + " \"" +
                           event.description + "\" UserInfo={NSErrorFailingURLStringKey=" +
                           event.url + "}";
  pf::Log::nslog("didFailProvisionalLoadWithError:");
  pf::Log::nslog("   Description: " + event.description);
  pf::Log::nslog("   Reason: " + event.reason);
  pf::Log::nslog("   NSErrorFailingURLStringKey: " + event.url);
  pf::Log::nslog("   Full Error: " + full);
}

// An object link with the store's identity in the store's letters: the engine gives a URL's host
// in lower case, and the store writes its identity in capitals.
std::string with_store_identity_case(const std::string& text) {
  const std::string prefix = std::string(kObjectLinkScheme) + "://";
  if (text.compare(0, prefix.size(), prefix) != 0) return text;
  std::string out = text;
  for (size_t i = prefix.size(); i < out.size() && out[i] != '/' && out[i] != '?' && out[i] != '#';
       ++i)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

// A notice about a link that was not opened.
void refuse_link(const std::string& why_key, const std::string& what) {
  pf::AlertRequest request;
  request.message = RoridUrov::_("linkNotOpened");
  request.informative = RoridUrov::_(why_key) + "\n" + what;
  request.style = pf::AlertStyle::Warning;
  request.buttons = {RoridUrov::_("OK")};
  pf::Alerts::run(request);
}

// A file link that names no node of the library: opened by the desktop, unless it could run;
// a file outside every folder of the library only once the user agrees.
void open_file_link(const pf::Url& url) {
  const auto path = Categories::to_path(url);
  if (!path || !pf::FileOperations::exists(*path)) {
    refuse_link("linkMissingFile", path.value_or(url.absolute_string()));
    return;
  }
  if (pw::is_runnable_file(*path)) {
    refuse_link("linkRunnableFile", *path);
    return;
  }
  const pf::Url file = pf::Url::file_url(*path);
  if (CollectionSource::sources_for_path(*path).empty()) {
    pf::AlertRequest request;
    request.message = RoridUrov::_("linkOutsideFileQuestion");
    request.informative = RoridUrov::_("linkOutsideFileInfo") + "\n" + *path;
    request.style = pf::AlertStyle::Warning;
    request.buttons = {RoridUrov::_("Open"), RoridUrov::_("Cancel")};
    // The link comes from a note, which may be hostile: Return and Escape open nothing.
    request.default_button = 1;
    if (pf::Alerts::run(request) != 0) return;
  }
  DesktopOpening::open_link(file);
}

}  // namespace

// ---- Making and setting up ---------------------------------------------------------------------

NoteWebView::NoteWebView() : latest_request_(std::make_shared<std::atomic<uint64_t>>(0)) {}

NoteWebView::~NoteWebView() = default;

std::shared_ptr<NoteWebView> NoteWebView::create_instance(const ak::Rect& frame) {
  auto view = std::make_shared<NoteWebView>();
  view->set_frame(frame);
  view->finished_loading_ = true;
  return view;
}

pf::ClassInfo& NoteWebView::klass() {
  static pf::ClassInfo& c = pf::ClassRegistry::define("NoteWebView", &pw::WebView::klass());
  return c;
}

std::weak_ptr<NoteWebView> NoteWebView::weak_self() {
  return std::static_pointer_cast<NoteWebView>(shared_from_this());
}

void NoteWebView::setup(std::weak_ptr<ParentController> parent) {
  auto weak = weak_self();
  set_load_handler([weak](const pw::LoadEvent& event) {
    if (auto self = weak.lock()) self->load_event(event);
  });
  set_navigation_handler([weak](const pw::NavigationAction& action) {
    auto self = weak.lock();
    return self ? self->decide_policy_for_navigation_action(action) : pw::NavigationPolicy::Ignore;
  });
  set_context_menu_filter(&NoteWebView::context_menu_items);
  // The pane keeps the views of the items shown before; their pages need no process meanwhile.
  set_discards_when_hidden(true);
  set_reload_action([weak] {
    if (auto self = weak.lock()) self->reload_context_menu_action();
  });
  set_bridge({[weak](const pf::Value& v) {
                if (auto self = weak.lock()) self->js_log_string(v);
              },
              [weak](const pf::Value& v) {
                auto self = weak.lock();
                return self ? self->js_checkbox_clicked(v) : false;
              },
              [weak] {
                if (auto self = weak.lock())
                  App::notification_center().post(kPagePainted, pf::Value(self));
              }});
  parent_controller_ = std::move(parent);
}

// ---- Display requests ---------------------------------------------------------------------------

void NoteWebView::display_data(const Data& data, const NodePtr& base_item) {
  start_request(data, base_item, false);
}

void NoteWebView::display_data_sync(const Data& data, const NodePtr& base_item) {
  start_request(data, base_item, true);
}

bool NoteWebView::display_data_with_wait(const Data& data) {
  // Built on its queue like any request, so that a page that takes long to build holds the main
  // thread no longer than the wait's limit; the wait covers the build and the load.
  display_data(data);
  if (!wait_until_shown())
    logger().error("The page was not shown in time; it goes on in the background");
  finished_loading_ = true;
  return true;
}

bool NoteWebView::wait_until_shown() {
  auto self = weak_self();
  QDeadlineTimer deadline(static_cast<qint64>(pw::WebView::load_wait_limit() * 1000));
  while (!(finished_loading_ && !is_loading())) {
    if (deadline.hasExpired()) return false;
    QEventLoop loop;
    waiting_loop_ = &loop;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())), &loop,
                       &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (self.expired()) return false;  // the view went while the loop ran
    waiting_loop_ = nullptr;
  }
  return true;
}

void NoteWebView::wake_wait() {
  if (waiting_loop_) waiting_loop_->quit();
}

void NoteWebView::start_request(const Data& data, const NodePtr& base_item, bool sync) {
  finished_loading_ = false;
  cursor_line_number_.reset();
  const std::optional<std::string> base_path = NoteWebView::base_path(data, base_item);
  const uint64_t number = ++requests_;
  latest_request_->store(number);

  // The note's pending line serves this request only; it is taken here, on the main thread.
  std::optional<int64_t> cursor_line;
  if (const auto* note = std::get_if<std::shared_ptr<Note>>(&data); note && *note) {
    cursor_line = (*note)->cursor_line_number();
    (*note)->set_cursor_line_number(std::nullopt);
  }

  // The page as the view loads it, made here or on a queue of its own.
  auto build = [bridge = has_bridge()](const Data& found) {
    BuiltPage page = create_html(found);
    page.html = prepared_page(std::move(page.html), bridge);
    return page;
  };
  if (sync) {
    std::optional<BuiltPage> page;
    std::string error;
    try {
      page = build(data);
    } catch (const std::exception& e) {
      error = e.what();
    }
    build_finished(number, std::move(page), base_path, cursor_line, error);
    return;
  }

  // Off the main thread: on a serial queue of its own, inside a background store context, with
  // the data's nodes looked up there again by their identities (a note that is gone fails the
  // build); the page, or the reason, comes back on the main thread.
  auto latest = latest_request_;
  auto weak = weak_self();
  const DataIdentity identity = identity_of(data);
  pf::DispatchQueue::create(kQueueLabel)->async([=] {
    auto deliver = [=](std::optional<BuiltPage> page, std::string error) {
      pf::DispatchQueue::main()->async([=, page = std::move(page)]() mutable {
        if (auto self = weak.lock())
          self->build_finished(number, std::move(page), base_path, cursor_line, error);
      });
    };
    try {
      ZOQ::zoq()->background([=] {
        // A later request of this view has come: its page is the one to show.
        if (latest->load() != number) return;
        std::optional<BuiltPage> page;
        std::string error;
        try {
          page = build(data_from(identity));
        } catch (const std::exception& e) {
          error = e.what();
          page.reset();
        }
        deliver(std::move(page), std::move(error));
      });
    } catch (const std::exception& e) {
      deliver(std::nullopt, e.what());
    }
  });
}

void NoteWebView::build_finished(uint64_t number, std::optional<BuiltPage> page,
                                 const std::optional<std::string>& base_path,
                                 std::optional<int64_t> cursor_line, const std::string& error) {
  if (number != requests_) return;  // overtaken by a later request
  if (!page) {
    logger().error("The page could not be built: ", error);
    finished_loading_ = true;
    wake_wait();
    return;
  }
  cursor_line_number_ = cursor_line;
  if (page->source && page_source_ && page->source->note_id == page_source_->note_id &&
      is_showing_current_page()) {
    load_keeping_place(number, std::move(*page), base_path);
    return;
  }
  kept_offset_.reset();
  load_built_page(std::move(page->html), base_path, std::move(page->source));
}

void NoteWebView::load_keeping_place(uint64_t number, BuiltPage page,
                                     const std::optional<std::string>& base_path) {
  struct Pending {
    BuiltPage page;
    std::optional<std::string> base_path;
    bool done = false;
  };
  auto pending = std::make_shared<Pending>(Pending{std::move(page), base_path});
  auto weak = weak_self();
  auto load = [weak, number, pending](std::optional<std::pair<int64_t, int64_t>> offset) {
    if (pending->done) return;
    pending->done = true;
    auto self = weak.lock();
    if (!self || number != self->requests_) return;  // a later request loads its own page
    self->kept_offset_ = offset;
    self->load_built_page(std::move(pending->page.html), pending->base_path,
                          std::move(pending->page.source));
  };
  evaluate("[window.scrollX, window.scrollY]", [load](const pf::Value& answer) {
    std::optional<std::pair<int64_t, int64_t>> offset;
    if (answer.is_array() && answer.as_array().size() == 2 && answer.as_array()[0].is_number() &&
        answer.as_array()[1].is_number())
      offset = std::make_pair(std::llround(answer.as_array()[0].as_number()),
                              std::llround(answer.as_array()[1].as_number()));
    load(offset);
  });
  // A page that does not answer (its renderer gone) does not hold the new one back.
  QTimer::singleShot(kPlaceReadLimitMs, engine_view(), [load] { load(std::nullopt); });
}

NoteWebView::BuiltPage NoteWebView::create_html(const Data& data) {
  BuiltPage built;
  if (const auto* note = std::get_if<std::shared_ptr<Note>>(&data); note && *note) {
    // The text is read before the page is built: a change in between makes the page newer than
    // the text kept for it, never older, so a task box is never toggled on a text not shown.
    const std::string text = (*note)->content(true);
    built.source = PageSource{(*note)->object_id_string(), text,
                              NotePageLines::front_matter_lines(text)};
  }
  built.html = build_page(data);
  return built;
}

std::string NoteWebView::build_page(const Data& data) {
  if (const auto* note = std::get_if<std::shared_ptr<Note>>(&data))
    return *note ? NodePages::build_html(NodePtr(*note))
                 : HtmlTemplate::build_html(HtmlTemplate::ItemRef());
  if (const auto* nodes = std::get_if<std::vector<NodePtr>>(&data))
    return NodePages::build_html(*nodes);
  return HtmlTemplate::build_html(HtmlTemplate::Subject(std::get<std::string>(data)));
}

std::optional<std::string> NoteWebView::base_path(const Data& data, const NodePtr& base_item) {
  if (base_item) return NodePages::base_path(base_item);
  if (const auto* note = std::get_if<std::shared_ptr<Note>>(&data))
    return NodePages::base_path(NodePtr(*note));
  if (const auto* nodes = std::get_if<std::vector<NodePtr>>(&data))
    return NodePages::base_path(*nodes);
  return std::nullopt;  // Markdown text has no folder of its own
}

void NoteWebView::load_html(const std::string& page, const std::optional<std::string>& base_path) {
  load_built_page(prepared_page(std::string(page), has_bridge()), base_path, std::nullopt);
}

void NoteWebView::load_built_page(std::string prepared,
                                  const std::optional<std::string>& base_path,
                                  std::optional<PageSource> source) {
  page_request_ = requests_;
  page_source_ = std::move(source);
  kept_headers_.reset();
  kept_background_color_.reset();
  load_prepared_html(std::move(prepared), base_path);
}

void NoteWebView::page_text_changed(std::string text) {
  if (!page_source_) return;
  page_source_->front_matter_lines = NotePageLines::front_matter_lines(text);
  page_source_->text = std::move(text);
}

// ---- Loading and the finish steps ---------------------------------------------------------------

void NoteWebView::load_event(const pw::LoadEvent& event) {
  wake_wait();
  if (event.is_current) {
    switch (event.kind) {
      case pw::LoadEvent::Kind::Started:
        finished_loading_ = false;
        break;
      case pw::LoadEvent::Kind::Finished:
        finish_steps();
        break;
      case pw::LoadEvent::Kind::Failed:
        if (!event.was_stopped) log_failure(event);
        finished_loading_ = true;
        break;
    }
    return;
  }
  // Pages that are not the latest: a refused or replaced navigation stops without a word.
  if (event.kind == pw::LoadEvent::Kind::Failed && !event.was_stopped) log_failure(event);
}

namespace {

pf::Array header_records(const pf::Value& answer) {
  pf::Array list;
  if (answer.is_array())
    for (const auto& item : answer.as_array())
      if (item.is_dictionary()) list.push_back(item);
  return list;
}

}  // namespace

void NoteWebView::finish_steps() {
  finished_loading_ = true;
  if (is_showing_current_page()) {
    auto weak = weak_self();
    const uint64_t load = current_load();
    evaluate("background_color()", [weak, load](const pf::Value& answer) {
      auto self = weak.lock();
      if (!self || self->current_load() != load || !answer.is_string()) return;
      self->kept_background_color_ = answer.as_string();
      Preferences::set_html_theme_background_color(answer.as_string());
    });
    if (g_script_sink) g_script_sink->push_back("background_color()");
    if (page_source_) {
      evaluate("headers()", [weak, load](const pf::Value& answer) {
        auto self = weak.lock();
        if (self && self->current_load() == load) self->kept_headers_ = header_records(answer);
      });
      if (g_script_sink) g_script_sink->push_back("headers()");
    }
  }
  // An anchor or a line asked for wins over the place kept from the page before.
  const auto kept = std::exchange(kept_offset_, std::nullopt);
  auto* delegate = App::delegate();
  if (delegate && delegate->request_anchor()) {
    scroll_to_anchor(*delegate->request_anchor());
    delegate->set_request_anchor(std::nullopt);
    return;
  }
  if (cursor_line_number_) {
    const int64_t front_matter = page_source_ ? page_source_->front_matter_lines : 0;
    scroll_to_line(NotePageLines::page_line_for_cursor_line(*cursor_line_number_, front_matter));
    cursor_line_number_.reset();
    return;
  }
  if (kept)
    run_script("window.scrollTo(" + std::to_string(kept->first) + ", " +
               std::to_string(kept->second) + ")");
}

// ---- The page script ----------------------------------------------------------------------------

void NoteWebView::record_scripts_for_testing(std::vector<std::string>* sink) {
  g_script_sink = sink;
}

void NoteWebView::run_script(const std::string& script) {
  if (!is_showing_current_page()) return;
  if (g_script_sink) g_script_sink->push_back(script);
  evaluate(script);
}

void NoteWebView::update_preview_noscroll(bool flag) {
  run_script(flag ? "enable_preview_noscroll()" : "disable_preview_noscroll()");
}

void NoteWebView::scroll_to_line(int64_t page_line) {
  run_script("scroll_to_line(" + std::to_string(page_line) + ")");
}

void NoteWebView::scroll_to_anchor(const std::string& anchor) {
  run_script("scroll_to_anchor(" + pw::script_string_literal(anchor) + ")");
}

pf::Array NoteWebView::headers() {
  if (!is_showing_current_page()) return {};
  if (kept_headers_) return *kept_headers_;
  if (g_script_sink) g_script_sink->push_back("headers()");
  const auto answer = evaluate_and_wait("headers()");
  return answer ? header_records(*answer) : pf::Array{};
}

std::optional<std::string> NoteWebView::background_color() {
  if (!is_showing_current_page()) return std::nullopt;
  if (kept_background_color_) return kept_background_color_;
  const auto answer = evaluate_and_wait("background_color()");
  if (!answer || !answer->is_string()) return std::nullopt;
  return answer->as_string();
}

// ---- Links ----------------------------------------------------------------------------------------

pw::NavigationPolicy NoteWebView::decide_policy_for_navigation_action(
    const pw::NavigationAction& action) {
  const bool object_link = action.url.compare(0, kObjectLinkScheme.size() + 1,
                                              std::string(kObjectLinkScheme) + ":") == 0;
  switch (action.type) {
    case pw::NavigationType::LinkClicked:
      break;
    case pw::NavigationType::FormSubmitted:
    case pw::NavigationType::BackForward:
    case pw::NavigationType::Reload:
    case pw::NavigationType::FormResubmitted:
      return pw::NavigationPolicy::Use;
    case pw::NavigationType::Other:
      if (!object_link) return pw::NavigationPolicy::Use;
      break;
  }
  // Link processing runs once the engine has had its answer: it may ask the user.
  auto weak = weak_self();
  const std::string url = action.url;
  pf::DispatchQueue::main()->async([weak, url] {
    if (auto self = weak.lock()) self->process_link_clicked(url);
  });
  return pw::NavigationPolicy::Ignore;
}

void NoteWebView::process_link_clicked(const std::string& link) {
  const std::string text = with_store_identity_case(link);
  const auto url = pf::Url::from_string(text);
  if (!url || url->scheme().empty()) {
    refuse_link("linkNotAddress", text);
    return;
  }
  const std::string& absolute = url->absolute_string();
  const std::string path = absolute.substr(0, absolute.find('?'));
  const pf::Dictionary query = Categories::query_hash(*url);
  auto record = [&](const std::string& record_path) {
    return pf::Value(pf::Dictionary{{"url", pf::Value(absolute)},
                                    {"path", pf::Value(record_path)},
                                    {"query", pf::Value(query)}});
  };
  const std::string& scheme = url->scheme();
  if (scheme == kObjectLinkScheme) {
    const pf::Value cmd = query.get("cmd");
    if (cmd == pf::Value("edit"))
      App::notification_center().post("WebViewCmdEditItem", record(path));
    else if (cmd == pf::Value("show"))
      App::notification_center().post("WebViewCmdShowItem", record(path));
    return;
  }
  if (scheme == "file") {
    const NodeLookupResult found =
        CollectionSource::find_node_by_path_in_library(Categories::Location(*url));
    if (found.node) {
      App::notification_center().post("WebViewCmdShowItem",
                                       record(found.node->object_id_string()));
      return;
    }
    open_file_link(*url);
    return;
  }
  if (scheme == "http" || scheme == "https" || scheme == "mailto") {
    // Where no program answers (no browser, no mail program), an alert says so and gives the
    // address: the click did nothing visible.
    DesktopOpening::open_link(*url);
    return;
  }
  refuse_link("linkUnknownKind", absolute);
}

std::vector<int> NoteWebView::context_menu_items(const std::vector<int>& default_tags) {
  std::vector<int> kept;
  for (int tag : default_tags) {
    if (tag == pw::menu_tag::kOpenLinkInNewWindow || tag == pw::menu_tag::kDownloadLinkToDisk ||
        tag == pw::menu_tag::kOpenImageInNewWindow || tag == pw::menu_tag::kDownloadImageToDisk)
      continue;
    kept.push_back(tag);
  }
  return kept;
}

void NoteWebView::reload_context_menu_action() {
  App::notification_center().post("RefreshCurrentHTMLViewBustCache");
}

// ---- The bridge -----------------------------------------------------------------------------------

void NoteWebView::js_log_string(const pf::Value& value) {
  pf::Log::nslog("JavaScript: " + (value.is_string() ? value.as_string() : value.to_s()));
}

bool NoteWebView::js_checkbox_clicked(const pf::Value& value) {
  auto parent = parent_controller_.lock();
  if (!parent) return false;
  std::optional<int64_t> page_line;
  if (value.is_number())
    page_line = NotePageLines::line_index_from(value.as_number());
  else if (value.is_string())
    page_line = NotePageLines::line_index_from(std::string_view(value.as_string()));
  if (!page_line || !page_source_) return false;
  return parent->checkbox_clicked(
      NotePageLines::note_line_for_page_line(*page_line, page_source_->front_matter_lines));
}
