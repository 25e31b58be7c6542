#pragma once
// Where the freedesktop Trash keeps what was moved into it: the home trash
// ("$XDG_DATA_HOME/Trash") for items of the home volume, and a folder at the top of every other
// volume (".Trash-<uid>", or "<uid>" inside a shared ".Trash"). Items lie in the trash's "files"
// folder under their old name (numbered when taken).

#include <string>
#include <string_view>
#include <vector>

namespace platform::foundation {

class Trash {
 public:
  // Whether the absolute path is a trash folder or lies inside one: the home trash, or a
  // ".Trash-<digits>" folder, or a "<digits>" folder inside ".Trash", anywhere on the path.
  // Compared by path components, so a folder that is merely named like one ("Trash-notes",
  // ".Trash-old") does not count.
  static bool contains(std::string_view path);

  // The "files" folders an item at `path` would have gone to when moved to the Trash: the home
  // trash's, then those at the top of the item's volume (found from the nearest folder of the
  // path that still exists). Folders that do not exist are left out.
  static std::vector<std::string> files_folders_for(const std::string& path);

  // The home trash folder ("$XDG_DATA_HOME/Trash", read at every call).
  static std::string home_trash();
};

}  // namespace platform::foundation
