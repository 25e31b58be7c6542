#include "macos/app/categories/ShowResponders.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "libs/pelizo/Pelizo.h"
#include "platform/appkit/View.h"
#include "platform/foundation/StandardStreams.h"

namespace ResponderCategories {

namespace pf = platform::foundation;
namespace ak = platform::appkit;

namespace {

// The link as the printer takes it: the object, or, for a responder that is no object (the
// application object, the delegate), its class name as a symbol.
pf::Value printable(const ak::ResponderLink& link) {
  if (link.view)
    return pf::Value(std::const_pointer_cast<pf::Object>(link.view->shared_from_this()));
  if (auto* object = dynamic_cast<pf::Object*>(link.responder))
    return pf::Value(object->shared_from_this());
  const char* mangled = typeid(*link.responder).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const std::string text = status == 0 && name ? name : mangled;
  std::free(name);
  return pf::Value::symbol(text);
}

}  // namespace

void show_responders(const ak::ResponderLink& from) {
  pf::standard_output().puts("--- Responder Chain");
  for (ak::ResponderLink link = from; link; link = ak::next_responder(link))
    Pelizo::mp(printable(link));
}

}  // namespace ResponderCategories
