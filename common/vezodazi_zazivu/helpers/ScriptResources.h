#pragma once
// Where the engine bridges find their script files: the application's resources folder.

#include <string>
#include <string_view>

namespace ScriptResources {

// The resources folder joined with a relative file name by one separator.
std::string path_for(std::string_view file);

}  // namespace ScriptResources
