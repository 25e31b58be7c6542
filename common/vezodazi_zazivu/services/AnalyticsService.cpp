/*
 * Both entry points pass the same check first, so a refused call never reaches SentryService; a
 * permitted event is then looked up by name in a fixed table.
 */
#include "common/vezodazi_zazivu/services/AnalyticsService.h"

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/services/SentryService.h"
#include "platform/foundation/BuildMode.h"

namespace pf = platform::foundation;

namespace {
bool allowed() {
  // Outside release the first test fails and the preference is not read.
  return pf::BuildMode::is("release") && Preferences::is_anonymous_system_profile();
}
}  // namespace

const std::vector<std::pair<std::string, std::string>>& AnalyticsService::EVENT_MAP() {
  static const std::vector<std::pair<std::string, std::string>> map{
      {"launched", "Launched"},         {"new_spark", "New Spark"},
      {"new_source", "New Source"},     {"new_folder", "New Folder"},
      {"new_note", "New Note"},         {"dark_mode", "Dark Mode"},
      {"editor_theme", "Editor Theme"}, {"display_theme", "Display Theme"}};
  return map;
}

void AnalyticsService::enable_analytics() {
  // Consent given later installs nothing until this is called again.
  if (allowed()) SentryService::install();
}

void AnalyticsService::log_event(const std::string& event, const pf::Dictionary& /*details*/) {
  if (!allowed()) return;
  for (const auto& [name, message] : EVENT_MAP()) {
    if (name != event) continue;
    // "dark_mode" matches its row but sends nothing; an unknown name matches no row and ends the
    // same way.
    if (name == "launched") SentryService::capture_message(message);
    return;
  }
}
