#pragma once
// The application delegate: the hub of the running application. It owns the library package, the
// main window and its controllers, and the system logger; it runs the launch in its fixed order
// (logger; preference defaults; crash reporting and the launch event; the package; migrations;
// the banner; start-up data; the source refresh; the media folder; the menu bar; the window; the
// privacy question; print settings; files handed over early), answers quit requests through the
// content area's save check, and flushes and closes everything when quitting goes ahead.
//
// It is also the last responder of every action chain: its menu part (AppDelegateMenu.cpp) builds
// the menu bar, takes the commands for new notes, folders and sources, the item commands, the
// editing flow's commands and the settings the menus switch, and validates the items that send
// them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "macos/app/delegates/LaunchProbe.h"
#include "platform/appkit/Responder.h"
#include "platform/foundation/Application.h"

class MainWindow;
class TUnifiedLogger;
class WindowController;
namespace platform::appkit {
class Button;
class Menu;
class PopUpButton;
class SegmentedControl;
class TextField;
class Toolbar;
class ToolbarItem;
class View;
}  // namespace platform::appkit

class AppDelegate : public platform::foundation::ApplicationDelegate,
                    public platform::appkit::Responder {
 public:
  // The platform's answers to a quit request.
  enum class TerminateReply { Cancel = 0, Now = 1, Later = 2 };

  AppDelegate();
  ~AppDelegate() override;

  // ---- Launch ----
  // Makes the system logger and logs the launch line.
  void application_will_finish_launching();
  // The launch sequence. When the index store cannot be opened the user chooses between moving
  // it aside and rebuilding the index from the disk, or quitting; quitting writes nothing.
  void application_did_finish_launching();

  // ---- Termination and open requests ----
  bool application_should_terminate_after_last_window_closed() const override { return true; }
  // Now without a window or without unsaved edits; Later while the save sheet decides (its answer
  // reaches `pf::Application::reply_to_application_should_terminate`).
  TerminateReply application_should_terminate();
  // Makes this delegate answer the application's quit requests (the last window's close, the
  // signals, a logout).
  void answer_termination_requests(platform::foundation::Application& application);
  // Flushes the settings, closes the library package, gives the media folder back. Nothing is
  // written after a launch that failed to open the store.
  void application_will_terminate();
  // Files and folders the system (or a second launch) asks the application to open: handed to
  // the main controller, or, before the window exists, kept until it does (a later request
  // replaces the list; a launch without files is no request).
  void application_open_urls(const std::vector<std::string>& paths);
  const std::vector<std::string>& urls_to_open() const { return urls_to_open_; }

  // ---- Privacy question, alerts, version ----
  // Asks once whether crash reports and anonymous statistics may be sent.
  void ask_usage_stats();
  // The privacy policy's page ("" when this build has none).
  static std::string privacy_policy_url();

  // ---- State ----
  DocumentPackage* document_package() const override { return document_package_.get(); }
  const TUnifiedLogger* general_logger() const { return general_logger_.get(); }
  // Whether the launch could not open the library and is ending.
  bool is_launch_failed() const { return launch_failed_; }
  // Tests restore the last selection as a launch outside the test mode does (set before the
  // launch).
  void set_restores_selection_for_testing(bool restores) { restores_selection_ = restores; }
  // The start-up banner's twelve lines for the version upgraded from (nothing: no upgrade).
  std::vector<std::string> banner_lines(const std::optional<std::string>& upgraded_from) const;

  MainWindow* main_window() const override { return main_window_.get(); }
  WindowController* window_controller() const override { return window_controller_.get(); }
  MainController* main_controller() const override { return main_controller_.get(); }
  void set_main_controller(std::shared_ptr<MainController> controller);

  // The window title follows the item shown: a text becomes the title (the represented file and
  // the subtitle stay); a node's file becomes the represented file, its name the title and the
  // node's `updated_at` the subtitle.
  void update_toolbar_title(const platform::foundation::Value& text_or_node) override;
  std::string window_title() const;
  std::string represented_filename() const;
  std::string window_subtitle() const;

  // ---- Toolbar part (AppDelegateToolbar.cpp) ----
  // Edit-button states: "show_document", "start_editing", "document_dirty", "document_clean",
  // "stop_editing", "disable"; another name is logged and changes nothing.
  void update_toolbar_edit_btn(const std::string& state,
                               const platform::foundation::Value& note = {}) override;
  void update_toolbar_back_forward_btn(bool back, bool forward) override;
  // With nothing shown Share has nothing to offer: its button is disabled, as Print is.
  void update_toolbar_share_btn(bool enabled) override;
  // The Back/Forward control's action: segment 0 goes one step back, 1 one step forward.
  void back_forward_clicked(int segment);

  // The toolbar items' tags, by which the state operations find them in the toolbar.
  static constexpr int64_t TAG_TITLE = 1;
  static constexpr int64_t TAG_EDIT_BUTTON = 2;
  static constexpr int64_t TAG_BACK_FORWARD_BUTTON = 3;
  static constexpr int64_t TAG_COLLAPSE_SIDEBAR_BUTTON = 5;
  static constexpr int64_t TAG_SHARE_BUTTON = 6;
  static constexpr int64_t TAG_HEADERS_BUTTON = 7;
  static constexpr int64_t TAG_LIVE_PREVIEW_BUTTON = 8;
  static constexpr int64_t TAG_CANCEL_BUTTON = 999;
  // The toolbar's items, their controls and menus: built once, on the first request that needs
  // them, and kept for the life of the application (the live-preview pair only with that
  // feature on).
  struct ToolbarFields {
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_sidebar_btn;
    std::shared_ptr<platform::appkit::Button> toolbar_sidebar_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_back_forward_btn;
    std::shared_ptr<platform::appkit::SegmentedControl> toolbar_back_forward_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_file_title;
    std::shared_ptr<platform::appkit::TextField> toolbar_label;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_edit_btn;
    std::shared_ptr<platform::appkit::Button> toolbar_edit_save_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_cancel_btn;
    std::shared_ptr<platform::appkit::Button> toolbar_cancel_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_share_btn;
    std::shared_ptr<platform::appkit::Button> toolbar_share_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_header_btn;
    std::shared_ptr<platform::appkit::PopUpButton> toolbar_header_btn;
    std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_live_preview_btn;
    std::shared_ptr<platform::appkit::Button> toolbar_live_preview_btn;
    std::shared_ptr<platform::appkit::Menu> back_menu, forward_menu, header_menu;
  };
  const ToolbarFields& toolbar_fields() const { return toolbar_fields_; }
  // The window's toolbar "main_toolbar" (none before the window is built).
  const std::shared_ptr<platform::appkit::Toolbar>& tool_bar() const { return tool_bar_; }
  // The toolbar delegate's answers: the same item object for an identifier every time (built on
  // the first request), none for an identifier the toolbar does not know.
  std::shared_ptr<platform::appkit::ToolbarItem> toolbar_item_for_identifier(
      const std::string& identifier, bool will_be_inserted);
  std::vector<std::string> toolbar_default_item_identifiers() const;
  std::vector<std::string> toolbar_allowed_item_identifiers() const;
  // Fills the menu that is about to open: the Back and Forward menus from the history, the
  // Headers menu from the shown note's headings, the theme submenus from the theme folders.
  void menu_needs_update(platform::appkit::Menu& menu);

  // ---- Menu part: the bar, its commands and their validation (AppDelegateMenu.cpp) ----
  // Builds the menu bar (the application menu, File, Edit, Format, View, Window, Help), registers
  // the services, windows and help menus and makes it the application's main menu; answers it.
  // Called once by the launch; the window shows it.
  std::shared_ptr<platform::appkit::Menu> build_menu();
  // The View menu's theme submenus, kept by identity; their items carry the theme name as value.
  const std::shared_ptr<platform::appkit::Menu>& editor_themes_menu() const {
    return editor_themes_menu_;
  }
  const std::shared_ptr<platform::appkit::Menu>& display_themes_menu() const {
    return display_themes_menu_;
  }

  void new_note(platform::appkit::UserInterfaceItem& sender);
  void new_collection(platform::appkit::UserInterfaceItem& sender);
  void new_source(platform::appkit::UserInterfaceItem& sender);
  void use_as_spark_file(platform::appkit::UserInterfaceItem& sender);
  void move_to_trash(platform::appkit::UserInterfaceItem& sender);
  // Another active window closes as its close button would; on the main window the editor is
  // left (the save sheet asks first when there are changes) or an opened outside file leaves
  // the sidebar. Nothing without an active window.
  void close_window(platform::appkit::UserInterfaceItem& sender);
  // The Export submenus' five commands ("exportPDF:", …) for the sender's command item.
  void export_item(const std::string& action, platform::appkit::UserInterfaceItem& sender);
  // The settings the menus switch: each is flipped, then its notification posted.
  void show_documentation();
  void toggle_highlighting();
  void dark_mode();
  // The theme named by the item's value is stored and announced; a name the settings refuse is
  // neither stored nor announced.
  void editor_theme_menu(platform::appkit::UserInterfaceItem& sender);
  void html_theme_menu(platform::appkit::UserInterfaceItem& sender);
  // Opens a mail draft to the support address (none configured: no recipient).
  void give_feedback();
  // Shows the preferences window (made on first use), in front.
  void open_preferences();
  // The draft's link: "mailto:", the address, "?SUBJECT=" and "&BODY=", each field
  // percent-encoded but for the unreserved characters.
  static std::string feedback_link(const std::string& address, const std::string& app_name,
                                   const std::string& version, const std::string& system);
  // The configured support address ("" when none).
  static std::string support_address();

  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;

 protected:
  // Makes the window's toolbar, shows it and keeps the title's colour in step with the
  // appearance (toolbar part).
  void build_toolbar();
  // Steps of the launch that the window's parts provide.
  virtual void build_window();
  // Opens the package; false when the user chose to quit after a store failure.
  bool open_document_package();
  void create_toolbar_items();
  // Selects the item last selected (a first run: the documentation's first entry). Nothing in
  // the test mode unless a launch probe asks for it.
  void expand_previous_selection();
  // Rescans every source, between the debug log's two lines.
  void refresh_sources();

 private:
  // The window's subtitle: a node's date, or "Edited".
  void show_subtitle(const std::string& text);

  std::unique_ptr<TUnifiedLogger> general_logger_;
  std::unique_ptr<DocumentPackage> document_package_;
  std::shared_ptr<MainWindow> main_window_;
  std::shared_ptr<WindowController> window_controller_;
  std::shared_ptr<MainController> main_controller_;
  // ---- Toolbar part ----
  ToolbarFields toolbar_fields_;
  std::shared_ptr<platform::appkit::Toolbar> tool_bar_;
  // Stands for this delegate where the toolbar and the menus hold their delegates weakly.
  class ToolbarBridge;
  std::shared_ptr<ToolbarBridge> toolbar_bridge_;
  // What the window's title shows, also before (or without) a main window.
  std::string window_title_;
  std::string represented_filename_;
  std::string window_subtitle_;
  std::shared_ptr<platform::appkit::Menu> editor_themes_menu_;
  std::shared_ptr<platform::appkit::Menu> display_themes_menu_;
  std::vector<std::string> urls_to_open_;
  LaunchProbe probe_;
  bool window_built_ = false;
  bool restores_selection_ = false;
  bool launch_failed_ = false;
};
