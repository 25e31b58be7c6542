#pragma once
// Which folder entries belong to the library: whether an extension makes a file a note, and
// whether an entry's name and place let it in at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FileExtensions {
 public:
  // Shell patterns matched against an entry's own name, ignoring ASCII case.
  static const std::vector<std::string>& EXCLUDE_FILES();
  // Lower case, with their dots.
  static const std::vector<std::string>& PRIMARY_FILE_EXTENTIONS();
  static const std::vector<std::string>& ALL_FILE_EXTENTIONS();

  // "md" and ".MD" ask the same question. The list in force follows the extended-file-support
  // setting, read at every call.
  static bool is_supported_extension(std::string_view extension);
  static std::vector<std::string> supported_extensions(bool with_dot = true);
  // False when the entry's own name matches an excluded pattern, or a name that counts begins
  // with ".": with the library source's folder, the entry and every folder below the source
  // (so a source inside a hidden folder still imports); without it, the entry's own name only.
  static bool is_allowed(std::string_view path,
                         const std::optional<std::string>& source_folder = std::nullopt);

  // `is_allowed` for the entries of one folder, with what depends only on the folder worked out
  // once: `allows(name)` answers `is_allowed(<folder>/<name>, source_folder)`.
  class FolderFilter {
   public:
    FolderFilter(std::string folder, std::optional<std::string> source_folder);
    bool allows(std::string_view name) const;
    // The filter of the folder `name` in this one, worked out from this one's.
    FolderFilter below(std::string_view name) const;

   private:
    std::string folder_;
    std::optional<std::string> source_folder_;
    bool inside_source_ = false;  // the folder is the source's folder or lies below it
    bool hidden_ = false;         // a folder below the source's (or the folder) begins with "."
  };
};
