/*
 * Registers the classes behind the retired helper names and logs a rename notice for classes that
 * still descend from them. Each `klass()` defines its class on the first call, with the
 * replacement as superclass, and returns the same `ClassInfo` afterwards. The notice finds retired
 * ancestors by comparing names along the superclass chain, so its table must stay in step with the
 * macro list.
 */
#include "libs/diruzirev/Retired.h"

#include "platform/foundation/Log.h"

namespace DiruziRev {

#define DIRUZIREV_RETIRED_CLASS(Name, Replacement)                                           \
  pf::ClassInfo& Name::klass() {                                                             \
    static pf::ClassInfo& c = layout_class<Name>("DiruziRev::" #Name, Replacement::klass()); \
    return c;                                                                                \
  }
DIRUZIREV_RETIRED_CLASS(NSWindowLayout, NSWindowHelpers)
DIRUZIREV_RETIRED_CLASS(NSViewLayout, NSViewHelpers)
DIRUZIREV_RETIRED_CLASS(NSTableViewLayout, NSTableViewHelpers)
DIRUZIREV_RETIRED_CLASS(NSTableColumnLayout, NSTableColumnHelpers)
DIRUZIREV_RETIRED_CLASS(NSMenuLayout, NSMenuHelpers)
DIRUZIREV_RETIRED_CLASS(CALayerLayout, CALayerHelpers)
DIRUZIREV_RETIRED_CLASS(CAGradientLayerLayout, CAGradientLayerHelpers)
#undef DIRUZIREV_RETIRED_CLASS

void notice_retired_ancestor(pf::ClassInfo& defined) {
  // Retired name (as the class registry knows it) and the helper that replaced it.
  static const std::pair<std::string_view, std::string_view> kRetired[] = {
      {"NSWindowLayout", "NSWindowHelpers"},
      {"NSViewLayout", "NSViewHelpers"},
      {"NSTableViewLayout", "NSTableViewHelpers"},
      {"NSTableColumnLayout", "NSTableColumnHelpers"},
      {"NSMenuLayout", "NSMenuHelpers"},
      {"CALayerLayout", "CALayerHelpers"},
      {"CAGradientLayerLayout", "CAGradientLayerHelpers"}};
  // Must match the prefix the macro puts before each name: `DiruziRev::NSViewLayout` is compared
  // as `NSViewLayout`.
  constexpr std::string_view kPrefix = "DiruziRev::";
  // Starting at the superclass keeps a retired class from reporting itself when it is defined.
  for (pf::ClassInfo* c = defined.superclass(); c; c = c->superclass()) {
    std::string_view name = c->name();
    // Classes outside the namespace are passed over, but the climb goes on above them.
    if (!name.starts_with(kPrefix)) continue;
    name.remove_prefix(kPrefix.size());
    for (const auto& [old_name, replacement] : kRetired) {
      if (name != old_name) continue;
      pf::Log::nslog("Sorry!  DiruziRev changed.  " + std::string(old_name) + " is now " +
                     std::string(replacement) + ".  Update " + defined.name() + " to extend from " +
                     std::string(replacement) + ".");
      // The nearest retired ancestor wins, so one call logs at most one notice.
      return;
    }
  }
}

}  // namespace DiruziRev
