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
};
