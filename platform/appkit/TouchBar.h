#pragma once
// Touch bars as models: nothing draws one on this platform, but the bars that responders offer
// are built and can be inspected. A bar has identifiers (default, customizable, required) and a
// delegate that makes the item for an identifier on request; an item is a button (a title or an
// image, and the action sent along the responder chain) or a popover holding a bar of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {

inline constexpr const char* kTouchBarItemIdentifierOtherItemsProxy =
    "NSTouchBarItemIdentifierOtherItemsProxy";

class TouchBar;

struct TouchBarItem {
  enum class Kind { Button, Popover };
  std::string identifier;
  Kind kind = Kind::Button;
  std::string title;  // a button's title
  std::string image;  // a button's image, or a popover's collapsed image, by name
  std::string action;  // the action a button sends (no target: the responder chain)
  std::string customization_label;
  std::shared_ptr<TouchBar> popover_bar;  // a popover's own bar
};

class TouchBar {
 public:
  using ItemMaker = std::function<std::shared_ptr<TouchBarItem>(const std::string& identifier)>;

  std::string customization_identifier;
  std::vector<std::string> default_item_identifiers;
  std::vector<std::string> customization_allowed_item_identifiers;
  std::vector<std::string> customization_required_item_identifiers;
  // The delegate's item maker.
  ItemMaker make_item;

  // The item for an identifier, from the delegate (none for an unknown identifier).
  std::shared_ptr<TouchBarItem> item_for_identifier(const std::string& identifier) const {
    return make_item ? make_item(identifier) : nullptr;
  }
};

}  // namespace platform::appkit
