#include "macos/app/views/LeftOutNotice.h"

#include <algorithm>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/TextView.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Color.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

std::string quoted(const std::string& name) {
  return "\xE2\x80\x9C" + name + "\xE2\x80\x9D";
}

}  // namespace

LeftOutNotice::LeftOutNotice(double width) {
  strip_ = ak::View::make(ak::Rect(0, 0, width, kBarHeight));
  strip_->set_autoresizing_mask(ak::kViewWidthSizable);
  // A pale amber, as desktops mark a notice that asks for nothing.
  strip_->set_background_color(pf::Color::rgba(1.0, 0.95, 0.78, 1));

  message_ = ak::TextField::make(ak::Rect(12, 9, std::max(0.0, width - 224), 20));
  message_->set_editable(false);
  message_->set_bordered(false);
  message_->set_draws_background(false);
  message_->set_line_break_mode(ak::LineBreakMode::TruncatingTail);
  message_->set_text_color(pf::Color::rgba(0.2, 0.2, 0.2, 1));
  message_->set_autoresizing_mask(ak::kViewWidthSizable);
  strip_->add_subview(message_);

  details_ = ak::Button::make(ak::Rect(width - 204, 4, 112, 28));
  details_->set_autoresizing_mask(ak::kViewMinXMargin);
  details_->set_action([this] { toggle_details(); });
  strip_->add_subview(details_);

  dismiss_ = ak::Button::make(ak::Rect(width - 88, 4, 80, 28));
  dismiss_->set_title("Dismiss");
  dismiss_->set_autoresizing_mask(ak::kViewMinXMargin);
  dismiss_->set_action([this] {
    if (dismissed_) dismissed_();
  });
  strip_->add_subview(dismiss_);

  list_ = ak::TextView::make(ak::Rect(12, kBarHeight, std::max(0.0, width - 24), 0));
  list_->set_editable(false);
  list_->set_selectable(true);
  list_->set_autoresizing_mask(ak::kViewWidthSizable);
  list_->set_hidden(true);
  strip_->add_subview(list_);
  update();
}

LeftOutNotice::~LeftOutNotice() = default;

void LeftOutNotice::add_items(const std::vector<LeftOutItem>& items) {
  for (const auto& item : items) {
    const bool known = std::any_of(items_.begin(), items_.end(), [&](const LeftOutItem& other) {
      return other.path == item.path && other.reason == item.reason;
    });
    if (!known) items_.push_back(item);
  }
  update();
}

std::string LeftOutNotice::message() const {
  if (items_.size() == 1)
    return quoted(Categories::last_path_component(items_.front().path)) +
           " is not shown in the library.";
  return std::to_string(items_.size()) + " files are not shown in the library.";
}

std::vector<std::string> LeftOutNotice::detail_lines() const {
  std::vector<std::string> lines;
  for (const auto& item : items_)
    lines.push_back(item.path + ": " + LeftOutItem::description(item.reason) + ".");
  return lines;
}

void LeftOutNotice::toggle_details() {
  details_shown_ = !details_shown_;
  update();
}

double LeftOutNotice::height() const {
  if (!details_shown_) return kBarHeight;
  const int lines = std::min(static_cast<int>(items_.size()), kListedLines);
  return kBarHeight + lines * kLineHeight + 14;
}

void LeftOutNotice::update() {
  message_->set_string_value(message());
  details_->set_title(details_shown_ ? "Hide Details" : "Details");
  std::string text;
  for (const auto& line : detail_lines()) text += (text.empty() ? "" : "\n") + line;
  list_->set_string(text);
  list_->set_hidden(!details_shown_);
  const double width = strip_->frame().size.width;
  const double h = height();
  list_->set_frame(ak::Rect(12, kBarHeight, std::max(0.0, width - 24), std::max(0.0, h - kBarHeight - 6)));
  if (strip_->frame().size.height != h) {
    strip_->set_frame_size(ak::Size{width, h});
    if (height_changed_) height_changed_();
  }
}
