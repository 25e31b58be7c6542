/*
 * Reads and writes single frame components of windows, and offers such accessors by message name
 * on views, layers, screens and windows. Window writes pass through one helper that changes a copy
 * of the frame and sets it whole, while views, layers and screens use the shared Frameable
 * functions. Registration wraps these functions as handlers in the class tables, so a message sent
 * by name ends in the same code a C++ caller uses. The extern "C" entry point has the platform
 * registered before it adds the handlers.
 */
#include "libs/roridurov/osx/ui/Frameable.h"

#include <mutex>

#include "platform/appkit/Bindings.h"
#include "platform/appkit/Layer.h"
#include "platform/appkit/Screen.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace RoridUrov {

namespace WindowFrame {

namespace {
// The frame is set as a whole, so the components the change leaves alone are written back as just
// read: on a frame (10, 20, 200, 100), set_width with 300 passes on (10, 20, 300, 100).
template <class Change>
void write(ak::Window& window, Change change) {
  ak::Rect frame = window.frame();
  change(frame);
  window.set_frame(frame, false);
}
}  // namespace

double x(const ak::Window& window) {
  return window.frame().origin.x;
}
double y(const ak::Window& window) {
  return window.frame().origin.y;
}
double width(const ak::Window& window) {
  return window.frame().size.width;
}
double height(const ak::Window& window) {
  return window.frame().size.height;
}
void set_x(ak::Window& window, double value) {
  write(window, [value](ak::Rect& f) { f.origin.x = value; });
}
void set_y(ak::Window& window, double value) {
  write(window, [value](ak::Rect& f) { f.origin.y = value; });
}
void set_width(ak::Window& window, double value) {
  write(window, [value](ak::Rect& f) { f.size.width = value; });
}
void set_height(ak::Window& window, double value) {
  write(window, [value](ak::Rect& f) { f.size.height = value; });
}

}  // namespace WindowFrame

namespace {

// A reader and its writer under the platform's message names, for one class.
template <class T, class Read, class Write>
void define_accessor(pf::ClassInfo& cls, const std::string& reader, const std::string& writer,
                     Read read, Write write) {
  namespace b = ak::bind;
  // The class table keeps these handlers after this call has returned, so they capture the
  // functions and the writer's name by value; a reference to the name would dangle.
  b::method<T>(cls, reader, 0, [read](T& self, const pf::Args&) { return pf::Value(read(self)); });
  b::method<T>(cls, writer, 1, [write, writer](T& self, const pf::Args& args) {
    // The argument is converted first: a value that is no number leaves the frame alone.
    write(self, b::number(args[0], writer));
    return pf::Value();
  });
}

}  // namespace

void register_frame_accessors() {
  namespace F = Frameable;
  namespace W = WindowFrame;
  using ak::View;
  using ak::Window;
  auto& v = View::klass();
  define_accessor<View>(v, "x", "setX:", F::x<View>, [](View& o, double d) { F::set_x(o, d); });
  define_accessor<View>(v, "y", "setY:", F::y<View>, [](View& o, double d) { F::set_y(o, d); });
  define_accessor<View>(v, "width", "setWidth:", F::width<View>,
                        [](View& o, double d) { F::set_width(o, d); });
  define_accessor<View>(v, "height", "setHeight:", F::height<View>,
                        [](View& o, double d) { F::set_height(o, d); });
  // Layers take the same set as views: their frame in the superlayer's coordinates.
  using ak::Layer;
  auto& l = Layer::klass();
  define_accessor<Layer>(l, "x", "setX:", F::x<Layer>, [](Layer& o, double d) { F::set_x(o, d); });
  define_accessor<Layer>(l, "y", "setY:", F::y<Layer>, [](Layer& o, double d) { F::set_y(o, d); });
  define_accessor<Layer>(l, "width", "setWidth:", F::width<Layer>,
                         [](Layer& o, double d) { F::set_width(o, d); });
  define_accessor<Layer>(l, "height", "setHeight:", F::height<Layer>,
                         [](Layer& o, double d) { F::set_height(o, d); });
  // A screen's frame belongs to the system: screens answer the readers only, so a writer sent
  // to one is a message it does not understand.
  auto& s = ak::Screen::klass();
  using ak::Screen;
  // The outer lambda is used only within this function and may hold the class by reference. The
  // inner one stays in the table, so it copies the function pointer.
  auto read = [&s](const char* name, double (*get)(const Screen&)) {
    ak::bind::method<Screen>(s, name, 0,
                             [get](Screen& self, const pf::Args&) { return pf::Value(get(self)); });
  };
  read("x", F::x<Screen>);
  read("y", F::y<Screen>);
  read("width", F::width<Screen>);
  read("height", F::height<Screen>);
  auto& w = Window::klass();
  // The window functions are plain functions with the expected signatures and go in without a
  // wrapping lambda.
  define_accessor<Window>(w, "x", "setX:", W::x, W::set_x);
  define_accessor<Window>(w, "y", "setY:", W::y, W::set_y);
  define_accessor<Window>(w, "width", "setWidth:", W::width, W::set_width);
  define_accessor<Window>(w, "height", "setHeight:", W::height, W::set_height);
}

}  // namespace RoridUrov

extern "C" void radodora_register_platform_appkit();

// Can be called repeatedly and from several threads: one call registers, and the others wait for
// it to finish. If registration throws, the flag stays unset and the next call tries again.
extern "C" void radodora_register_roridurov_ui() {
  static std::once_flag once;
  std::call_once(once, [] {
    radodora_register_platform_appkit();
    RoridUrov::register_frame_accessors();
  });
}
