/*
 * Recognises trash paths by their text and finds, through stat, the trash folders that could hold
 * an item. Both public questions start from home_trash, which is worked out anew at each call. One
 * compares path components; the other climbs parent folders until the device number changes and
 * then tests the candidate folders there.
 */
#include "platform/foundation/Trash.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/foundation/StandardPaths.h"

namespace platform::foundation {

namespace {

// The parts are views into the argument, so its string must outlive them. Empty parts are skipped:
// "/a//b/" gives "a" and "b".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < path.size()) {
    const size_t j = std::min(path.find('/', i), path.size());
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/" is its own parent and a path without a slash also gives "/", so the climbs in volume_top
// come to an end.
std::string parent_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// The top folder of the volume that holds the path (the highest folder above it on the same
// device), found from the nearest folder of the path that exists.
std::optional<std::string> volume_top(std::string path) {
  struct stat st;
  while (::stat(path.c_str(), &st) != 0) {
    if (path == "/") return std::nullopt;
    path = parent_of(path);
  }
  const dev_t device = st.st_dev;
  while (path != "/") {
    const std::string up = parent_of(path);
    struct stat ust;
    // A change of device marks the mount point: with a volume on "/mnt/usb" the climb stops there,
    // as "/mnt" is on another device.
    if (::stat(up.c_str(), &ust) != 0 || ust.st_dev != device) break;
    path = up;
  }
  return path;
}

}  // namespace

std::string Trash::home_trash() {
  return StandardPaths::application_support() + "/Trash";
}

bool Trash::contains(std::string_view path) {
  const auto parts = components(path);
  const std::string home = home_trash();
  const auto home_parts = components(home);
  if (!path.empty() && path[0] == '/' && parts.size() >= home_parts.size() &&
      std::equal(home_parts.begin(), home_parts.end(), parts.begin()))
    return true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string_view p = parts[i];
    if (p.size() > 7 && p.substr(0, 7) == ".Trash-" && all_digits(p.substr(7))) return true;
    if (p == ".Trash" && i + 1 < parts.size() && all_digits(parts[i + 1])) return true;
  }
  return false;
}

std::vector<std::string> Trash::files_folders_for(const std::string& path) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& folder) {
    if (is_folder(folder) && std::find(out.begin(), out.end(), folder) == out.end())
      out.push_back(folder);
  };
  add(home_trash() + "/files");
  if (path.empty() || path[0] != '/') return out;
  if (auto top = volume_top(path)) {
    // The root becomes an empty prefix, so that the joined names begin with one slash, not two.
    const std::string base = *top == "/" ? "" : *top;
    const std::string uid = std::to_string(::getuid());
    add(base + "/.Trash-" + uid + "/files");
    add(base + "/.Trash/" + uid + "/files");
  }
  return out;
}

}  // namespace platform::foundation
