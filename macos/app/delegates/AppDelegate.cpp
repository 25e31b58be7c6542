#include "macos/app/delegates/AppDelegate.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/AppInfo.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "common/vezodazi_zazivu/services/AnalyticsService.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/NSDate.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/models/Migration.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/OutlineView.h"
#include "macos/unified_logger/TUnifiedLogger.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Workspace.h"

namespace pf = platform::foundation;

namespace {

// "Radodora Markdown, 1.7.0 (170)".
std::string name_and_version() {
  return App::name().value_or("") + ", " + App::short_version().value_or("") + " (" +
         App::version().value_or("") + ")";
}

std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  return text;
}

std::string path_or_empty(const std::optional<pf::Url>& url) {
  return url ? url->path() : "";
}

}  // namespace

AppDelegate::AppDelegate() {
  platform::appkit::ResponderChain::set_application_responder(this);
}

AppDelegate::~AppDelegate() {
  if (platform::appkit::ResponderChain::application_responder() == this)
    platform::appkit::ResponderChain::set_application_responder(nullptr);
}

std::string AppDelegate::privacy_policy_url() {
  return pf::Bundle::main().info_string("RadodoraPrivacyPolicyURL").value_or("");
}

// ---- Launch ----------------------------------------------------------------------------------

void AppDelegate::application_will_finish_launching() {
  general_logger_ = std::make_unique<TUnifiedLogger>(App::identifier().value_or(""), "General");
  general_logger_->log_info("Launching " + name_and_version());
}

bool AppDelegate::open_document_package() {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      document_package_ = std::make_unique<DocumentPackage>();
      return true;
    } catch (const std::exception& e) {
      document_package_.reset();
      const std::string store = path_or_empty(Database::database_url());
      if (attempt == 1) {
        // The index made anew failed too: nothing more can be done in this launch.
        pf::Alerts::run(pf::AlertRequest{
            "The library index could not be made.",
            store + ": " + e.what() + "\n\nThe application will quit; no file was changed.",
            pf::AlertStyle::Critical,
            {"Quit"}});
        return false;
      }
      const int answer = pf::Alerts::run(pf::AlertRequest{
          "The library index could not be opened.",
          store + ": " + e.what() +
              "\n\nRebuild Index moves this file aside (nothing is deleted) and builds a new "
              "index from the library's folders; folders other than the local library must be "
              "added again. Quit leaves every file as it is.",
          pf::AlertStyle::Critical,
          {"Quit", "Rebuild Index"}});
      if (answer != 1) return false;
      const auto aside = Database::move_store_aside();
      if (!aside) {
        pf::Alerts::run(pf::AlertRequest{"The library index could not be moved aside.",
                                         store + "\n\nThe application will quit; no file was "
                                                 "changed.",
                                         pf::AlertStyle::Critical,
                                         {"Quit"}});
        return false;
      }
      general_logger_->log_info("The unopenable index was moved aside", *aside);
    }
  }
  return false;
}

std::vector<std::string> AppDelegate::banner_lines(
    const std::optional<std::string>& upgraded_from) const {
  const std::string rule(78, '-');
  std::string package, cache;
  if (document_package_) {
    package = document_package_->package_path();
    cache = document_package_->cache_folder().value_or("");
  }
  return {rule,
          "  Name:         " + name_and_version(),
          "  Identifier:   " + App::identifier().value_or(""),
          "  Package Path: " + package,
          "  Database:     " + path_or_empty(Database::database_url()),
          "  Doc Library:  " + path_or_empty(CollectionSource::local_source_url()),
          "  Cache Folder: " + cache,
          "",
          "  RADODORA_BUILD_MODE:",
          "  Upgraded From:" + upgraded_from.value_or(""),
          "  Build Mode:   " + pf::BuildMode::get(),
          rule};
}

void AppDelegate::application_did_finish_launching() {
  if (!general_logger_) application_will_finish_launching();
  Preferences::set_defaults(Preferences::PREFERENCE_OVERRIDES());
  Preferences::set_debug_constraints(pf::Value(false));
  AnalyticsService::enable_analytics();
  AnalyticsService::log_event("launched");
  set_operate_modally(false);

  if (!open_document_package()) {
    // Nothing of this launch may be written: no settings, no index, no note.
    launch_failed_ = true;
    if (auto* app = pf::Application::shared()) app->terminate();
    return;
  }

  bool replace_docs = false;
  std::optional<std::string> upgraded_from;
  if (AppInfo::is_upgrade()) {
    if (AppInfo::is_before_version("1.2")) Migration::migrate_to_v_1_2();
    if (AppInfo::is_before_version("1.6")) Migration::migrate_to_v_1_6();
    replace_docs = AppInfo::is_before_version("1.6") && Preferences::is_show_documentation();
    upgraded_from = AppInfo::data_version();
    AppInfo::set_data_version_to_current();
  }

  for (const auto& line : banner_lines(upgraded_from)) {
    std::fprintf(stdout, "%s\n", line.c_str());
  }
  std::fflush(stdout);
  for (const auto& line : banner_lines(upgraded_from))
    general_logger_->log_info(line);

  document_package_->setup_data(replace_docs);
  refresh_sources();

  if (const auto media = Preferences::media_access_folder())
    FileSystem::enable_scoped_access_to_url(*media);

  build_menu();
  build_window();
  window_built_ = true;
  ask_usage_stats();
  pf::PrintInfo::set_shared(Preferences::print_settings());
  // The window exists now, so the request kept during the launch goes straight to the window; the
  // list is kept as it was, and nothing reads it again.
  if (!urls_to_open_.empty()) application_open_urls(urls_to_open_);
  probe_.launch_ended();
}

void AppDelegate::refresh_sources() {
  probe_.refresh_started();
  Categories::dlog("Start source refresh: " + local_time_now());
  document_package_->refresh_sources();
  Categories::dlog("            complete: " + local_time_now());
  probe_.refresh_ended();
}

void AppDelegate::build_window() {
  namespace ak = platform::appkit;
  main_window_ = MainWindow::create_main_window();
  main_controller_ = std::make_shared<MainController>();
  const auto& content = main_window_->content_view();
  const auto& root = main_controller_->view();
  content->add_subview(root);
  window_controller_ = WindowController::make(main_window_);
  window_controller_->set_content_view_controller(main_controller_);
  root->set_frame(content->bounds());
  root->set_autoresizing_mask(content->autoresizing_mask());
  main_window_->set_content_min_size(
      ak::Size(MainController::MIN_WIDTH, MainController::MIN_HEIGHT));
  // Read before the name is set: setting it keeps the window's frame under it at once.
  const bool frame_kept = !pf::UserDefaults::standard()
                               ->object_for_key(ak::Window::frame_autosave_key("main_window"))
                               .is_nil();
  window_controller_->set_window_frame_autosave_name("main_window");
  main_controller_->split_view().set_autosave_name("sidebar_position");
  if (!frame_kept)
    main_window_->set_content_size(
        ak::Size(MainController::DEFAULT_WIDTH, MainController::DEFAULT_HEIGHT));
  build_toolbar();
  // The menu bar stands at the top of the main window, above the toolbar.
  ak::MenuBar::show_in_window(main_window_.get());
  // Its close button closes it alone while another window (Preferences) stays open; as the last
  // open window it asks to quit (`application_should_terminate_after_last_window_closed`).
  probe_.window_built(main_window_, main_controller_);
  main_window_->order_front_regardless();
  // The keys start in the library, as a user sees it first: the arrows move through it and the
  // menu bar's commands reach the main window's controllers from the first key on.
  main_window_->make_first_responder(main_controller_->sidebar_controller()->outline_view().get());
  expand_previous_selection();
  // The files the launch's refresh left out are named in the window.
  main_controller_->show_left_out_notice();
}

void AppDelegate::expand_previous_selection() {
  if (Preferences::is_testing() && !LaunchProbe::is_active() && !restores_selection_) return;
  Concerns::NodePtr item;
  const bool first_run = document_package_ && document_package_->is_first_run();
  if (first_run) {
    Preferences::set_show_documentation(pf::Value(true));
    if (auto docs = NoteCollection::documentation_folder()) {
      const auto children = docs->children();
      if (!children.empty()) item = children.front();
    }
  } else {
    item = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(Database::get_saved_item());
  }
  if (!item) return;
  auto source = item->collection_source();
  if (!source || !source->is_source_valid()) return;
  main_controller_->sidebar_controller()->expand_select_item(item);
}

// ---- Termination and open requests ------------------------------------------------------------

AppDelegate::TerminateReply AppDelegate::application_should_terminate() {
  if (!main_controller_ || !main_controller_->content_controller()) return TerminateReply::Now;
  // The save sheet asks on the main window: one closed while Preferences stayed open (or hidden)
  // comes back first, so that the user sees the note the question is about.
  if (main_controller_->content_controller()->is_document_dirty() && main_window_ &&
      (!main_window_->is_visible() || main_window_->is_miniaturized())) {
    main_window_->deminiaturize();
    main_window_->make_key_and_order_front();
  }
  switch (main_controller_->content_controller()->close_window(true)) {
    case ContentSplitController::CloseResult::TerminateLater:
      return TerminateReply::Later;
    default:
      return TerminateReply::Now;
  }
}

void AppDelegate::answer_termination_requests(pf::Application& application) {
  application.should_terminate = [this]() -> std::optional<bool> {
    switch (application_should_terminate()) {
      case TerminateReply::Now:
        return true;
      case TerminateReply::Cancel:
        return false;
      case TerminateReply::Later:
        break;
    }
    return std::nullopt;
  };
}

void AppDelegate::application_will_terminate() {
  if (launch_failed_) return;
  Preferences::synchronize();
  if (document_package_) document_package_->close();
  document_package_.reset();
  FileSystem::disable_scoped_access_to_url(Preferences::media_access_folder());
}

void AppDelegate::application_open_urls(const std::vector<std::string>& paths) {
  std::string listed;
  for (const auto& p : paths)
    listed += (listed.empty() ? "" : ", ") + p;
  // The paths are the user's: they go to the log's private part.
  if (window_built_) {
    general_logger_->log_info("Opening requested urls: ", "[" + listed + "]");
    if (main_controller_) main_controller_->open_files(paths);
    // A launch while running (from the desktop, with files or none) brings the window forward,
    // hidden or behind others as it may be: else nothing at all showed that it was heard.
    if (main_window_) {
      main_window_->deminiaturize();
      main_window_->make_key_and_order_front();
    }
    return;
  }
  // A launch handed no files asks only for the window, which is coming: it is no open request
  // and leaves the one kept before it.
  if (paths.empty()) return;
  general_logger_->log_info("Caching requested urls on startup: ", "[" + listed + "]");
  // The latest request wins.
  urls_to_open_ = paths;
}

// ---- Privacy question -------------------------------------------------------------------------

void AppDelegate::ask_usage_stats() {
  if (Preferences::is_privacy_asked()) return;
  // Stored first: the question is never asked again, however this one ends.
  Preferences::set_privacy_asked(pf::Value(true));
  if (LaunchProbe::is_active()) {
    Preferences::set_anonymous_system_profile(pf::Value(false));
    return;
  }
  const std::string policy = privacy_policy_url();
  pf::AlertRequest question;
  question.message = "Send Crash Reports and Statistics";
  question.informative =
      "Would you like to send crash reports and anonymous statistics to the developer of "
      "Radodora Markdown to help improve the application?";
  if (!policy.empty()) {
    question.informative += "\n\nClick the help icon to view our Privacy Policy.";
    question.help = [policy] {
      if (const auto url = pf::Url::from_string(policy)) pf::Workspace::open_url(*url);
    };
  }
  question.buttons = {"OK", "No Thank You"};
  // Consent comes from a deliberate click: no button is the default, so Return answers nothing.
  // Escape and the window's close button dismiss the question with no answer, so nothing more is
  // stored.
  question.has_default_button = false;
  const int answer = pf::Alerts::run(question);
  if (answer == 0) {
    Preferences::set_anonymous_system_profile(pf::Value(true));
    AnalyticsService::enable_analytics();
  } else if (answer == 1) {
    Preferences::set_anonymous_system_profile(pf::Value(false));
  }
}

// ---- The window's title -----------------------------------------------------------------------

void AppDelegate::set_main_controller(std::shared_ptr<MainController> controller) {
  main_controller_ = std::move(controller);
}
