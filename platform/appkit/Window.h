#pragma once
// A window: a top-level QWidget whose whole area is its content view. The content view keeps
// its autoresizing mask (width and height sizable) and follows the window's size; a QLayout on
// the window widget sets the content view's frame when the window is resized and then solves
// the content's constraints, so the frames that the solver works out are what the window shows.
//
// Frames of windows are in screen coordinates with y growing downward, and are the content
// area: the decorations belong to the window manager.

#include <memory>
#include <string>

#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"

class QWidget;

namespace platform::appkit {

class View;
class WindowContentLayout;

enum WindowStyleMask : unsigned {
  kWindowStyleBorderless = 0,
  kWindowStyleTitled = 1,
  kWindowStyleClosable = 2,
  kWindowStyleMiniaturizable = 4,
  kWindowStyleResizable = 8,
};
inline constexpr unsigned kWindowStyleStandard =
    kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable | kWindowStyleResizable;

class Window : public PlatformObject {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A hidden window with a content rect and a style mask; it gets an empty content view.
  static std::shared_ptr<Window> make(const Rect& content_rect = Rect(0, 0, 480, 360),
                                      unsigned style_mask = kWindowStyleStandard);

  static pf::ClassInfo& klass();
  pf::ClassInfo& object_class() const override { return klass(); }
  std::string description() const override;

  QWidget* widget() const { return widget_.get(); }

  const std::shared_ptr<View>& content_view() const { return content_view_; }
  // The new content view fills the window (its mask becomes width and height sizable).
  void set_content_view(const std::shared_ptr<View>& view);

  std::string title() const;
  void set_title(const std::string& title);
  // The mark of unsaved changes (shown with the title).
  bool is_document_edited() const;
  void set_document_edited(bool edited);
  // Gives the view the keyboard focus (false when it is not in this window); the view that has
  // it, if any.
  bool make_first_responder(View* view);
  View* first_responder() const { return first_responder_; }
  unsigned style_mask() const { return style_mask_; }

  Rect frame() const;
  void set_frame(const Rect& frame, bool display = true);
  Size content_size() const;
  void set_content_size(const Size& size);
  Size content_min_size() const { return min_size_; }
  void set_content_min_size(const Size& size);

  void make_key_and_order_front();
  void order_front();
  void order_out();
  void close();
  bool is_visible() const;

  // Solves the content's constraints now if anything changed.
  void layout_if_needed();

 private:
  friend class WindowContentLayout;
  void content_area_resized(const Size& size);

  std::unique_ptr<QWidget> widget_;
  WindowContentLayout* layout_ = nullptr;  // owned by the widget
  std::shared_ptr<View> content_view_;
  unsigned style_mask_ = kWindowStyleStandard;
  Size min_size_;
  View* first_responder_ = nullptr;
};

}  // namespace platform::appkit
