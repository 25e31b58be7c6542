#pragma once
// Progress indications as windows. The application installs this presenter at launch, so that
// `pf::ProgressIndication::show` brings up a small application-modal window over the active one:
// the indication's title, its message, a bar that moves without measuring (the work does not say
// how far it is) and a Cancel button. Escape and the window's close button are Cancel. While the
// work cannot be called off, Cancel is disabled and the window stays. The window comes up only
// after a short delay (`kShowDelayMs`), so that work that ends at once shows nothing; it goes when
// the work closes the indication. Tests install an interceptor instead.

#include <memory>

#include "platform/foundation/Progress.h"

class QDialog;

namespace platform::appkit {

inline constexpr int kShowDelayMs = 300;

// The window of the indication (shown after the delay); the window is gone once the indication
// is closed.
QDialog* present_progress(
    const std::shared_ptr<platform::foundation::ProgressIndication>& indication);

// Makes `present_progress` the presenter of `pf::ProgressIndication`.
void install_progress_presenter();

}  // namespace platform::appkit
