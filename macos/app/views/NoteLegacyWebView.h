#pragma once
// The off-screen page view ("NoteLegacyWebView"): the preview's page of an item for printing and
// the PDF and web-archive exports, built on the calling (main) thread and loaded. It has none of
// the preview's interaction: no bridge, no link handling of its own (clicked links load nothing),
// no scroll restoring, and it never takes the note's pending cursor line. Its one page-script call
// asks whether the page's mathematics is typeset: a page is printed or archived only once it is,
// since the typesetter goes on working after the load has ended. Failed loads are logged.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "macos/app/views/NoteWebView.h"
#include "platform/web/WebView.h"

class NoteLegacyWebView : public platform::web::WebView {
 public:
  NoteLegacyWebView();
  static std::shared_ptr<NoteLegacyWebView> make(const platform::appkit::Rect& frame = {});
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  bool finished_loading() const { return finished_loading_; }
  void set_finished_loading(bool value) { finished_loading_ = value; }
  // What the engine said of the current page's failed load (empty while none failed).
  const std::string& failure_description() const { return failure_description_; }

  // Whether the pages it is given go on paper (printing and the PDF export): a folder's tiles are
  // then shown whole, without the links to the application's commands (`HtmlTemplate::
  // standalone_page`); otherwise (the web archive) the page is the preview's as built. False by
  // default.
  void set_for_paper(bool for_paper) { for_paper_ = for_paper; }

  // Builds the page on the calling thread and starts its load (base path from the base item when
  // one is given, else from the data).
  void display_data_sync(const NoteWebView::Data& data,
                         const Concerns::NodePtr& base_item = nullptr);
  // The page in the preview's format, made for paper when the view is; the note's pending cursor
  // line is left alone.
  std::string create_html(const NoteWebView::Data& data) const;
  void load_html(const std::string& page, const std::optional<std::string>& base_path = {});

  // How the page's mathematics stands after the load: none on the page, typeset, or not typeset
  // (the typesetter never ran, or had not finished within the limit).
  enum class MathOutcome { None, Typeset, Failed, TimedOut };
  // Once the loaded page's typesetter has typeset its first pass (as the page script tells), or
  // the limit has passed, `done` gets how it stands, on the main thread; the event loop goes on
  // meanwhile. Never after the view has gone.
  void when_math_typeset(double limit_seconds, std::function<void(MathOutcome)> done);
  // The same, waiting: the event loop runs without user input until the answer or the limit.
  MathOutcome wait_for_math_typeset(double limit_seconds);

 private:
  bool finished_loading_ = false;
  std::string failure_description_;
  bool for_paper_ = false;
};
