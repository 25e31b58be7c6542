/*
 * Builds submenus by letting a caller's body fill a new menu, which an item then carries;
 * `add_menu` appends what `create_menu` made.
 */
#include "macos/app/helpers/MenuHelpers.h"

namespace ak = platform::appkit;

std::shared_ptr<ak::MenuItem> MenuHelpers::create_menu(const std::string& title, const Body& body) {
  auto menu = ak::Menu::make(title);
  // Calling an empty `std::function` throws, so without a body the menu stays empty.
  if (body) body(*menu);
  auto item = ak::MenuItem::make(title);
  item->set_submenu(menu);
  return item;
}

std::shared_ptr<ak::MenuItem> MenuHelpers::add_menu(ak::Menu& menu, const std::string& title,
                                                    const Body& body) {
  auto item = create_menu(title, body);
  menu.add_item(item);
  return item;
}

void MenuHelpers::add_context_menu(ak::Menu& menu, const Body& body) {
  if (body) body(menu);
}
