#include "platform/foundation/Locale.h"

#include <QLocale>
#include <QStringList>

#include <mutex>

namespace platform::foundation {

namespace {
std::mutex g_mutex;
std::optional<std::vector<std::string>> g_override;
}  // namespace

Locale Locale::current() {
  return Locale(QLocale::system().name().toStdString());
}

std::vector<std::string> Locale::preferred_languages() {
  {
    std::lock_guard lock(g_mutex);
    if (g_override) return *g_override;
  }
  std::vector<std::string> out;
  for (const auto& l : QLocale::system().uiLanguages())
    out.push_back(l.toStdString());
  return out;
}

void Locale::set_preferred_languages_for_testing(std::optional<std::vector<std::string>> list) {
  std::lock_guard lock(g_mutex);
  g_override = std::move(list);
}

}  // namespace platform::foundation
