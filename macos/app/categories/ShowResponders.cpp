/*
 * Prints the responder chain from a given link to standard output and registers this as an
 * operation on the responder classes. The registered handler turns its receiver or argument into a
 * link, show_responders follows ak::next_responder until a link is empty, and printable gives each
 * link a form the printer takes.
 */
#include "macos/app/categories/ShowResponders.h"

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "libs/pelizo/Pelizo.h"
#include "platform/appkit/View.h"
#include "platform/appkit/ViewController.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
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
  // Applied to the dereferenced pointer, typeid gives the object's run-time class, not the
  // declared responder type.
  const char* mangled = typeid(*link.responder).name();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // When demangling fails, the raw name is used. The text is copied before the buffer is freed,
  // and freeing a null pointer does nothing.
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

void register_operations() {
  const auto show = [](pf::Object& self, const pf::Args& args, const pf::Block&) -> pf::Value {
    if (args.size() > 1)
      throw std::invalid_argument("wrong number of arguments (given " +
                                  std::to_string(args.size()) + ", expected 0..1)");
    // Without an argument, or with nil, the chain starts at the receiver; any other argument takes
    // the receiver's place as the starting point.
    const pf::Value from =
        args.empty() || args[0].is_nil() ? pf::Value(self.shared_from_this()) : args[0];
    const ak::ResponderLink link = ak::responder_link(from);
    if (!link) throw std::invalid_argument("show_responders: the argument is no responder");
    show_responders(link);
    return pf::Value();
  };
  // Both spellings, with and without the colon, share one handler, which is why the handler counts
  // its arguments itself: either name may be sent with none or one, and two raise
  // std::invalid_argument.
  for (const char* name : {"NSView", "NSViewController", "NSWindow", "NSWindowController",
                           "NSApplication", "NSResponder"}) {
    pf::ClassInfo& cls = pf::ClassRegistry::define(name, &ak::PlatformObject::klass());
    cls.define_method("show_responders:", show);
    cls.define_method("show_responders", show);
  }
}

}  // namespace ResponderCategories
