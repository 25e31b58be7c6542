#pragma once
// Modal alerts go through one place so that tests can answer them: when an interceptor is set
// (the test harness sets one), it answers instead of a dialog. Without one the presenter installed
// by the view layer shows the dialog; without a presenter the alert is logged and answers the
// first button.

#include <functional>
#include <string>
#include <vector>

namespace platform::foundation {

enum class AlertStyle { Informational, Warning, Critical };

struct AlertRequest {
  std::string message;
  std::string informative;
  AlertStyle style = AlertStyle::Informational;
  std::vector<std::string> buttons;  // first is the default; empty means one "OK"
  // When set, the alert shows a help button that calls it and stays up.
  std::function<void()> help;
  // False: no button is the default, so Return answers nothing.
  bool has_default_button = true;
};

class Alerts {
 public:
  using Handler = std::function<int(const AlertRequest&)>;  // answers the index of the button
  static int run(const AlertRequest& request);
  static void set_interceptor(Handler handler);  // tests
  static void set_presenter(Handler handler);    // the view layer
};

}  // namespace platform::foundation
