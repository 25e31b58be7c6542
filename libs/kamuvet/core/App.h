#pragma once
// The application facade: the running application and its delegate, the bundle's identity and
// versions, standard folders, the notification bus, the user's locale and the build mode. Every
// query is answered afresh; nothing is cached.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "libs/kamuvet/core/NotificationBus.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/RunLoopTimer.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

namespace Kamuvet {

class App {
 public:
  static pf::Application* shared();
  // The application's delegate, or null before one is set.
  static pf::ApplicationDelegate* delegate();
  static NotificationCenter& notification_center();
  static pf::Dictionary info_plist();
  static std::optional<std::string> name();           // "CFBundleDisplayName"
  static std::optional<std::string> version();        // "CFBundleVersion", the build number
  static std::optional<std::string> short_version();  // "CFBundleShortVersionString"
  static std::optional<std::string> identifier();
  static std::string resources_path();
  static std::optional<std::string> documents_path();
  // The standard user defaults. Deprecated: every call logs the deprecation warning.
  static pf::UserDefaults& user_cache();
  // The facade's state dictionary: the same object at every call.
  static pf::Dictionary& states();
  // A locale for the first preferred language, or the current locale when there is none.
  static pf::Locale current_locale();
  static const std::string& environment();
  static bool is_development();
  static bool is_test();
  static bool is_release();
  // We behave as the desktop platform's newest line.
  static bool is_osx() { return true; }
  static bool is_ios() { return false; }
  // Hands the URL to the desktop's opener; a text that is not a valid URL opens nothing (false).
  static bool open_url(const pf::Url& url);
  static bool open_url(std::string_view url);
  // Runs the block once on the calling thread's event loop after the delay.
  static std::shared_ptr<pf::RunLoopTimer> run_after(double seconds,
                                                     std::function<void(pf::RunLoopTimer&)> block);

  // The facade's operation table ("Kamuvet::App"), where `user_cache` is marked deprecated.
  static pf::ClassInfo& class_info();
  // Fills the table; made once by the library's registration.
  static void register_operations();
};

}  // namespace Kamuvet

using App = Kamuvet::App;
