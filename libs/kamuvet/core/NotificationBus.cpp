#include "libs/kamuvet/core/NotificationBus.h"

#include <algorithm>
#include <stdexcept>

#include "platform/foundation/Dispatch.h"

namespace Kamuvet {

NotificationCenter& NotificationCenter::default_center() {
  static NotificationCenter* bus = new NotificationCenter(pf::NotificationCenter::default_center());
  return *bus;
}

std::vector<NotificationCenter::Token> NotificationCenter::observers() const {
  std::lock_guard lock(mutex_);
  return observers_;
}

NotificationCenter::Token NotificationCenter::observe(std::string name, pf::Value object,
                                                      Block block) {
  if (!block) throw std::invalid_argument("observe needs a block");
  Token token = center_.add_observer(std::move(name), std::move(object), pf::DispatchQueue::main(),
                                     std::move(block));
  std::lock_guard lock(mutex_);
  observers_.push_back(token);
  return token;
}

NotificationCenter::Token NotificationCenter::observe(std::string name, pf::Value object,
                                                      std::weak_ptr<const void> owner,
                                                      Block block) {
  if (!block) throw std::invalid_argument("observe needs a block");
  return observe(std::move(name), std::move(object),
                 [owner = std::move(owner), block = std::move(block)](const pf::Notification& n) {
                   if (auto alive = owner.lock()) block(n);
                 });
}

std::optional<NotificationCenter::Token> NotificationCenter::unobserve(const Token& token) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find(observers_.begin(), observers_.end(), token);
    if (!token || it == observers_.end()) return std::nullopt;
    observers_.erase(std::remove(observers_.begin(), observers_.end(), token), observers_.end());
  }
  center_.remove_observer(token);
  return token;
}

void NotificationCenter::forget_observers_for_testing() {
  std::vector<Token> gone;
  std::lock_guard lock(mutex_);
  gone.swap(observers_);
}

void NotificationCenter::post(std::string name, pf::Value object, pf::Value user_info) {
  center_.post(std::move(name), std::move(object), std::move(user_info));
}

}  // namespace Kamuvet
