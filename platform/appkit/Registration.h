#pragma once
// The parts of the view layer's registration that live in files of their own.

namespace platform::appkit {

// Outlines, rows and cells, images, menus, pop-up buttons, boxes and the text-field and
// scroll-view settings layouts set by name.
void register_outlines_menus_and_images();

}  // namespace platform::appkit
