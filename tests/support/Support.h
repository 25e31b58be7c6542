#pragma once
// What every test may use: spinning the event loop until something happens, capturing log lines,
// the alerts that would have been shown, and the fixture's temporary home folder.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Alerts.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Panels.h"

namespace radodora::testing {

// Processes events (and sleeps briefly) until the predicate holds or the time is up; answers
// whether it held.
bool run_until(const std::function<bool()>& predicate, double timeout_seconds = 5.0);
// Processes events for the given time.
void run_for(double seconds);

// The fixture's temporary home folder (HOME; the XDG folders are inside it).
std::string fixture_home();
// The source tree, for fixtures that live next to the tests.
std::string source_dir();

// Small file helpers for tests: the whole file (empty when unreadable), a file replaced by the
// bytes, a file's inode (0 when missing), and a folder of that name in the fixture's home, made.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
unsigned long inode_of(const std::string& path);
std::string fixture_folder(const std::string& name);
// Makes at the path a file this process cannot read: one without read permission, or, for the
// superuser (who reads anything), a link to a file whose reads fail (/proc/self/mem). False when
// it could not be made.
bool make_unreadable_file(const std::string& path);

// A file at the bottom of a chain of folders (names of 200 bytes and more) so deep that its path
// is at least `length` bytes long, past what the system takes in one call: made, and removed with
// the chain when it goes, relative to open folders.
class DeepFile {
 public:
  DeepFile(const std::string& top, size_t length, const std::string& name,
           const std::string& bytes);
  ~DeepFile();
  DeepFile(const DeepFile&) = delete;
  DeepFile& operator=(const DeepFile&) = delete;
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string top_, first_, folder_, path_;
};

// A child process that runs `hold` right after the fork (keep to what is safe there: system
// calls, no lock another thread may hold), tells the parent whether it succeeded and then waits to
// be killed. Its process id (-1 when the fork failed) and its answer.
struct ForkedHolder {
  int pid = -1;
  bool ready = false;
};
ForkedHolder fork_holder(const std::function<bool()>& hold);

// An environment variable set (or taken away, with nothing) while the object lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The process under a German locale while it exists (LANG "de_DE.UTF-8", made into a folder of the
// test's own where the machine has none installed), where printf's decimal point is a comma; the
// locale and the variables come back as they were. `active()` is false where none could be made.
class GermanLocale {
 public:
  GermanLocale();
  ~GermanLocale();
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::string old_locale_;
  ScopedVariable lang_;
  std::optional<ScopedVariable> locpath_;
  bool active_ = false;
};

// Captures every log record while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<platform::foundation::LogRecord> records() const;
  std::vector<std::string> messages() const;
  bool contains(const std::string& fragment) const;
  size_t count(const std::string& fragment) const;

 private:
  mutable std::mutex mutex_;
  std::vector<platform::foundation::LogRecord> records_;
  int handle_;
};

// Alerts answered by the harness instead of a dialog (the first button, unless told otherwise).
class AlertRecorder {
 public:
  // Makes the recorder answer alerts again (every test starts with it; a test that puts its own
  // interceptor in place puts this back when it ends).
  static void install();
  static std::vector<platform::foundation::AlertRequest> alerts();
  static void clear();
  static void set_answer(int button_index);
  // Sheets (requests with a completion) are answered at once unless held: held ones wait for
  // `answer_sheet`, which answers the oldest (false when none waits).
  static void hold_sheets(bool hold);
  static size_t pending_sheets();
  static bool answer_sheet(int button_index);
};

// How the harness answers a file or print panel.
struct PanelAnswer {
  bool ok = false;  // false: Cancel
  // The files chosen (an open panel: every one, in order; a folder panel: the folder). For the
  // print dialog a file makes the printer a PDF-file printer writing
  // there; without one the job goes to the printer the dialog opened with.
  std::vector<std::string> paths;
  // PDF panel and print dialog: the paper and orientation chosen (none: as the panel opened).
  std::optional<std::string> paper_name;
  std::optional<platform::foundation::Size> paper_size;
  std::optional<int> orientation;

  static PanelAnswer cancel() { return {}; }
  static PanelAnswer choose(std::string path) {
    PanelAnswer a;
    a.ok = true;
    a.paths.push_back(std::move(path));
    return a;
  }
  static PanelAnswer choose_all(std::vector<std::string> paths) {
    PanelAnswer a;
    a.ok = true;
    a.paths = std::move(paths);
    return a;
  }
  PanelAnswer& with_paper(std::optional<std::string> name, platform::foundation::Size size) {
    paper_name = std::move(name);
    paper_size = size;
    return *this;
  }
  PanelAnswer& with_orientation(int value) {
    orientation = value;
    return *this;
  }
};

// File and print panels answered by the harness instead of a dialog (Cancel, unless told
// otherwise). Every panel is recorded; it is answered at once, on the calling thread, unless
// panels are held: held ones wait for `answer_panel`, which answers the oldest.
class PanelRecorder {
 public:
  // The panels asked for so far in this fixture (their completions left out).
  static std::vector<platform::foundation::PanelRequest> panels();
  static void clear();
  // How every panel is answered from now on.
  static void set_answer(PanelAnswer answer);
  static void hold_panels(bool hold);
  static size_t pending_panels();
  // Answers the oldest held panel; false when none waits.
  static bool answer_panel(const PanelAnswer& answer);
  // Makes the recorder answer every panel again (every test starts with it; a test that shows the
  // real dialogs for a while calls it afterwards).
  static void install();
  // The response a panel gets for the answer.
  static platform::foundation::PanelResponse response_for(
      const platform::foundation::PanelRequest& request, const PanelAnswer& answer);
};

// URLs that would have been opened in other programs in this fixture (also those the opener did
// not answer).
std::vector<std::string> opened_urls();
// Whether the desktop's opener answers (opens what it is given): true at every fixture's start;
// false plays a desktop with nothing to open them.
void set_url_opener_answers(bool answers);

}  // namespace radodora::testing
