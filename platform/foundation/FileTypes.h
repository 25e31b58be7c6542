#pragma once
// Types of files: the MIME type of a file on disk (by its content and name, or by its content
// alone) or of a file-name extension, from the shared MIME database.

#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class FileTypes {
 public:
  // Nothing when the file cannot be examined (missing) or is not a file with a type (a folder).
  static std::optional<std::string> mime_type_of_file(const std::string& path);
  // By what the file holds alone, never its name: what decides whether a file is really of a
  // kind (a file named like a picture is not one). Nothing as above.
  static std::optional<std::string> mime_type_of_content(const std::string& path);
  // Nothing for an extension (without its dot) that has no known type.
  static std::optional<std::string> mime_type_for_extension(std::string_view extension);
};

}  // namespace platform::foundation
