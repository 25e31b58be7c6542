#pragma once
// The desktop around the application: handing URLs to other programs (the desktop's opener),
// the icon names of files, and showing a file in the desktop's file manager. Tests set an
// interceptor for URLs; in the test build mode no opener is ever launched.

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Url.h"

namespace platform::foundation {

class Workspace {
 public:
  // True when an opener was started for the URL.
  static bool open_url(const Url& url);
  // Opens the URL as `open_url` does and watches the opener: when it does not answer (it cannot
  // start, or ends with a failure before `kOpenerAnswerSeconds`: no program of the desktop took
  // the URL), `not_opened` runs on the main thread.
  static void open_url(const Url& url, std::function<void()> not_opened);
  // Starts a program of the desktop with the arguments (no shell) and tells `done` on the main
  // thread whether it answered: it ran and succeeded, or still runs after `kOpenerAnswerSeconds`
  // (it started what it was asked for). Never waited for; its output goes nowhere.
  static void start_watched(const std::string& program, const std::vector<std::string>& arguments,
                            std::function<void(bool answered)> done);
  static void set_interceptor_for_testing(std::function<bool(const Url&)> interceptor);
  // Connects the process to the desktop's session bus on a background queue and answers at once.
  // The toolkit's accessibility bridge connects when a control first asks whether assistive
  // technology listens, on the main thread while the main window is built, and waits for the
  // connection (or for its failure, where there is no bus) there; made ahead, it is ready then.
  static void connect_session_bus_ahead();

  // What a file's icon shows, told from its name and its own kind (`lstat`, a link's target's
  // kind by `stat`); the file is never opened or read.
  struct FileIcon {
    enum class Kind { Folder, File, Link, Missing, Special };
    Kind kind = Kind::Missing;
    // Icon names of the desktop's icon themes, the most fitting first.
    std::vector<std::string> names;
  };
  static FileIcon icon_for_file(const std::string& path);

  // The "file://" URI of an absolute path: every byte but letters, digits, "-", ".", "_", "~"
  // and "/" percent-encoded, so that any name (spaces, "#", "%", "$(x);", bytes that are not
  // UTF-8) reaches the receiver as exactly that path.
  static std::string file_uri(const std::string& path);

  // Shows the item selected in the desktop's file manager: the file URI goes to the
  // "org.freedesktop.FileManager1" service on the session bus (no shell, no command line); when
  // the bus or the service cannot be reached, the folder that holds the item is opened instead,
  // with "xdg-open" (the folder's URL its one argument). When that does not answer either (it
  // cannot start, or ends with a failure before `kOpenerAnswerSeconds`), `not_shown` runs on the
  // main thread. `root` is ignored (the file manager chooses the window). False for an empty or
  // relative path. The answer does not wait for the file manager.
  static bool select_file(const std::string& path, const std::string& root = {},
                          std::function<void()> not_shown = {});
  // How long an opener still running counts as not yet answered: one running longer has started
  // what opens the folder (an opener may wait for the file manager it started to close). Long
  // enough for an opener that searches the desktop's programs on a busy machine before failing.
  static constexpr int kOpenerAnswerSeconds = 30;
};

}  // namespace platform::foundation
