#pragma once
// Building menus in code: a submenu carried by an item of the same title, and filling a ready
// menu. The menu bar's builder and the sidebar's outline build their menus with these.

#include <functional>
#include <memory>
#include <string>

#include "platform/appkit/Menu.h"

class MenuHelpers {
 public:
  using Body = std::function<void(platform::appkit::Menu&)>;

  // A new menu titled `title`, filled by the body, carried as submenu by a new item of the same
  // title with no action and no key equivalent; answers the item.
  static std::shared_ptr<platform::appkit::MenuItem> create_menu(const std::string& title,
                                                                 const Body& body);
  // `create_menu` with the title and body, its item appended to `menu`; answers the item (a second
  // call with the same title appends a second item).
  static std::shared_ptr<platform::appkit::MenuItem> add_menu(platform::appkit::Menu& menu,
                                                              const std::string& title,
                                                              const Body& body = {});
  // Runs the body on the menu; nothing without a body.
  static void add_context_menu(platform::appkit::Menu& menu, const Body& body);
};
