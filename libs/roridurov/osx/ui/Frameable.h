#pragma once
// The frame accessors of views, layers, screens and windows. Views and layers take the shared set
// (cocoa/ui/Frameable.h), screens its readers only (their frame is the system's);
// windows have their own, which writes the frame without asking for a redisplay and answers
// nothing. Both also answer by name, as the platform's messages ("x", "width", "setWidth:", …):
// readers answer a float, writers take any number (integer or float) and refuse anything else
// before touching the frame.

#include "libs/roridurov/cocoa/ui/Frameable.h"
#include "platform/appkit/View.h"
#include "platform/appkit/Window.h"

namespace RoridUrov {

namespace WindowFrame {
double x(const platform::appkit::Window& window);
double y(const platform::appkit::Window& window);
double width(const platform::appkit::Window& window);
double height(const platform::appkit::Window& window);
void set_x(platform::appkit::Window& window, double value);
void set_y(platform::appkit::Window& window, double value);
void set_width(platform::appkit::Window& window, double value);
void set_height(platform::appkit::Window& window, double value);
}  // namespace WindowFrame

// Adds the eight named operations to the class tables of views, layers and windows (the readers
// to screens); made once by the
// library's registration.
void register_frame_accessors();

}  // namespace RoridUrov
