#include "common/vezodazi_zazivu/models/AppInfo.h"

#include <charconv>
#include <mutex>
#include <vector>

#include "common/vezodazi_zazivu/models/Database.h"
#include "libs/kamuvet/core/App.h"

namespace pf = platform::foundation;

namespace {

std::mutex g_mutex;
std::shared_ptr<AppInfo>& cached() {
  static std::shared_ptr<AppInfo> info;
  return info;
}

std::vector<std::string_view> parts_of(std::string_view v) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = v.find('.', start);
    parts.push_back(v.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// -1, 0 or 1. Numbers compare as numbers and come before parts that are not numbers.
int compare_part(std::string_view a, std::string_view b) {
  auto number = [](std::string_view s, unsigned long long& out) {
    if (s.empty()) {
      out = 0;
      return true;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
  };
  unsigned long long x = 0, y = 0;
  const bool nx = number(a, x), ny = number(b, y);
  if (nx && ny) return x < y ? -1 : (x > y ? 1 : 0);
  if (nx != ny) return nx ? -1 : 1;
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

bool AppInfo::is_earlier(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() && !b.empty();
  const auto pa = parts_of(a), pb = parts_of(b);
  for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
    const int c = compare_part(i < pa.size() ? pa[i] : std::string_view(),
                               i < pb.size() ? pb[i] : std::string_view());
    if (c != 0) return c < 0;
  }
  return false;
}

std::shared_ptr<AppInfo> AppInfo::default_() {
  std::lock_guard lock(g_mutex);
  auto& info = cached();
  if (info) return info;
  info = AppInfo::first();
  if (!info) {
    info = AppInfo::create({{"data_version", pf::Value("")}});
    Database::save_now();
  }
  return info;
}

std::string AppInfo::data_version() { return default_()->text("data_version").value_or(""); }

bool AppInfo::is_upgrade() {
  return is_earlier(data_version(), App::short_version().value_or(""));
}

bool AppInfo::is_before_version(std::string_view version) {
  return is_earlier(data_version(), version);
}

std::string AppInfo::set_data_version_to_current() {
  const std::string current = App::short_version().value_or("");
  default_()->set_value("data_version", pf::Value(current));
  return current;
}

void AppInfo::forget_for_testing() {
  std::lock_guard lock(g_mutex);
  cached().reset();
}
