/*
 * Finds the desktop's applications for a file through GIO and starts one of them with it. A lookup
 * turns the path into a content type, asks GIO for that type's applications and copies what it
 * needs into plain structs, so callers hold no GIO objects. Launching goes back from such a struct
 * to its desktop entry file. Folder and type data live inside GIO for the whole process, and the
 * testing function resets them there.
 */
#include "platform/foundation/DesktopApplications.h"

// GIO's headers before anything that might define Qt's keywords.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

// GLib's setter of the folders it read from the environment, exported since 2.60 for tests but
// declared in no installed header.
extern "C" void g_set_user_dirs(const gchar* first_dir_type, ...) G_GNUC_NULL_TERMINATED;

namespace platform::foundation {

namespace {

struct Unref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
// Holds one reference and drops it at the end of the scope. It suits only calls that hand a
// reference over, not borrowed pointers such as the icon in describe.
template <class T>
using Owned = std::unique_ptr<T, Unref>;

std::string text_of(const char* text) {
  return text ? std::string(text) : std::string();
}

// Borrows info and copies its texts. A null info, as when a type has no default application, gives
// nothing.
std::optional<DesktopApplication> describe(GAppInfo* info) {
  if (!info || !G_IS_DESKTOP_APP_INFO(info)) return std::nullopt;
  auto* desktop = G_DESKTOP_APP_INFO(info);
  // This also honours entries limited to or excluded from certain desktops. A default application
  // that is not shown gives no default at all, not the next candidate.
  if (!g_app_info_should_show(info)) return std::nullopt;
  DesktopApplication app;
  app.id = text_of(g_app_info_get_id(info));
  app.name = text_of(g_app_info_get_name(info));
  app.desktop_file = text_of(g_desktop_app_info_get_filename(desktop));
  if (GIcon* icon = g_app_info_get_icon(info)) {
    if (G_IS_THEMED_ICON(icon)) {
      const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
      // Themed icons list their names in order of preference, and only the first is kept. Icons
      // that are neither themed nor files leave the field empty.
      if (names && names[0]) app.icon = names[0];
    } else if (G_IS_FILE_ICON(icon)) {
      gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
      app.icon = text_of(path);
      g_free(path);
    }
  }
  // open_file_with loads the entry from this path, so an application without one could not be
  // started later.
  if (app.desktop_file.empty()) return std::nullopt;
  return app;
}

}  // namespace

std::string DesktopApplications::content_type_of(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder. A path that cannot be examined
  // is still judged by its name.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "inode/directory";
  gboolean uncertain = FALSE;
  gchar* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  gchar* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  std::string out = text_of(mime ? mime : type);
  g_free(mime);
  g_free(type);
  return out;
}

std::optional<DesktopApplication> DesktopApplications::default_for_file(const std::string& path) {
  const std::string type = content_type_of(path);
  if (type.empty()) return std::nullopt;
  // FALSE also admits applications that accept only local paths and not URIs.
  Owned<GAppInfo> info(g_app_info_get_default_for_type(type.c_str(), FALSE));
  return describe(info.get());
}

std::vector<DesktopApplication> DesktopApplications::all_for_file(const std::string& path) {
  std::vector<DesktopApplication> out;
  const std::string type = content_type_of(path);
  if (type.empty()) return out;
  GList* list = g_app_info_get_all_for_type(type.c_str());
  for (GList* l = list; l; l = l->next)
    if (auto app = describe(static_cast<GAppInfo*>(l->data))) out.push_back(std::move(*app));
  // Frees the list and the reference held on each element; the results are copies and stay valid.
  g_list_free_full(list, g_object_unref);
  return out;
}

std::string DesktopApplications::open_file_with(const std::string& path,
                                                const DesktopApplication& app) {
  // Read again: the entry may have gone or changed since it was listed.
  Owned<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(app.desktop_file.c_str()));
  if (!info)
    return "the application \xE2\x80\x9C" + app.name + "\xE2\x80\x9D is no longer installed";
  Owned<GFile> file(g_file_new_for_path(path.c_str()));
  // A zeroed node on the stack is a complete list of one element. The file stays owned by the
  // guard above, so the list needs no freeing.
  GList files{};
  files.data = file.get();
  GError* error = nullptr;
  if (!g_app_info_launch(G_APP_INFO(info.get()), &files, nullptr, &error)) {
    std::string why = error ? text_of(error->message) : std::string("it could not be started");
    if (error) g_error_free(error);
    return why;
  }
  return {};
}

void DesktopApplications::reread_folders_for_testing() {
  const auto env = [](const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? std::string(value) : otherwise;
  };
  const std::string home = env("HOME", "/");
  const std::string data_dirs = env("XDG_DATA_DIRS", "/usr/local/share/:/usr/share/");
  const std::string config_dirs = env("XDG_CONFIG_DIRS", "/etc/xdg");
  gchar** data = g_strsplit(data_dirs.c_str(), ":", -1);
  gchar** config = g_strsplit(config_dirs.c_str(), ":", -1);
  // GIO's desktop entries are looked for afresh once the user's folders differ from those it
  // read last, which every test's own home makes them.
  g_set_user_dirs("HOME", home.c_str(),                                                  //
                  "XDG_CACHE_HOME", env("XDG_CACHE_HOME", home + "/.cache").c_str(),     //
                  "XDG_CONFIG_HOME", env("XDG_CONFIG_HOME", home + "/.config").c_str(),  //
                  "XDG_DATA_HOME", env("XDG_DATA_HOME", home + "/.local/share").c_str(), //
                  "XDG_CONFIG_DIRS", config, "XDG_DATA_DIRS", data, nullptr);
  g_strfreev(data);
  g_strfreev(config);
  // Null restores the default type folders, which derive from the data folders, so this has to
  // follow g_set_user_dirs.
  g_content_type_set_mime_dirs(nullptr);
}

}  // namespace platform::foundation
