#pragma once
// Alerts as dialogs. The application installs this presenter at launch, so that
// `pf::Alerts::run` shows a modal dialog over the active window (tests install an interceptor
// instead, and processes without a display log the alert). Every dialog is titled with the
// application's display name (the bundle's "CFBundleDisplayName"). The buttons keep the
// request's order and the first is the default unless the request names another or none; the
// answer is the index of the button chosen. Escape, or closing the dialog, answers the button that
// `pf::Alerts::escape_answer` names (titled "Cancel", else the default where the request lets it);
// where it names none, they dismiss the dialog and the answer is -1 (no button chosen). A help
// button (when the request has a help action) runs it and leaves the alert up. A
// sheet (a request with a completion) is modal to its window only and answers through the
// completion. A dialog is at least as wide as its title needs in the window manager's bar
// (`alert_width_for_title`), so a short one (About) keeps the application's name whole.

#include <string>

#include "platform/foundation/Alerts.h"

namespace platform::appkit {

// Shows the request as a dialog and answers the index of the button chosen. From another thread
// it waits for the main thread to show it.
int present_alert(const platform::foundation::AlertRequest& request);

// The least width of a dialog with this title: the title whole in the window manager's bar (a
// bold face of the application's size), beside the bar's icon and three buttons.
int alert_width_for_title(const std::string& title);

// Makes `present_alert` the presenter of `pf::Alerts`.
void install_alert_presenter();

}  // namespace platform::appkit
