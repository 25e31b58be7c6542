#pragma once
// What the exports and printing share: the page of an item loaded off screen (refused when it
// failed or never finished), writing an export over its file without ever leaving it half
// written, and telling the user when either went wrong. Success shows nothing. While the main
// thread makes a page or its output, the pointer is the desktop's busy pointer
// (`platform::appkit::BusyCursor`); every alert comes after it is restored.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/Geometry.h"

class NoteLegacyWebView;

namespace platform::appkit {
class Window;
}

namespace ExportSupport {

// Shows the save panel of an export of the item (its name proposed, the one file type) as a
// sheet on the window, the application delegate operating modally while it is up; `write` gets
// the file chosen, nothing happens on Cancel.
void run_save_panel(const Concerns::NodePtr& item, const platform::appkit::Window* window,
                    const std::string& file_type, std::function<void(const std::string&)> write);

// The alert of an export to the file at `path` that did not happen, with the reason.
void report_export_failure(const std::string& path, const std::string& reason);
// The alert of a print of the item that did not happen, with the reason.
void report_print_failure(const Concerns::NodePtr& item, const std::string& reason);

// Replaces the file at `path` with the bytes (a temporary file beside it, renamed over it);
// false, with the alert shown, when that failed: the file is then as it was.
bool write_export(const std::string& path, std::string_view bytes);

// The item's page, loaded off screen for the paper (as the page lies on it), its mathematics
// typeset; made for paper (printing, PDF) or as built (the web archive). Nothing when the page's
// main frame failed, the load did not end in time or the mathematics was not typeset; `reason`
// then says which. The caller shows the busy pointer around it.
enum class PageUse { Paper, AsBuilt };
std::shared_ptr<NoteLegacyWebView> load_page(const Concerns::NodePtr& item,
                                             platform::foundation::Size paper, PageUse use,
                                             std::string& reason);

}  // namespace ExportSupport
