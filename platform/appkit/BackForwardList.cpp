#include "platform/appkit/BackForwardList.h"

#include <algorithm>

namespace platform::appkit {

std::shared_ptr<HistoryItem> HistoryItem::make(std::string url_string, std::string title,
                                               double last_visited) {
  auto item = std::make_shared<HistoryItem>();
  item->url_string = std::move(url_string);
  item->title = std::move(title);
  item->last_visited = last_visited;
  return item;
}

BackForwardList::BackForwardList(int capacity) : capacity_(std::max(0, capacity)) {}

void BackForwardList::add_item(const HistoryItemRef& item) {
  if (!item || capacity_ == 0) return;
  items_.erase(items_.begin() + (current_ + 1), items_.end());
  items_.push_back(item);
  current_ = static_cast<int>(items_.size()) - 1;
  trim();
}

void BackForwardList::trim() {
  const int excess = static_cast<int>(items_.size()) - capacity_;
  if (excess <= 0) return;
  items_.erase(items_.begin(), items_.begin() + excess);
  current_ = std::max(-1, current_ - excess);
  if (current_ < 0 && !items_.empty()) current_ = 0;
}

void BackForwardList::set_capacity(int capacity) {
  capacity_ = std::max(0, capacity);
  trim();
}

void BackForwardList::go_back() {
  if (current_ > 0) --current_;
}

void BackForwardList::go_forward() {
  if (current_ + 1 < static_cast<int>(items_.size())) ++current_;
}

bool BackForwardList::go_to_item(const HistoryItemRef& item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (!item || it == items_.end()) return false;
  current_ = static_cast<int>(it - items_.begin());
  return true;
}

HistoryItemRef BackForwardList::current_item() const {
  return current_ >= 0 ? items_[static_cast<size_t>(current_)] : nullptr;
}
HistoryItemRef BackForwardList::back_item() const {
  return current_ > 0 ? items_[static_cast<size_t>(current_ - 1)] : nullptr;
}
HistoryItemRef BackForwardList::forward_item() const {
  return current_ + 1 < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(current_ + 1)]
                                                        : nullptr;
}
int BackForwardList::back_list_count() const { return std::max(0, current_); }
int BackForwardList::forward_list_count() const {
  return current_ < 0 ? 0 : static_cast<int>(items_.size()) - current_ - 1;
}

std::vector<HistoryItemRef> BackForwardList::back_list_with_limit(int limit) const {
  const int n = std::min(std::max(0, limit), back_list_count());
  return {items_.begin() + (current_ - n), items_.begin() + current_};
}

std::vector<HistoryItemRef> BackForwardList::forward_list_with_limit(int limit) const {
  const int n = std::min(std::max(0, limit), forward_list_count());
  return {items_.begin() + (current_ + 1), items_.begin() + (current_ + 1 + n)};
}

bool BackForwardList::contains_item(const HistoryItemRef& item) const {
  return item && std::find(items_.begin(), items_.end(), item) != items_.end();
}

}  // namespace platform::appkit
