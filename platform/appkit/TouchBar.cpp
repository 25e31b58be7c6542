#include "platform/appkit/TouchBar.h"

#include "platform/appkit/Responder.h"

namespace platform::appkit {

namespace {

// What the action is sent with: the pressed item's action and title. It carries no value: a
// touch-bar button stands for no row or entry of a view.
class TouchBarSender : public UserInterfaceItem {
 public:
  explicit TouchBarSender(const TouchBarItem& item) : item_(item) {}
  const std::string& action() const override { return item_.action; }
  std::string title() const override { return item_.title; }

 private:
  const TouchBarItem& item_;
};

}  // namespace

bool TouchBarItem::press() {
  if (kind != Kind::Button || hidden || action.empty()) return false;
  TouchBarSender sender(*this);
  if (has_target) {
    auto responder = target.lock();
    if (!responder) return false;
    return ResponderChain::send_action(action, responder.get(), sender, nullptr);
  }
  return ResponderChain::send_action(action, nullptr, sender,
                                     ResponderChain::first_responder_view());
}

}  // namespace platform::appkit
