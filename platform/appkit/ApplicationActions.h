#pragma once
// The application object's place in the responder chain (after the windows, before the
// application delegate): About (a dialog with the display name and the version), hiding (our
// windows are minimised), quitting (`pf::Application::terminate`, so the delegate decides), Page
// Setup on the shared print information, and bringing all our windows to the front. Hide Others
// and Show All have nothing behind them on this desktop: nobody takes them, so they are disabled.

#include <functional>
#include <string>

#include "platform/appkit/Responder.h"

class QPageSetupDialog;

namespace platform::appkit {

class ApplicationActions : public Responder {
 public:
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action, UserInterfaceItem& sender) override;
  bool validate_user_interface_item(UserInterfaceItem& item) override;

  // The About dialog's text: the display name, then "Version <short version> (<build>)".
  static std::string about_message();
  static std::string about_informative();

  // Tests answer the page-setup dialog instead of a person: the runner gets the dialog (set up
  // from the shared print information) and answers whether it was accepted.
  using PageSetupRunner = std::function<bool(QPageSetupDialog&)>;
  static void set_page_setup_runner_for_testing(PageSetupRunner runner);

 private:
  void run_page_layout();
};

}  // namespace platform::appkit
