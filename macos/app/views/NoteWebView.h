#pragma once
// The preview's web view ("NoteWebView"): shows the page of a note, of a folder's children, or of
// Markdown text with its note as base, and is the application's door into the shown page (the
// page script's functions, its links, its context menu, its bridge).
//
// Display requests are numbered per view; only the latest one's page is loaded, whatever order
// the builds end in, and a build that a later request has already overtaken is skipped. The page
// is built on a new serial queue per request, inside a background store context that looks the
// nodes up again by their identities (nothing of the main context's objects is read off the main
// thread); the note's pending cursor line is taken on the main thread when the request is made
// and travels with the page. A build that fails, or a failed load of the latest page, is logged
// and ends the wait (`finished_loading` becomes true), so later refreshes are not held back;
// other failures (frames, pages that are not the latest) are only logged.
//
// A new page of the note already shown (its file changed on disk, the page shown again after a
// change) keeps the reader's place: the shown page's scroll offset is read before the new page is
// loaded and given back once it has loaded, unless a line or an anchor was asked for.
//
// The page's lines are counted without the note's front matter; the pending cursor line and the
// task boxes' lines are converted through NotePageLines, with what the shown page was built from
// (its `page_source`).
//
// Links: object links post "WebViewCmdShowItem"/"WebViewCmdEditItem" (record: "url" as text,
// "path", "query"); file links to library nodes post "WebViewCmdShowItem"; other links open in
// other programs only for http, https and mailto; a file outside the library's folders is opened
// only after the user agrees; files that could run as programs never; other schemes and
// addresses that are no URL are refused with a notice.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include <QPointer>

#include "platform/web/WebView.h"

class Note;
class QEventLoop;

class NoteWebView : public platform::web::WebView {
 public:
  // A note, a folder's children (in order), or Markdown text.
  using Data = std::variant<std::shared_ptr<Note>, std::vector<Concerns::NodePtr>, std::string>;

  // What the shown page was built from, for a note's page.
  struct PageSource {
    std::string note_id;
    std::string text;  // the note's whole text as it was read for the build
    int64_t front_matter_lines = 0;
  };

  // A built page.
  struct BuiltPage {
    std::string html;
    std::optional<PageSource> source;
  };

  // The page controller that shows the view and takes its task-box clicks.
  class ParentController {
   public:
    virtual ~ParentController() = default;
    // Toggles the box on the note's line (counted from 0 over the whole text); answers whether
    // the note changed.
    virtual bool checkbox_clicked(int64_t line_index) = 0;
  };

  NoteWebView();
  ~NoteWebView() override;
  static constexpr const char* kQueueLabel = "com.tolvenhart.markdown";
  // Posted with the view when its current page has painted its first frame with its content and
  // the view has drawn it (`WebView::is_current_page_painted`).
  static constexpr const char* kPagePainted = "WebViewPagePainted";

  // A new view with the frame; `finished_loading` is true.
  static std::shared_ptr<NoteWebView> create_instance(const platform::appkit::Rect& frame = {});
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // Takes the navigation, menu and bridge roles and keeps the parent (a folder page has none).
  void setup(std::weak_ptr<ParentController> parent = {});

  bool finished_loading() const { return finished_loading_; }
  void set_finished_loading(bool value) { finished_loading_ = value; }
  // Whether the page of the latest display request has painted its first frame (see
  // `WebView::is_current_page_painted`); false while a later request's page is still to come.
  bool is_page_painted() const { return page_request_ == requests_ && is_current_page_painted(); }

  // ---- Display requests ----
  // Builds off the main thread and loads later; returns at once. The base item, when given,
  // stands for `data` in the base path only.
  void display_data(const Data& data, const Concerns::NodePtr& base_item = nullptr);
  // Builds on the calling thread and starts the load.
  void display_data_sync(const Data& data, const Concerns::NodePtr& base_item = nullptr);
  // A request whose page is built on its queue as `display_data` builds it, then a wait (bounded
  // by the web layer's limit of a load wait, user input left queued) until the page has loaded
  // or failed; `finished_loading` is true afterwards, however it ended. Answers true.
  bool display_data_with_wait(const Data& data);
  // The page of the data, built on the calling thread with the calling thread's nodes, with what
  // it was built from.
  static BuiltPage create_html(const Data& data);
  // The page alone, in the preview's format (the off-screen view's too).
  static std::string build_page(const Data& data);
  // The folder a request's page is loaded against: the base item's when one is given, else the
  // data's (nothing for Markdown text).
  static std::optional<std::string> base_path(const Data& data,
                                              const Concerns::NodePtr& base_item = nullptr);
  void load_html(const std::string& page, const std::optional<std::string>& base_path = {});
  // The same for a page already prepared for the web layer, with what it was built from.
  void load_built_page(std::string prepared_page, const std::optional<std::string>& base_path,
                       std::optional<PageSource> source);

  // ---- The page script's functions (on the shown page only) ----
  // After each load of a note's page its headings and background colour are asked for and kept;
  // `headers` and `background_color` answer what was kept, and ask the page (waiting for its
  // answer, bounded) only while nothing is kept yet.
  void update_preview_noscroll(bool flag);
  // Scrolls to the page line (from 0) of the rendered note.
  void scroll_to_line(int64_t page_line);
  void scroll_to_anchor(const std::string& anchor);
  // The page's Header records ("tag", "content", "id"); empty when the page gave none.
  platform::foundation::Array headers();
  std::optional<std::string> background_color();

  const std::optional<PageSource>& page_source() const { return page_source_; }
  // The shown page now stands for this text of its note (a task box toggled on it in place).
  void page_text_changed(std::string text);
  // The pending line (counted from 1 over the whole note) to show once the page has loaded.
  std::optional<int64_t> cursor_line_number() const { return cursor_line_number_; }

  // ---- Links, menu and bridge ----
  platform::web::NavigationPolicy decide_policy_for_navigation_action(
      const platform::web::NavigationAction& action);
  void process_link_clicked(const std::string& url);
  // The default items' tags without those that open or download elsewhere.
  static std::vector<int> context_menu_items(const std::vector<int>& default_tags);
  void reload_context_menu_action();
  void js_log_string(const platform::foundation::Value& value);
  bool js_checkbox_clicked(const platform::foundation::Value& value);

  // Tests: every page-script text the views send is appended to the list while it is set.
  static void record_scripts_for_testing(std::vector<std::string>* sink);

 private:
  struct Request;
  void start_request(const Data& data, const Concerns::NodePtr& base_item, bool sync);
  void build_finished(uint64_t number, std::optional<BuiltPage> page,
                      const std::optional<std::string>& base_path,
                      std::optional<int64_t> cursor_line, const std::string& error);
  // Reads the shown page's scroll offset, then loads the page (the latest request's only) and
  // keeps the offset for the end of its load.
  void load_keeping_place(uint64_t number, BuiltPage page,
                          const std::optional<std::string>& base_path);
  void load_event(const platform::web::LoadEvent& event);
  void finish_steps();
  bool wait_until_shown();
  void wake_wait();
  void run_script(const std::string& script);
  std::weak_ptr<NoteWebView> weak_self();

  bool finished_loading_ = true;
  std::weak_ptr<ParentController> parent_controller_;
  std::optional<int64_t> cursor_line_number_;
  std::optional<PageSource> page_source_;  // of the latest page loaded
  // The scroll offset (x, y) to give back when the latest page has loaded.
  std::optional<std::pair<int64_t, int64_t>> kept_offset_;
  std::optional<platform::foundation::Array> kept_headers_;
  std::optional<std::string> kept_background_color_;
  QPointer<QEventLoop> waiting_loop_;
  uint64_t requests_ = 0;
  uint64_t page_request_ = 0;  // the request whose page was loaded last
  std::shared_ptr<std::atomic<uint64_t>> latest_request_;
};
