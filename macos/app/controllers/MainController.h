#pragma once
// The main window's content: a split view with the library sidebar on the left and the content
// area on the right. It receives every selection the sidebar makes, records it in the navigation
// history, has the content area show it and stores it as the current selection; it walks the
// history for Back and Forward, follows the show and edit links of rendered pages, reloads the
// sidebar when a library folder changes on disk, runs the item commands (spark entry, spark
// file, trash, documentation folder, exports, sharing) and the opening of outside files, and
// tells which files the library leaves out.
//
// A note under edit is saved before anything else happens to a selection. When that save fails,
// the selection does not happen: the sidebar goes back to the note under edit, nothing is
// recorded or stored, and the editor keeps the note with its text and edited mark.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "libs/kamuvet/core/NotificationBus.h"
#include "macos/app/delegates/SharingServiceDelegate.h"
#include "macos/app/delegates/TouchbarSidebar.h"
#include "platform/appkit/BackForwardList.h"
#include "platform/appkit/Responder.h"
#include "platform/appkit/SplitView.h"

class ContentSplitController;
class LeftOutNotice;
class SidebarController;

class MainController : public platform::appkit::SplitViewController,
                       public TouchbarSidebar,
                       public SharingServiceDelegate {
 public:
  static constexpr int MIN_WIDTH = 500;
  static constexpr int MIN_HEIGHT = 300;
  static constexpr int DEFAULT_WIDTH = 1000;
  static constexpr int DEFAULT_HEIGHT = 600;
  static constexpr int SIDEBAR_MIN = 200;
  static constexpr int SIDEBAR_MAX = 400;
  static constexpr int SIDEBAR_DEFAULT = 250;
  static constexpr bool TRACE = false;
  // The key under which the split view keeps its pane frames.
  static const std::string& SIDEBAR_FRAMES_KEY();

  MainController();
  ~MainController() override;

  const std::shared_ptr<SidebarController>& sidebar_controller() const { return sidebar_controller_; }
  const std::shared_ptr<ContentSplitController>& content_controller() const {
    return content_controller_;
  }
  platform::appkit::BackForwardList& web_history() { return web_history_; }
  bool track_history() const { return track_history_; }
  bool dont_select() const { return dont_select_; }
  bool is_sidebar_collapsed() const;

  // ---- Selection and history ----
  // A selection the sidebar reports.
  void sidebar_item_selected(const Concerns::NodePtr& item);
  // Opens the note in the content area's editor.
  void sidebar_item_edit(const Concerns::NodePtr& item);
  void go_back(const platform::appkit::HistoryItemRef& entry = nullptr);
  void go_forward(const platform::appkit::HistoryItemRef& entry = nullptr);
  void show_current_history();
  // Sender: none (the toolbar's segments), or a menu item, with or without a history entry.
  void history_back_clicked(platform::appkit::UserInterfaceItem* sender);
  void history_forward_clicked(platform::appkit::UserInterfaceItem* sender);
  bool enable_history_back() const;
  bool enable_history_forward() const;

  // ---- Page links ----
  void webview_cmd_show_item(const platform::foundation::Value& record);
  void webview_cmd_edit_item(const platform::foundation::Value& record);

  // ---- Item commands (the sender's command item) ----
  void create_spark_clicked(platform::appkit::UserInterfaceItem* sender);
  void use_as_spark_file_clicked(platform::appkit::UserInterfaceItem* sender);
  // Asks first when aliases elsewhere point into the item, or a folder holds other entries.
  // Afterwards the content area shows nothing, whichever item was removed, and the sidebar
  // highlights no row (see `ContentSplitController::display_item`).
  void move_to_trash_clicked(platform::appkit::UserInterfaceItem* sender);
  void toggle_documentation();
  void export_markdown_clicked(platform::appkit::UserInterfaceItem* sender);
  void export_html_clicked(platform::appkit::UserInterfaceItem* sender,
                           const std::string& style = "embedded");
  void export_webarchive_clicked(platform::appkit::UserInterfaceItem* sender);
  void export_pdf_clicked(platform::appkit::UserInterfaceItem* sender);
  // Shows the sharing picker for the content area's content under the pointer (nothing to share:
  // nothing shown); the Share button shows it under itself.
  void share_to_service_clicked(platform::appkit::UserInterfaceItem* sender);
  void share_to_service_clicked(platform::appkit::View& sender);

  // ---- Opening files ----
  // The Open command: the open panel for note files (several at once); each file chosen is
  // opened by itself, in order, so the last one ends up selected.
  void open_file_clicked(platform::appkit::UserInterfaceItem* sender);
  // Files and folders from outside the library, in the order given. When every path is a
  // folder, each becomes a library source, one at a time (a folder that meets a source, one
  // added just before it included, is refused with an alert). Otherwise, while the library has
  // its open-files folder, each path that is a regular file (a link to one counts; a fifo is
  // never opened), whose own name the library takes and whose extension is a note's, is selected
  // where the library holds it, or else entered in the open-files folder and selected; anything
  // else is passed over.
  void open_files(const std::vector<std::string>& paths);
  // Every path handed to `open_files`, in order.
  const std::vector<std::string>& opened_files() const { return opened_files_; }

  // ---- Files the library leaves out ----
  // Tells the user which files a scan left out of the library and why, in a notice across the
  // window (`LeftOutNotice`, never modal): at launch those of every source, then each new batch
  // a scan reports. A file is named once: what the user was told in this or an earlier launch is
  // not named again unless it changed (`LeftOutReports`).
  void show_left_out_notice();
  void show_left_out_notice(const std::vector<LeftOutItem>& items, bool complete);
  // The notice while it is up (none before, and after the user dismissed it).
  const std::shared_ptr<LeftOutNotice>& left_out_notice() const { return left_out_notice_; }

  // ---- Responder ----
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;
  // The content area's editor came up or went: Back and Forward are validated again.
  void editing_did_change() { update_back_forward_buttons(); }

 protected:
  void view_did_load() override;
  platform::appkit::Window* sharing_window() const override;

 private:
  Concerns::NodePtr find_item(const platform::foundation::Value& record) const;
  void update_back_forward_buttons();
  // Saves a note under edit before another item is shown; false (and the sidebar back on the
  // note) when that save failed.
  bool leave_editor_for(const Concerns::NodePtr& item);
  // The window the export panels are sheets on: the main window.
  const platform::appkit::Window* export_window() const;

  std::shared_ptr<SidebarController> sidebar_controller_;
  std::shared_ptr<ContentSplitController> content_controller_;
  platform::appkit::BackForwardList web_history_;
  bool track_history_ = true;
  bool dont_select_ = false;
  bool reselecting_ = false;
  std::vector<std::string> opened_files_;
  std::shared_ptr<LeftOutNotice> left_out_notice_;
  Kamuvet::NotificationCenter::Token webviewcmd_show_observer_, webviewcmd_edit_observer_,
      folder_change_observer_, documentation_observer_, left_out_observer_;
};
