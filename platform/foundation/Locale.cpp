/*
 * Answers the current locale and the preferred languages from the system through QLocale, unless a
 * test has set a replacement; one mutex guards both replacements and is let go before the system
 * is asked.
 */
#include "platform/foundation/Locale.h"

#include <QLocale>
#include <QStringList>

#include <mutex>

namespace platform::foundation {

namespace {
std::mutex g_mutex;
std::optional<std::vector<std::string>> g_override;
std::optional<std::string> g_current_override;
}  // namespace

Locale Locale::current() {
  {
    std::lock_guard lock(g_mutex);
    if (g_current_override) return Locale(*g_current_override);
  }
  return Locale(QLocale::system().name().toStdString());
}

void Locale::set_current_for_testing(std::optional<std::string> identifier) {
  std::lock_guard lock(g_mutex);
  g_current_override = std::move(identifier);
}

std::vector<std::string> Locale::preferred_languages() {
  {
    std::lock_guard lock(g_mutex);
    // An override holding an empty list still counts: the answer is then no languages at all.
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
