#pragma once
// A read-only label whose attributed text may hold link runs (the link attribute, the address as
// text). The pointer shows the pointing hand over a link run, and releasing the mouse button on
// one opens its address in the desktop's default handler (an alert says so when none answers); the
// field adds no styling of its own.
//
// To know where the runs lie it lays its text out off-screen (the measuring layout) at its title
// width, as it draws it. The layout and the link list are made on first use and made again
// after the text or the field's size changed, so the rectangles and the click targets always
// match what is shown. Rectangles and click points share the field's coordinates.

#include <memory>
#include <string>
#include <vector>

#include "platform/appkit/Controls.h"
#include "platform/foundation/TextRanges.h"

class QTextDocument;

class HyperlinkTextField : public platform::appkit::TextField {
 public:
  // The keys of a link record, by the names its readers use.
  static constexpr const char* KEY_RANGE = "range";
  static constexpr const char* KEY_URL = "url";
  static constexpr const char* KEY_RECT = "rect";

  // One rectangle of a link run: a run laid out over several lines gives a record per line.
  struct LinkInfo {
    platform::foundation::text::Utf16Range range;
    std::string url;
    platform::appkit::Rect rect;
  };

  HyperlinkTextField();
  ~HyperlinkTextField() override;
  static std::shared_ptr<HyperlinkTextField> make() {
    return std::make_shared<HyperlinkTextField>();
  }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // The link records in text order, made on first use.
  const std::vector<LinkInfo>& hyperlink_infos();
  // The measuring layout, made on first use.
  QTextDocument* text_view();
  // The pointing-hand rectangles: one per link record.
  std::vector<platform::appkit::Rect> reset_cursor_rects();
  // The character at a point of the field (none outside the text).
  std::optional<int64_t> character_index_at(const platform::appkit::Point& at);

 protected:
  void text_did_change() override;
  void frame_did_change() override;
  bool takes_mouse() const override { return true; }
  void mouse_moved(const platform::appkit::Point& at) override;
  void mouse_up(const platform::appkit::Point& at) override;

 private:
  void forget_layout();
  std::unique_ptr<QTextDocument> text_view_;
  std::optional<std::vector<LinkInfo>> hyperlink_infos_;
};
