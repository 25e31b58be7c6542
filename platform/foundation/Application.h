#pragma once
// The application object and the interface of its delegate.
//
// `ApplicationDelegate` is what the rest of the system may ask of the application delegate (the
// document package, alerts, the version text, the main window and controllers, modal state). The
// application's own delegate implements it; tests install a recording one. Every operation has a
// harmless default so that partial delegates (and the early launch) work.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

// Classes of the application that the delegate hands out; declared here, defined by their owners.
class DocumentPackage;
class MainController;
class MainWindow;
class WindowController;

namespace platform::foundation {

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate();

  // The single library package, made at launch and cleared at quit.
  virtual DocumentPackage* document_package() const { return nullptr; }
  // A modal informational alert; returns when the user dismisses it.
  virtual void show_alert(const std::string& message,
                          const std::optional<std::string>& informative = std::nullopt);
  // "<short version> (<build number>)".
  virtual std::string version_string() const;
  virtual MainWindow* main_window() const { return nullptr; }
  virtual MainController* main_controller() const { return nullptr; }
  virtual WindowController* window_controller() const { return nullptr; }
  // The anchor ("#" and a fragment) the next shown page should scroll to, if any.
  virtual std::optional<std::string> request_anchor() const { return request_anchor_; }
  virtual void set_request_anchor(std::optional<std::string> anchor) {
    request_anchor_ = std::move(anchor);
  }
  // True while a save-changes sheet or an export panel runs.
  virtual bool operate_modally() const { return operate_modally_; }
  virtual void set_operate_modally(bool value) { operate_modally_ = value; }
  // Whether closing the application's last open window quits it: the window's close then asks to
  // terminate, as Quit does.
  virtual bool application_should_terminate_after_last_window_closed() const { return false; }
  // True when this build offers the software-update checker (never in this build).
  virtual bool is_enable_update_checker() const { return false; }

  // The window's title follows what the content area shows: a text becomes the title; a node (an
  // object value) makes the window stand for its file, with its last change as subtitle.
  virtual void update_toolbar_title(const Value& /*text_or_node*/) {}
  // The toolbar's edit button follows the editor: "show_document", "disable", "start_editing",
  // "stop_editing", "document_dirty" or "document_clean", with the note when one is given.
  virtual void update_toolbar_edit_btn(const std::string& /*state*/, const Value& /*note*/ = {}) {}
  // The enabled states of the Back and Forward buttons.
  virtual void update_toolbar_back_forward_btn(bool /*back*/, bool /*forward*/) {}
  // Whether the toolbar's Share button has anything to share (a note or a folder is shown).
  virtual void update_toolbar_share_btn(bool /*enabled*/) {}

 private:
  std::optional<std::string> request_anchor_;
  bool operate_modally_ = false;
};

// The running application (one per process, made by main after the Qt application object).
class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object, or null before main made it.
  static Application* shared();

  ApplicationDelegate* delegate() const { return delegate_; }
  // The delegate is not owned.
  void set_delegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

  // Asks the event loop to end (the delegate may defer: see reply_to_application_should_terminate).
  void terminate();
  // Whether quitting was decided: the event loop ends, or must not start (a quit decided during
  // the launch, before the loop runs, is kept here rather than lost).
  bool is_terminating() const { return terminating_; }
  // Runs the event loop unless quitting was decided already; answers its exit status.
  int run();
  // The answer to a deferred termination: true quits, false stays.
  void reply_to_application_should_terminate(bool should_terminate);
  // Set by the delegate when it must ask the user before quitting; called by `terminate`.
  // Answers true to quit now, false to cancel, or nothing to wait for the reply.
  std::function<std::optional<bool>()> should_terminate;

  // The application as main made it: no delegate, no termination hook, not quitting (a quit a
  // test decided, and the event loops' end it asked for, go with it).
  void reset_for_testing();

 private:
  ApplicationDelegate* delegate_ = nullptr;
  bool terminating_ = false;
  bool running_ = false;  // inside `run`'s event loop
};

}  // namespace platform::foundation
