/*
 * Keeps a growing list of left-out files and shows it as a one-line strip that can unfold a text
 * list. Changes to the items or to the unfolded state all end in `update`, which rewrites the
 * texts, recomputes the height and tells the owner only if the height differs. The strip is a
 * private view subclass that owns the Qt text widget and measures how many rows its text needs.
 * Dismissing only calls the owner's callback; removing the strip is the owner's part.
 */
#include "macos/app/views/LeftOutNotice.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/View.h"
#include "platform/foundation/Color.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;

namespace {

constexpr double kMargin = 12;
constexpr double kListGap = 6;  // below the list

std::string quoted(const std::string& name) {
  return "\xE2\x80\x9C" + name + "\xE2\x80\x9D";
}

// The strip: the views of its line, and under them the list behind Details, kept to the strip's
// width as it follows the window.
class NoticeStrip : public ak::View {
 public:
  // The list is a Qt child of the strip's widget, which deletes it; the raw pointer must not be
  // deleted here.
  NoticeStrip() : list_(new QPlainTextEdit(widget())) {
    list_->setReadOnly(true);
    list_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    list_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Paths can be long and without spaces, and there is no horizontal scroll bar, so a line may
    // break inside a word when no word boundary fits.
    list_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFocusPolicy(Qt::ClickFocus);
    list_->hide();
  }
  QPlainTextEdit* list() const { return list_; }
  // The rows the list's text takes at the list's width.
  int wrapped_rows() const {
    const QFontMetricsF metrics(list_->font());
    const double width = std::max(
        1.0, list_width() - 2 * list_->document()->documentMargin() - 2 * list_->frameWidth() - 4);
    int rows = 0;
    const QStringList lines = list_->toPlainText().split('\n');
    for (const QString& line : lines)
      rows += std::max(1, static_cast<int>(std::ceil(metrics.horizontalAdvance(line) / width)));
    return rows;
  }
  double row_height() const { return QFontMetricsF(list_->font()).lineSpacing(); }
  double chrome_height() const {
    return 2 * list_->document()->documentMargin() + 2 * list_->frameWidth() + 2;
  }

 protected:
  void frame_did_change() override {
    // With the list folded away the strip is only the bar, so this gives 36 - 36 - 6 = -6; the
    // clamp below turns it into 0.
    const double height = frame().size.height - LeftOutNotice::kBarHeight - kListGap;
    list_->setGeometry(static_cast<int>(kMargin), static_cast<int>(LeftOutNotice::kBarHeight),
                       static_cast<int>(list_width()), static_cast<int>(std::max(0.0, height)));
  }

 private:
  double list_width() const { return std::max(0.0, frame().size.width - 2 * kMargin); }
  QPlainTextEdit* list_;
};

NoticeStrip& strip_of(const std::shared_ptr<ak::View>& view) {
  // The cast holds because the constructor makes `strip_` a `NoticeStrip` and nothing replaces it
  // later.
  return static_cast<NoticeStrip&>(*view);
}

}  // namespace

LeftOutNotice::LeftOutNotice(double width) {
  strip_ = std::make_shared<NoticeStrip>();
  strip_->set_frame(ak::Rect(0, 0, width, kBarHeight));
  strip_->set_autoresizing_mask(ak::kViewWidthSizable);
  // A pale amber, as desktops mark a notice that asks for nothing.
  strip_->set_background_color(pf::Color::rgba(1.0, 0.95, 0.78, 1));

  // The 224 leaves room for the left margin and both buttons. At a width of 800 the message spans
  // 12 to 588, Details 596 to 708 and Dismiss 712 to 792. When the window widens, the message
  // stretches while the buttons keep their distance from the right edge.
  message_ = ak::TextField::make(ak::Rect(kMargin, 9, std::max(0.0, width - 224), 20));
  message_->set_editable(false);
  message_->set_bordered(false);
  message_->set_draws_background(false);
  message_->set_line_break_mode(ak::LineBreakMode::TruncatingTail);
  message_->set_text_color(pf::Color::rgba(0.2, 0.2, 0.2, 1));
  message_->set_autoresizing_mask(ak::kViewWidthSizable);
  strip_->add_subview(message_);

  details_ = ak::Button::make(ak::Rect(width - 204, 4, 112, 28));
  details_->set_autoresizing_mask(ak::kViewMinXMargin);
  // The action holds a plain `this`, so the notice has to live as long as the strip's buttons can
  // be pressed, even though `view` shares the strip.
  details_->set_action([this] { toggle_details(); });
  strip_->add_subview(details_);

  dismiss_ = ak::Button::make(ak::Rect(width - 88, 4, 80, 28));
  dismiss_->set_title("Dismiss");
  dismiss_->set_autoresizing_mask(ak::kViewMinXMargin);
  dismiss_->set_action([this] {
    if (dismissed_) dismissed_();
  });
  strip_->add_subview(dismiss_);
  // Fills in the texts for an empty list. The height is still that of the bar, so no height
  // callback is due.
  update();
}

LeftOutNotice::~LeftOutNotice() = default;

QPlainTextEdit* LeftOutNotice::details_view() const {
  return strip_of(strip_).list();
}

void LeftOutNotice::add_items(const std::vector<LeftOutItem>& items) {
  for (const auto& item : items) {
    // The search covers items added earlier in this same call, so duplicates within one batch are
    // dropped too. One path with two different reasons stays as two entries.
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
  const auto& strip = strip_of(strip_);
  // Wrapped rows are counted, not items, so one long path can use several of the eight. With rows
  // 16 high and 12 of chrome, 3 rows give 36 + 48 + 12 + 6 = 102, and 20 rows are capped at 8 for
  // 182.
  const int rows = std::min(strip.wrapped_rows(), kListedLines);
  return kBarHeight + rows * strip.row_height() + strip.chrome_height() + kListGap;
}

void LeftOutNotice::update() {
  message_->set_string_value(message());
  details_->set_title(details_shown_ ? "Hide Details" : "Details");
  QString text;
  for (const auto& line : detail_lines())
    text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(line);
  QPlainTextEdit* list = details_view();
  // Setting the text again would reset the user's selection and scroll position, so it is replaced
  // only when it differs; unfolding and folding leave it alone.
  if (list->toPlainText() != text) list->setPlainText(text);
  list->setVisible(details_shown_);
  // Rounded up before the comparison, so the strip has a whole-number height and an unchanged
  // layout compares equal: 101.4 becomes 102 each time.
  const double h = std::ceil(height());
  if (strip_->frame().size.height != h) {
    // The new size is in place before the callback runs, so the owner can read the strip's frame
    // from inside it.
    strip_->set_frame_size(ak::Size{strip_->frame().size.width, h});
    if (height_changed_) height_changed_();
  }
}
