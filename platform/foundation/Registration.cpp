// The foundation layer's registration: its class tables and its fixture resets.
#include <mutex>

#include "platform/foundation/Application.h"
#include "platform/foundation/Bookmark.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Color.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/DateDetector.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DesktopApplications.h"
#include "platform/foundation/FileWriter.h"
#include "platform/foundation/Font.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OpenRequests.h"
#include "platform/foundation/PrintInfo.h"
#include "platform/foundation/ProcessClock.h"
#include "platform/foundation/SoftwareUpdater.h"
#include "platform/foundation/StandardStreams.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/UserDefaults.h"

extern "C" void radodora_register_platform_foundation() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace platform::foundation;
    ClassRegistry::object_class();
    ClassRegistry::define("UserDefaults");
    PrintInfo::register_archive_class();
    TestHooks::add_fixture_reset([] {
      NotificationCenter::default_center().remove_all_observers_for_testing();
      DesktopApplications::reread_folders_for_testing();
      if (auto* application = Application::shared()) application->reset_for_testing();
      UserDefaults::reset_standard();
      Bundle::main().reset_for_testing();
      OwnWrites::forget_all();
      LocalizedStrings::reset();
      Locale::set_current_for_testing(std::nullopt);
      TimeZone::set_default(std::nullopt);
      DateDetector::set_reference_date_for_testing(std::nullopt);
      PrintInfo::set_shared(nullptr);
      Color::set_current_control_tint(Color::ControlTint::Blue);
      Font::reset_for_testing();
      Bookmark::refuse_creation_for_testing(false);
      SoftwareUpdater::reset_for_testing();
      Log::reset_minimum_level();
      CrashReporter::reset_for_testing();
      OpenRequests::stop();
      standard_output().set_sink_for_testing({});
      standard_error().set_sink_for_testing({});
      ProcessClock::set_times_for_testing({});
      ProcessClock::set_wall_clock_for_testing({});
    });
  });
}
