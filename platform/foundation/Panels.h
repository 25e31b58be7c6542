#pragma once
// File and print panels go through one place, as alerts do (Alerts.h), so that tests answer them:
// when an interceptor is set (the test harness sets one), it answers instead of a dialog; without
// one the presenter installed by the view layer shows the panel; without either the panel is
// logged and answers Cancel. The view layer's panel objects (platform/appkit/Panels.h) make the
// requests; nothing else should.
//
// Every panel answers through its request's completion, exactly once, on the main thread: a
// presenter after the user has answered (the panel's `run` returns at once), an interceptor
// whenever it likes (the harness answers at once unless told to hold the panel).
//
// Paper sizes are the sheet's as it is named (A4 is 595 by 842 points whichever way it lies);
// the orientation says how the page lies on it (PrintInfo.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Geometry.h"

namespace platform::foundation {

class Object;
class PrintInfo;

enum class PanelKind {
  Save,    // one new file: a name field, one allowed type whose extension is added
  PDF,     // a PDF file, with paper-size and orientation controls
  Print,   // the print dialog: printer, paper, orientation, pages, copies
  Open,    // existing files: allowed types (extensions, any letter case), one or several
  Folder,  // one existing folder
};

struct PanelResponse;

struct PanelRequest {
  PanelKind kind = PanelKind::Save;
  // Modal to this window (the view layer's window object); none: to the application.
  const Object* window = nullptr;
  // Save and PDF panels: the proposed name (without extension; the print panel: the job's name),
  // the allowed file types
  // (extensions without the dot; the first is the one added), the folder to start in (none: the
  // panel's own choice; the print panel: the folder of a file to print into) and the texts
  // (empty: the panel's own).
  std::string name_field;
  std::vector<std::string> allowed_file_types;
  std::optional<std::string> directory;
  std::string title;
  std::string prompt;
  std::string message;
  // PDF panel: the paper and orientation it opens with (none: the panel's defaults).
  std::optional<Size> paper_size;
  std::optional<int> orientation;  // 0 portrait, 1 landscape
  // Open panel: several files may be chosen; links are answered as the files they lead to.
  bool allows_multiple_selection = false;
  bool resolves_aliases = true;
  // Print panel: the print information it opens with; never changed by the panel.
  std::shared_ptr<const PrintInfo> print_info;
  std::function<void(const PanelResponse&)> completion;
};

struct PanelResponse {
  bool ok = false;  // the user confirmed; false: Cancel
  // Save and PDF panels: the one file chosen (absolute, with its extension); open panel: the
  // files chosen, in order; folder panel: the folder chosen.
  std::vector<std::string> paths;
  // PDF panel: the paper and orientation chosen.
  std::optional<Size> paper_size;
  std::optional<int> orientation;
  // Print panel: the print information of the job as chosen (printer, paper, orientation; a
  // save job with "NSSavePath" for a file; copies and pages in the job settings).
  std::shared_ptr<PrintInfo> print_info;
};

class Panels {
 public:
  // Answers through the request's completion (see above).
  using Handler = std::function<void(const PanelRequest&)>;
  static void run(PanelRequest request);
  static void set_interceptor(Handler handler);  // tests
  static void set_presenter(Handler handler);    // the view layer
};

}  // namespace platform::foundation
