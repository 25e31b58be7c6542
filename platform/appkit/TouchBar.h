#pragma once
// Touch bars as models: nothing draws one on this platform, but the bars that responders offer
// are built and can be inspected. A bar has identifiers (default, customizable, required) and a
// delegate that makes the item for an identifier on request; an item is a button (a title or an
// image, and the action sent along the responder chain) or a popover holding a bar of its own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/SharingServicePicker.h"
#include "platform/foundation/Color.h"

namespace platform::appkit {

inline constexpr const char* kTouchBarItemIdentifierOtherItemsProxy =
    "NSTouchBarItemIdentifierOtherItemsProxy";
inline constexpr const char* kTouchBarItemIdentifierFlexibleSpace =
    "NSTouchBarItemIdentifierFlexibleSpace";

class Responder;
class TouchBar;

struct TouchBarItem {
  // A sharing-picker item offers the sharing services for what its provider gives.
  enum class Kind { Button, Popover, SharingServicePicker };
  // Where a button's image stands beside its title (the platform's codes).
  enum class ImagePosition : int { NoImage = 0, ImageOnly = 1, ImageLeft = 2 };
  std::string identifier;
  Kind kind = Kind::Button;
  std::string title;  // a button's title
  std::string image;  // a button's image, or a popover's collapsed image, by name
  std::string action;  // the action a button sends (no target: the responder chain)
  std::string customization_label;
  std::shared_ptr<TouchBar> popover_bar;  // a popover's own bar

  // ---- Buttons: target, look, visibility ----
  // The explicit target, held weakly: a target that has gone takes nothing.
  std::weak_ptr<Responder> target;
  bool has_target = false;
  ImagePosition image_position = ImagePosition::NoImage;
  bool hidden = false;
  // The button's bezel colour; none: the platform's default.
  std::optional<platform::foundation::Color> bezel_color;
  void set_target(const std::shared_ptr<Responder>& responder) {
    target = responder;
    has_target = true;
  }
  // A press: the action goes to the target when the item has one, else along the responder
  // chain from the focused view. Answers whether a responder took it; a hidden button, a button
  // without an action and any other kind of item take no press.
  bool press();

  // ---- Sharing-picker items ----
  // What the picker offers when it opens (the delegate's answer; unset: nothing).
  std::function<std::vector<SharingItem>()> items_for_sharing;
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
