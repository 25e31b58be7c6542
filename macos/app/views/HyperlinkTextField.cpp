/*
 * Finds where link runs land on screen and turns pointer positions back into characters, using a
 * private text document laid out like the label. `hyperlink_infos` goes from text ranges to
 * rectangles, which drive the pointer's shape; `character_index_at` goes the other way and decides
 * what a click hits. Both read the document from `text_view`, and both caches are dropped together
 * when the text or the frame changes. Document x and field x differ by the text inset, which one
 * direction adds and the other subtracts.
 */
#include "macos/app/views/HyperlinkTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "macos/app/helpers/DesktopOpening.h"
#include "platform/foundation/Url.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;

HyperlinkTextField::HyperlinkTextField() {
  set_editable(false);
  set_selectable(false);
  set_bezeled(false);
  set_draws_background(false);
}

HyperlinkTextField::~HyperlinkTextField() = default;

pf::ClassInfo& HyperlinkTextField::klass() {
  static pf::ClassInfo& c =
      pf::ClassRegistry::define("HyperlinkTextField", &ak::TextField::klass());
  return c;
}

// The link rectangles are measured from the layout, so the two must go together; keeping either
// would pair new text with old geometry.
void HyperlinkTextField::forget_layout() {
  text_view_.reset();
  hyperlink_infos_.reset();
}

void HyperlinkTextField::text_did_change() {
  forget_layout();
}

void HyperlinkTextField::frame_did_change() {
  ak::TextField::frame_did_change();
  forget_layout();
}

QTextDocument* HyperlinkTextField::text_view() {
  if (!text_view_) text_view_ = text_document(wrapping_width());
  return text_view_.get();
}

const std::vector<HyperlinkTextField::LinkInfo>& HyperlinkTextField::hyperlink_infos() {
  // The optional separates "not computed yet" from "computed and empty". It is filled before the
  // early return below, so a label without text or links is not scanned again on every pointer
  // move.
  if (hyperlink_infos_) return *hyperlink_infos_;
  hyperlink_infos_.emplace();
  const auto& text = attributed_string_value();
  if (!text) return *hyperlink_infos_;
  for (const auto& run : text->runs()) {
    const pf::Value* link = run.attributes.find(pf::kLinkAttribute);
    if (!link || !link->is_string()) continue;
    QTextDocument* document = text_view();
    const int64_t start = run.range.location;
    const int64_t end = run.range.end();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      const QRectF box = document->documentLayout()->blockBoundingRect(block);
      QTextLayout* layout = block.layout();
      for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // Line offsets count from their block while run ranges count from the start of the text,
        // so the block's position is added. With a block at 20 and a line starting at 10 with 15
        // characters, the line covers 30 to 45; a run from 40 to 60 gets 40 to 45 here and the
        // rest on later lines.
        const int64_t line_start = block.position() + line.textStart();
        const int64_t line_end = line_start + line.textLength();
        const int64_t from = std::max(start, line_start);
        const int64_t to = std::min(end, line_end);
        if (from >= to) continue;
        // `cursorToX` expects an index within the block, hence the subtraction.
        const double x1 = line.cursorToX(static_cast<int>(from - block.position()));
        const double x2 = line.cursorToX(static_cast<int>(to - block.position()));
        // In right-to-left text the run's start can lie to the right of its end, so the left edge
        // is the smaller x and the width is the absolute difference.
        hyperlink_infos_->push_back(
            {run.range, link->as_string(),
             ak::Rect(box.x() + std::min(x1, x2) + text_inset(), box.y() + line.y(),
                      std::abs(x2 - x1), line.height())});
      }
    }
  }
  return *hyperlink_infos_;
}

std::vector<ak::Rect> HyperlinkTextField::reset_cursor_rects() {
  std::vector<ak::Rect> rects;
  for (const auto& info : hyperlink_infos())
    rects.push_back(info.rect);
  return rects;
}

std::optional<int64_t> HyperlinkTextField::character_index_at(const ak::Point& at) {
  QTextDocument* document = text_view();
  const double x = at.x - text_inset();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const QRectF box = document->documentLayout()->blockBoundingRect(block);
    QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const double top = box.y() + line.y();
      // The bottom edge is excluded, so a point on the border of two adjoining lines belongs to
      // the lower one.
      if (at.y < top || at.y >= top + line.height()) continue;
      const double left = box.x() + line.x();
      // The natural width ends with the text itself, so a click in the blank space after a short
      // last line hits nothing, not the nearest character.
      if (x < left || x >= left + line.naturalTextWidth()) return std::nullopt;
      // `CursorOnCharacter` answers the character under the point; the default mode would round to
      // the nearest gap between characters and could land one past a link's end.
      const int cursor = line.xToCursor(x - box.x(), QTextLine::CursorOnCharacter);
      return block.position() + cursor;
    }
  }
  return std::nullopt;
}

void HyperlinkTextField::mouse_moved(const ak::Point& at) {
  bool over = false;
  for (const auto& rect : reset_cursor_rects())
    if (at.x >= rect.origin.x && at.x < rect.origin.x + rect.size.width && at.y >= rect.origin.y &&
        at.y < rect.origin.y + rect.size.height)
      over = true;
  if (over)
    line_edit()->setCursor(Qt::PointingHandCursor);
  else
    line_edit()->unsetCursor();
}

void HyperlinkTextField::mouse_up(const ak::Point& at) {
  const auto index = character_index_at(at);
  if (!index) return;
  for (const auto& info : hyperlink_infos()) {
    if (*index < info.range.location || *index >= info.range.end()) continue;
    // As every link the application hands to the desktop: when no program answers, an alert
    // says so and gives the address, so the user can open it by hand.
    if (auto url = pf::Url::from_string(info.url)) DesktopOpening::open_link(*url);
    // Stops at the first match even when the address did not parse. A link wrapped over two lines
    // has two records with the same range, and going on would open it twice.
    return;
  }
}
