#pragma once
// Modal alerts go through one place so that tests can answer them: when an interceptor is set
// (the test harness sets one), it answers instead of a dialog. Without one the presenter installed
// by the view layer shows the dialog; without a presenter the alert is logged and answers the
// first button. A sheet (a request with a completion) is answered through its completion.
// `default_answer` and `escape_answer` give the rule every presenter follows for Return and
// Escape, so that what a question answers to them is seen without a dialog.

#include <functional>
#include <string>
#include <vector>

namespace platform::foundation {

enum class AlertStyle { Informational, Warning, Critical };

class Object;

struct AlertRequest {
  std::string message;
  std::string informative;
  AlertStyle style = AlertStyle::Informational;
  std::vector<std::string> buttons;  // first is the default; empty means one "OK"
  // When set, the alert shows a help button that calls it and stays up.
  std::function<void()> help;
  // False: no button is the default, so Return answers nothing.
  bool has_default_button = true;
  // The button Return answers (an index into `buttons`; the first when out of range). A question
  // whose first button acts on outside input names the safe one here.
  int default_button = 0;
  // False where the default button gives something away (consent to send reports): Escape and
  // closing then answer only a button titled "Cancel", and without one they dismiss the alert with
  // no button chosen (-1).
  bool escape_answers_default = true;
  // A sheet: with a completion the alert is modal to `window` only (the view layer's window
  // object; none: to the application), `Alerts::run` answers -1 at once and the completion gets
  // the answer later, on the main thread. The handler calls it exactly once.
  const Object* window = nullptr;
  std::function<void(int)> completion;
};

class Alerts {
 public:
  using Handler = std::function<int(const AlertRequest&)>;  // answers the index of the button
  static int run(const AlertRequest& request);
  // The button that Return answers, -1 when none does.
  static int default_answer(const AlertRequest& request);
  // What Escape and closing the alert answer: the button titled "Cancel" where there is one, else
  // the default button (never a button that discards something) unless the request says that the
  // default gives something away; -1 otherwise (no button chosen).
  static int escape_answer(const AlertRequest& request);
  static void set_interceptor(Handler handler);  // tests
  static void set_presenter(Handler handler);    // the view layer
};

}  // namespace platform::foundation
