#pragma once
// A navigation history like a browser's, used on its own: entries in order with a current
// position. Adding puts the entry right after the current one, drops every entry that was
// forward of it and makes the new one current. Past the capacity the oldest entries drop.

#include <memory>
#include <string>
#include <vector>

namespace platform::appkit {

// One visited place: its identity text, its title at the time and when it was visited (seconds
// since 1 January 2001, UTC). Entries are compared by identity.
struct HistoryItem {
  std::string url_string;
  std::string title;
  double last_visited = 0;

  static std::shared_ptr<HistoryItem> make(std::string url_string, std::string title,
                                           double last_visited);
  const std::string& original_url_string() const { return url_string; }
};
using HistoryItemRef = std::shared_ptr<HistoryItem>;

class BackForwardList {
 public:
  static constexpr int kDefaultCapacity = 100;
  explicit BackForwardList(int capacity = kDefaultCapacity);

  void add_item(const HistoryItemRef& item);
  // Nothing happens at either end.
  void go_back();
  void go_forward();
  // Makes one of the list's own entries current; false (nothing changed) for any other.
  bool go_to_item(const HistoryItemRef& item);

  HistoryItemRef current_item() const;
  HistoryItemRef back_item() const;
  HistoryItemRef forward_item() const;
  int back_list_count() const;
  int forward_list_count() const;
  // The `limit` entries nearest the current one: the back list oldest first, the forward list
  // nearest first.
  std::vector<HistoryItemRef> back_list_with_limit(int limit) const;
  std::vector<HistoryItemRef> forward_list_with_limit(int limit) const;
  bool contains_item(const HistoryItemRef& item) const;

  int capacity() const { return capacity_; }
  // A smaller capacity drops the oldest entries at once; 0 keeps nothing.
  void set_capacity(int capacity);

 private:
  void trim();
  std::vector<HistoryItemRef> items_;
  int current_ = -1;
  int capacity_;
};

}  // namespace platform::appkit
