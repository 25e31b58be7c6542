#pragma once
// A web view: a view (class "WebView") that shows pages of the page server and tells its owner
// what happens in them. Pages are loaded by text: `load_html` publishes the text under a fresh
// token (see PageServer.h) and loads its address; every load has a number, and the latest one is
// the view's current load. Events of earlier loads (a page replaced before it finished) arrive
// marked as not current, so an owner that numbers its requests never mistakes an old page's end
// for the new page's.
//
// What the owner decides, through handlers set before the first load:
// - navigation: every navigation the page proposes (link clicks, form submissions, history moves,
//   reloads, frames, redirects) is put to the navigation handler with one of six types; the view
//   loads it only when the handler answers `Use` and the address can be loaded in a view
//   (our published pages, the web, "about:"); everything else (other schemes, unknown or not) is
//   never handed to the desktop from here. Addresses of the page scheme that stand for files
//   reach the handler as their "file:" URLs. The view's own loads are never put to it.
// - the context menu: the engine's standard items with the platform's tags; the filter chooses
//   which stay, and the Reload item runs the reload action instead of reloading. Items that
//   make no sense for pages that are loaded once by address (back, forward, view source, save
//   page, inspect) never appear.
// - the page's bridge: with bridge handlers set, pages get the object "Cocoa" through the web
//   channel (main frame only; Qt's "qwebchannel.js" is linked from the page head). Its calls are
//   answered only while the main frame shows the view's current page: a page that a form or
//   redirect brought in, or a frame, never reaches the handlers. The object offers exactly
//   `log`, `checkboxClicked` and `pagePainted` (the page's word that a frame with its content has
//   been painted); whatever else the channel makes callable does nothing.
//
// Drops onto the view are refused. Page scripts run in the page's main world; their answers come
// back as `pf::Value`s (numbers with an integral value as integers).
//
// Everything runs on the main thread. Handlers are called from the engine's events: an exception
// that escapes one is logged there and goes no further.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/appkit/Responder.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Value.h"

class QWebEngineView;

namespace platform::foundation {
class PrintInfo;
}

namespace platform::web {

namespace ak = platform::appkit;
namespace pf = platform::foundation;

// The navigation types with the platform's values.
enum class NavigationType : int {
  LinkClicked = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = 5,
};

struct NavigationAction {
  std::string url;  // page-scheme addresses of files as their "file:" URL
  NavigationType type = NavigationType::Other;
  bool is_main_frame = true;
};

enum class NavigationPolicy { Use, Ignore };

struct LoadEvent {
  enum class Kind { Started, Finished, Failed };
  Kind kind = Kind::Started;
  uint64_t load = 0;        // the number of the load, 0 for a page that is none of ours
  bool is_current = false;  // the view's latest load
  std::string url;
  // For failures: what the engine says, and whether the load was only stopped (replaced by
  // another navigation, or stopped by the owner).
  std::string description;
  std::string reason;
  int error_code = 0;
  bool was_stopped = false;
};

// How waiting for a load ended.
enum class LoadOutcome { Finished, Failed, TimedOut };

// What the loaded page gave when it was turned into a PDF, a web archive or a print job: its
// bytes (a PDF, an MHTML archive; nothing for a print job), or why not.
struct PageOutput {
  bool ok = false;
  std::string bytes;
  std::string error;
};

// Context-menu items by the platform's tags.
namespace menu_tag {
inline constexpr int kOpenLinkInNewWindow = 1;
inline constexpr int kDownloadLinkToDisk = 2;
inline constexpr int kCopyLinkToClipboard = 3;
inline constexpr int kOpenImageInNewWindow = 4;
inline constexpr int kDownloadImageToDisk = 5;
inline constexpr int kCopyImageToClipboard = 6;
inline constexpr int kCopy = 8;
inline constexpr int kReload = 12;
inline constexpr int kCut = 13;
inline constexpr int kPaste = 14;
// Items the platform has no tag for: this plus the engine's own action number.
inline constexpr int kOtherBase = 2000;
}  // namespace menu_tag

struct BridgeHandlers {
  std::function<void(const pf::Value&)> log;
  std::function<bool(const pf::Value&)> checkbox_clicked;
  // The current page said it has painted a frame with its content, and the view has drawn it
  // since (or did not draw within half a second); `is_current_page_painted` is true from
  // then on. Once a load.
  std::function<void()> page_painted;
};

// The shown page answers the menu bar's Copy (while the page has a selection) and Select All
// (while it shows a page), as the engine's own keys do there.
class WebView : public ak::View, public ak::Responder {
 public:
  WebView();
  ~WebView() override;
  static std::shared_ptr<WebView> make(const ak::Rect& frame = {});
  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }

  // ---- Loading ----
  // The page text as it is published (`platform::web::prepared_page`, PageText.h). Safe on any
  // thread.
  static std::string prepared_page(std::string page, bool with_bridge);
  // Publishes the page (after `prepared_page`) and loads it with the folder as base (nothing:
  // the resources folder); the previous page's token is withdrawn. Answers the load's number.
  uint64_t load_html(std::string_view page, const std::optional<std::string>& base_path);
  uint64_t load_prepared_html(std::string prepared_page,
                              const std::optional<std::string>& base_path);
  // The latest load's number (0 before the first).
  uint64_t current_load() const;
  // True from `load_html` until the current load has finished or failed.
  bool is_loading() const;
  // Stops the current load (it fails as stopped) and withdraws the page.
  void close();
  // Whether the main frame shows the current load's page.
  bool is_showing_current_page() const;
  // Whether the current load's page said over the bridge that it has painted a frame with its
  // content, and the view has drawn that frame since (see `BridgeHandlers::page_painted`).
  bool is_current_page_painted() const;
  std::string main_frame_url() const;

  // Runs the event loop, without user input (which stays queued for afterwards), until the
  // current load has ended or the limit has passed; answers at once when nothing loads.
  LoadOutcome wait_for_load(std::optional<double> limit_seconds = std::nullopt);
  static constexpr double kDefaultLoadWaitSeconds = 30;
  // The limit of waits that give none.
  static double load_wait_limit();
  // Tests: that limit (nothing: back to the default).
  static void set_load_wait_limit_for_testing(std::optional<double> seconds);

  // ---- Output of the loaded page ----
  // Each answers once the engine has answered or the limit has passed, running the event loop
  // without user input meanwhile; nothing is written anywhere.
  //
  // The page paginated as PDF on the print information's paper, orientation and margins (its
  // pages only, when the job settings name a range). The engine lays the page out anew at the
  // printable width for this. It paints the page's background only behind the page's content
  // (inside the margins, and on the last sheet down to the document's end): every sheet is then
  // filled to its edges with the page's background colour (the root element's, else the body's),
  // so that a page of a dark theme is dark to the sheet's edges while its text keeps the margins.
  PageOutput pdf_data(const platform::foundation::PrintInfo& info,
                      std::optional<double> limit_seconds = std::nullopt);
  // The page as a web archive (MHTML): the page and what it loaded from the page server.
  PageOutput web_archive(std::optional<double> limit_seconds = std::nullopt);
  // The page printed on the printer that the print information names (the default printer
  // when it names none or one that is gone), with its paper, orientation, margins, copies and
  // pages. A save job is no printer's: ask `pdf_data` for its file's bytes instead. Once the
  // engine has begun, the job cannot be called back.
  PageOutput print(const platform::foundation::PrintInfo& info,
                   std::optional<double> limit_seconds = std::nullopt);
  static constexpr double kDefaultOutputWaitSeconds = 120;

  // ---- Handlers ----
  void set_navigation_handler(std::function<NavigationPolicy(const NavigationAction&)> handler);
  void set_load_handler(std::function<void(const LoadEvent&)> handler);
  // Given the tags of the standard items in order, answers those to show (in that order).
  void set_context_menu_filter(std::function<std::vector<int>(const std::vector<int>&)> filter);
  void set_reload_action(std::function<void()> action);
  // Pages loaded from now on get the bridge.
  void set_bridge(BridgeHandlers handlers);
  bool has_bridge() const;

  // ---- Scripts ----
  // Runs the script in the main frame; `done` gets its answer (nil when it failed or the page
  // went away before answering it, in which case `done` may also never run).
  void evaluate(const std::string& script, std::function<void(const pf::Value&)> done = {});
  // Runs the script and waits for its answer (the event loop runs without user input meanwhile);
  // nothing when no answer came within the limit.
  std::optional<pf::Value> evaluate_and_wait(const std::string& script, double limit_seconds = 5);
  // The last answer of a polled script (nothing when none came) and whether it was accepted.
  struct PolledAnswer {
    std::optional<pf::Value> value;
    bool accepted = false;
  };
  // Runs the script again every `interval_seconds` until `accept` takes its answer or the limit
  // has passed, without waiting: `done` gets the outcome on the main thread, once, never after
  // the view has gone.
  void poll_until(const std::string& script, std::function<bool(const pf::Value&)> accept,
                  double limit_seconds, std::function<void(PolledAnswer)> done,
                  double interval_seconds = 0.1);

  // ---- Hidden pages ----
  // With this set, a page that was shown and then stays hidden for `kDiscardDelaySeconds` (its
  // view out of every shown window, not loading, nobody waiting on it) is discarded: the engine lets go of its page
  // process and keeps only its address and history. Shown again, the page comes back from the
  // page server under the same address, its scroll position restored by the engine; a load into
  // a discarded page brings it back first. A page never shown is left alone. Off by default.
  void set_discards_when_hidden(bool discards);
  bool is_discarded() const;
  static constexpr double kDiscardDelaySeconds = 1.5;

  // ---- Pages that are never on screen ----
  // With this set, the page counts as shown, to the engine and to its scripts (the page
  // visibility API), although its view is in no window on screen: the engine runs its timers at
  // their pace instead of waking a hidden page once a second (a typesetter that yields between
  // formulas took a second a formula there). For pages made to be printed or archived. Off by
  // default.
  void set_shown_off_screen(bool shown);

  // The colour the view shows where no page covers it.
  void set_page_background_color(const pf::Color& color);

  // ---- The standard edits the page takes ----
  bool responds_to_action(const std::string& action) const override;
  bool validate_user_interface_item(ak::UserInterfaceItem& item) override;
  void perform_action(const std::string& action, ak::UserInterfaceItem& sender) override;

  // ---- For the platform and tests ----
  QWebEngineView* engine_view() const;
  // The tags of the items the filter keeps from the given standard items.
  std::vector<int> filtered_menu_tags(const std::vector<int>& tags) const;
  void run_reload_action() const;
  // What a page-scheme navigation request answers, as the engine asks it.
  bool decide_navigation(const std::string& url, NavigationType type, bool is_main_frame,
                         bool is_own_load);

  struct State;  // the web layer's own

 private:
  explicit WebView(std::shared_ptr<State> state);
  // What `pdf_data` and `print` wait for: they return at once and hand the outcome to `done` on
  // the main thread, once, and never after the view has gone (before they return when there is
  // nothing to wait for).
  void request_pdf_data(const platform::foundation::PrintInfo& info,
                        std::function<void(PageOutput)> done,
                        std::optional<double> limit_seconds = std::nullopt);
  void request_print(const platform::foundation::PrintInfo& info,
                     std::function<void(PageOutput)> done,
                     std::optional<double> limit_seconds = std::nullopt);
  std::shared_ptr<State> state_;
};

}  // namespace platform::web
