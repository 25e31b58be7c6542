#pragma once
// The notification bus: observe a name (optionally from one sender) with a block that always runs
// on the main thread, stop observing by token, post. Each centre keeps the list of its own tokens.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

namespace Kamuvet {

namespace pf = platform::foundation;

class NotificationCenter {
 public:
  using Token = pf::NotificationCenter::ObserverToken;
  using Block = std::function<void(const pf::Notification&)>;

  explicit NotificationCenter(pf::NotificationCenter& center) : center_(center) {}
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The bus over the process's default centre.
  static NotificationCenter& default_center();

  // This centre's tokens in registration order (the same list at every call).
  std::vector<Token> observers() const;
  // Registers the block for the name (from that sender only when one is given) on the main
  // queue and answers the token; callers may ignore it. Throws std::invalid_argument without a
  // block.
  Token observe(std::string name, Block block) {
    return observe(std::move(name), {}, std::move(block));
  }
  Token observe(std::string name, pf::Value object, Block block);
  // The same, tied to an owner: once the owner is gone the block is never called again.
  Token observe(std::string name, pf::Value object, std::weak_ptr<const void> owner, Block block);
  // The token when it was registered with this centre (and is now removed), else nothing.
  std::optional<Token> unobserve(const Token& token);
  void post(std::string name, pf::Value object = {}, pf::Value user_info = {});

  pf::NotificationCenter& center() { return center_; }

  // Forgets this centre's tokens once the centre beneath has ended every observation.
  void forget_observers_for_testing();

 private:
  pf::NotificationCenter& center_;
  mutable std::mutex mutex_;
  std::vector<Token> observers_;
};

}  // namespace Kamuvet
