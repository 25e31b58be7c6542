#pragma once
// The application delegate: owns the main window and answers what the rest of the system asks of
// the application (see platform::foundation::ApplicationDelegate). It is also the last responder
// of every action chain: its menu part (AppDelegateMenu.cpp) takes the commands for new notes,
// folders and sources and the item commands, and validates the items that send them.

#include <memory>
#include <string>

#include "platform/appkit/Responder.h"
#include "platform/foundation/Application.h"

class ShellWindow;

class AppDelegate : public platform::foundation::ApplicationDelegate,
                    public platform::appkit::Responder {
 public:
  AppDelegate();
  ~AppDelegate() override;

  // Launch: prints the start-up banner and shows the main window.
  void application_did_finish_launching();
  // Quit: flushes the settings.
  void application_will_terminate();

  // The window shown at launch (the empty shell until the main window is built).
  ShellWindow* shell_window() const { return shell_window_.get(); }

  MainController* main_controller() const override { return main_controller_.get(); }
  void set_main_controller(std::shared_ptr<MainController> controller);

  // The window title follows the item shown: a text is the title; a node's title is its file name
  // and its last change, and the window stands for its file.
  void update_toolbar_title(const platform::foundation::Value& text_or_node) override;
  const std::string& window_title() const { return window_title_; }
  const std::string& represented_filename() const { return represented_filename_; }

  // ---- Menu part: commands and their validation ----
  void new_note(platform::appkit::UserInterfaceItem& sender);
  void new_collection(platform::appkit::UserInterfaceItem& sender);
  void new_source(platform::appkit::UserInterfaceItem& sender);
  void use_as_spark_file(platform::appkit::UserInterfaceItem& sender);
  void move_to_trash(platform::appkit::UserInterfaceItem& sender);
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action,
                      platform::appkit::UserInterfaceItem& sender) override;
  bool validate_user_interface_item(platform::appkit::UserInterfaceItem& item) override;

 private:
  std::unique_ptr<ShellWindow> shell_window_;
  std::shared_ptr<MainController> main_controller_;
  std::string window_title_;
  std::string represented_filename_;
};
