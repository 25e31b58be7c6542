#pragma once
// The off-screen page view ("NoteLegacyWebView"): the preview's page of an item for printing and
// the PDF and web-archive exports, built on the calling (main) thread and loaded, or built off the
// main thread as the preview builds its pages (printing, whose dialog is up meanwhile). It has none
// of the preview's interaction: no bridge, no link handling of its own (clicked links load
// nothing), no scroll restoring, and it never takes the note's pending cursor line. Its one
// page-script call asks whether the page's mathematics is typeset: a page is printed or archived
// only once it is, since the typesetter goes on working after the load has ended. Failed loads
// are logged.

#include <cstdint>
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

  // Builds the page on the calling thread and starts its load (base path from the base item when
  // one is given, else from the data).
  void display_data_sync(const NoteWebView::Data& data,
                         const Concerns::NodePtr& base_item = nullptr);
  // Builds the page off the main thread, as the preview builds its pages, and starts its load on
  // the main thread; `started` then gets nothing, or the reason the page could not be built (it is
  // kept as the failure's description, and nothing loads). A later request of the view replaces
  // this one, whose page is then never loaded and whose `started` is not called.
  void display_data_in_background(const NoteWebView::Data& data,
                                  std::function<void(std::optional<std::string>)> started);
  // The page in the preview's format, as it leaves the application (whole folder tiles, no links
  // to the application's commands); the note's pending cursor line is left alone.
  static std::string create_html(const NoteWebView::Data& data);
  void load_html(const std::string& page, const std::optional<std::string>& base_path = {});

  // How the page's mathematics stands after the load: none on the page, typeset, or not typeset
  // (the typesetter never ran, or had not finished within the limit).
  enum class MathOutcome { None, Typeset, Failed, TimedOut };
  // Once the loaded page's typesetter has typeset its first pass (as the page script tells), or
  // the limit has passed, `done` gets how it stands, on the main thread; the event loop goes on
  // meanwhile. Never after the view has gone.
  void when_math_typeset(double limit_seconds, std::function<void(MathOutcome)> done);

 private:
  bool finished_loading_ = false;
  std::string failure_description_;
  uint64_t requests_ = 0;
};
