#pragma once
// File and print panels as the application uses them. Each panel object is made for one use, run
// once, and answers through its completion on the main thread; the panel itself goes through
// `pf::Panels` (platform/foundation/Panels.h), so tests answer it without a dialog.
//
// - `SavePanel`: a new file, window-modal on a window: a name field preset with a name, one
//   allowed type whose extension is added to the name, Cancel. Answers `kOKButton` with `url()`
//   set, or `kCancelButton`.
// - `PDFPanel` with a `PDFInfo`: a PDF file, window-modal, with paper-size and orientation
//   controls preset from the info; the info gets the file, paper and orientation when the user
//   confirms, and keeps its values (no file) on Cancel.
// - `PrintPanel`: the print dialog, application-modal (never a sheet), opened on a print
//   information; answers the job's print information as chosen, or nothing on Cancel. A file to
//   print into is proposed in the folder of the print information's "NSSavePath" (the file the
//   last print into a file wrote, kept by a print information that goes to a printer), named
//   after the job.
//
// - `OpenPanel`: existing files or one folder, application-modal (never a sheet): the panel
//   chooses folders only when it may choose directories and no files. Answers `kOKButton` with
//   `urls()` set, or `kCancelButton`.
//
// `install_panel_presenter` (called by the application's main) shows the real dialogs.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/Geometry.h"
#include "platform/foundation/PrintInfo.h"

namespace platform::appkit {

namespace pf = platform::foundation;

class Window;

// The panels' result codes, as the platform numbers them.
inline constexpr int kCancelButton = 0;
inline constexpr int kOKButton = 1;

class SavePanel : public std::enable_shared_from_this<SavePanel> {
 public:
  static std::shared_ptr<SavePanel> save_panel() { return std::make_shared<SavePanel>(); }

  const std::string& name_field_string_value() const { return name_; }
  void set_name_field_string_value(std::string name) { name_ = std::move(name); }
  const std::vector<std::string>& allowed_file_types() const { return types_; }
  void set_allowed_file_types(std::vector<std::string> types) { types_ = std::move(types); }
  // The folder it opens in (none: the panel's own choice).
  void set_directory(std::optional<std::string> path) { directory_ = std::move(path); }

  // Shows the panel modal to the window (none: to the application) and returns at once; the
  // completion gets `kOKButton` or `kCancelButton`. The panel stays alive until then.
  void begin_sheet_modal_for_window(const Window* window, std::function<void(int)> completion);
  // The file chosen (absolute, with the extension), once the panel answered OK.
  const std::optional<std::string>& url() const { return url_; }

 private:
  std::string name_;
  std::vector<std::string> types_;
  std::optional<std::string> directory_;
  std::optional<std::string> url_;
};

// What a PDF panel edits: the file, the paper (the sheet's size as named) and the orientation.
class PDFInfo {
 public:
  // The panel's defaults: the paper of the user's locale, portrait.
  PDFInfo();
  const std::optional<std::string>& url() const { return url_; }
  void set_url(std::optional<std::string> path) { url_ = std::move(path); }
  Size paper_size() const { return paper_size_; }
  void set_paper_size(Size size) { paper_size_ = size; }
  pf::PrintInfo::Orientation orientation() const { return orientation_; }
  void set_orientation(pf::PrintInfo::Orientation orientation) { orientation_ = orientation; }
  // The paper as the page lies on it (width and height swapped in landscape).
  Size oriented_paper_size() const;

 private:
  std::optional<std::string> url_;
  Size paper_size_;
  pf::PrintInfo::Orientation orientation_ = pf::PrintInfo::Orientation::Portrait;
};

class PDFPanel {
 public:
  // The platform's option bits.
  static constexpr unsigned kShowsPaperSize = 4;
  static constexpr unsigned kShowsOrientation = 8;

  static std::shared_ptr<PDFPanel> panel() { return std::make_shared<PDFPanel>(); }

  const std::string& default_file_name() const { return name_; }
  void set_default_file_name(std::string name) { name_ = std::move(name); }
  unsigned options() const { return options_; }
  void set_options(unsigned options) { options_ = options; }

  // Shows the panel modal to the window with the info's paper and orientation and returns at
  // once; when the user confirms, the info gets the file, paper and orientation chosen. The
  // completion gets `kOKButton` or `kCancelButton`.
  void begin_sheet_with_pdf_info(const std::shared_ptr<PDFInfo>& info, const Window* window,
                                 std::function<void(int)> completion);

 private:
  std::string name_;
  unsigned options_ = 0;
};

class PrintPanel {
 public:
  // Shows the print dialog on the print information (which it leaves alone) for a job of that
  // name and returns at once; the completion gets the job's print information as chosen, or
  // nothing when cancelled.
  static void run(const std::shared_ptr<const pf::PrintInfo>& info, const std::string& job_name,
                  std::function<void(std::shared_ptr<pf::PrintInfo>)> completion);
};

class OpenPanel : public std::enable_shared_from_this<OpenPanel> {
 public:
  static std::shared_ptr<OpenPanel> open_panel() { return std::make_shared<OpenPanel>(); }

  bool can_choose_directories() const { return directories_; }
  void set_can_choose_directories(bool can) { directories_ = can; }
  bool can_choose_files() const { return files_; }
  void set_can_choose_files(bool can) { files_ = can; }
  void set_resolves_aliases(bool resolves) { resolves_ = resolves; }
  void set_allows_multiple_selection(bool allows) { multiple_ = allows; }
  // Extensions without their dots; empty: any file.
  void set_allowed_file_types(std::vector<std::string> types) { types_ = std::move(types); }
  void set_title(std::string text) { title_ = std::move(text); }
  void set_prompt(std::string text) { prompt_ = std::move(text); }
  void set_message(std::string text) { message_ = std::move(text); }

  // Shows the panel modal to the application and returns at once; the completion gets
  // `kOKButton` or `kCancelButton`. The panel stays alive until then.
  void run(std::function<void(int)> completion);
  // What was chosen (absolute paths), once the panel answered OK.
  const std::vector<std::string>& urls() const { return urls_; }

  // The folder it opens in (none: the panel's own choice).
  void set_directory(std::optional<std::string> path) { directory_ = std::move(path); }

 private:
  std::optional<std::string> directory_;

 private:
  bool directories_ = false;
  bool files_ = true;
  bool resolves_ = true;
  bool multiple_ = false;
  std::vector<std::string> types_;
  std::string title_, prompt_, message_;
  std::vector<std::string> urls_;
};

// Makes the real dialogs the presenter of `pf::Panels`.
void install_panel_presenter();

}  // namespace platform::appkit
