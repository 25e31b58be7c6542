#pragma once
// The notice that names the files the library leaves out: a strip across the main window under
// the toolbar (the window's banner). Its line says how many files are not shown; "Details" opens
// the list below it (each file's path and why it is left out, in a read-only text the user can
// select and copy from, scrolling when long) and "Hide Details" closes it again; "Dismiss" takes
// the strip away. It is never modal: the window works as before while it is up, and items that
// arrive while it is up join its list.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/CollectionSource.h"

class QPlainTextEdit;

namespace platform::appkit {
class Button;
class TextField;
class View;
}  // namespace platform::appkit

class LeftOutNotice {
 public:
  static constexpr double kBarHeight = 36;
  static constexpr int kListedLines = 8;  // lines in sight before the list scrolls

  explicit LeftOutNotice(double width);
  ~LeftOutNotice();
  LeftOutNotice(const LeftOutNotice&) = delete;
  LeftOutNotice& operator=(const LeftOutNotice&) = delete;

  const std::shared_ptr<platform::appkit::View>& view() const { return strip_; }
  // Adds the items the list does not hold yet (by path and reason).
  void add_items(const std::vector<LeftOutItem>& items);
  const std::vector<LeftOutItem>& items() const { return items_; }

  // The line shown on the strip, and the list behind Details (one line per item).
  std::string message() const;
  std::vector<std::string> detail_lines() const;
  bool is_showing_details() const { return details_shown_; }
  // What Details and Hide Details do.
  void toggle_details();
  // The height the strip needs as it is now.
  double height() const;

  platform::appkit::Button& details_button() const { return *details_; }
  platform::appkit::Button& dismiss_button() const { return *dismiss_; }
  platform::appkit::TextField& message_field() const { return *message_; }
  // The list behind Details: plain text, read-only, selectable.
  QPlainTextEdit* details_view() const;

  // Told when the strip's height changes, and when the user dismisses it.
  void set_height_changed(std::function<void()> block) { height_changed_ = std::move(block); }
  void set_dismissed(std::function<void()> block) { dismissed_ = std::move(block); }

 private:
  void update();

  std::vector<LeftOutItem> items_;
  bool details_shown_ = false;
  std::shared_ptr<platform::appkit::View> strip_;
  std::shared_ptr<platform::appkit::TextField> message_;
  std::shared_ptr<platform::appkit::Button> details_;
  std::shared_ptr<platform::appkit::Button> dismiss_;
  std::function<void()> height_changed_;
  std::function<void()> dismissed_;
};
