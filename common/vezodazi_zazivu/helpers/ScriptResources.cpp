/*
 * Joins a script's relative name to the main bundle's resources folder, without checking the
 * result.
 */
#include "common/vezodazi_zazivu/helpers/ScriptResources.h"

#include "platform/foundation/Bundle.h"

namespace ScriptResources {

std::string path_for(std::string_view file) {
  return platform::foundation::Bundle::main().resource_path() + "/" + std::string(file);
}

}  // namespace ScriptResources
