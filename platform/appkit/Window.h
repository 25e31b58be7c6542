#pragma once
// A window: a top-level QWidget whose whole area is its content view. The content view keeps
// its autoresizing mask (width and height sizable) and follows the window's size; a QLayout on
// the window widget sets the content view's frame when the window is resized and then solves
// the content's constraints, so the frames that the solver works out are what the window shows.
//
// Frames of windows are in the global space of screens (Screen.h): y grows upward from the
// lower-left corner of the primary screen, and the frame's origin is the window's lower-left
// corner. A frame is the content area: the decorations belong to the window manager.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/Actions.h"
#include "platform/appkit/Geometry.h"
#include "platform/appkit/Messaging.h"
#include "platform/appkit/Responder.h"

class QWidget;

namespace platform::foundation {
class EventWait;
}

namespace platform::appkit {

class Screen;
class Toolbar;
class View;
class ViewController;
class WindowContentLayout;
class WindowEvents;
class ToolbarReveal;

enum WindowStyleMask : unsigned {
  kWindowStyleBorderless = 0,
  kWindowStyleTitled = 1,
  kWindowStyleClosable = 2,
  kWindowStyleMiniaturizable = 4,
  kWindowStyleResizable = 8,
  // The content reaches under the title bar and toolbar; kept, the window manager draws its
  // title bar outside the content area anyway.
  kWindowStyleFullSizeContentView = 32768,
};
inline constexpr unsigned kWindowStyleStandard =
    kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable | kWindowStyleResizable;

// How the window joins spaces and full screen; kept as set.
enum WindowCollectionBehavior : unsigned {
  kWindowCollectionBehaviorDefault = 0,
  kWindowCollectionBehaviorFullScreenPrimary = 128,
};

// What is shown around a window in full screen.
enum ApplicationPresentationOptions : unsigned {
  kPresentationDefault = 0,
  kPresentationAutoHideDock = 1,
  kPresentationAutoHideMenuBar = 4,
  kPresentationFullScreen = 1024,
  kPresentationAutoHideToolbar = 2048,
};

// The look of the toolbar strip: unified (the toolbar's regular look) or unified compact (its
// compact look: lower, with small controls and no labels).
enum WindowToolbarStyle : unsigned {
  kWindowToolbarStyleAutomatic = 0,
  kWindowToolbarStyleUnified = 3,
  kWindowToolbarStyleUnifiedCompact = 4,
};

// A window is a responder of its own (close, minimise, zoom, full screen) between the views it
// holds and its window controller.
class Window : public PlatformObject, public Responder {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A hidden window with a content rect and a style mask; it gets an empty content view.
  static std::shared_ptr<Window> make(const Rect& content_rect = Rect(0, 0, 480, 360),
                                      unsigned style_mask = kWindowStyleStandard);
  // What `make` does to a new window (a subclass's maker calls it).
  void init_with_content_rect(const Rect& content_rect, unsigned style_mask);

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
  // The file the window stands for (its path; empty for none).
  std::string represented_filename() const;
  void set_represented_filename(const std::string& path);
  // The named appearance of the whole window (see Appearance.h); none: the application's.
  const std::optional<std::string>& appearance() const { return appearance_; }
  void set_appearance(std::optional<std::string> name);
  unsigned style_mask() const { return style_mask_; }
  // Keeps the mask; titled, closable, minimisable and resizable become the window manager's hints.
  void set_style_mask(unsigned mask);
  unsigned collection_behavior() const { return collection_behavior_; }
  void set_collection_behavior(unsigned behavior) { collection_behavior_ = behavior; }
  // The toolbar's look follows the style: unified compact gives it its compact look (a lower
  // strip, small controls, no labels), the others the regular one.
  WindowToolbarStyle toolbar_style() const { return toolbar_style_; }
  void set_toolbar_style(WindowToolbarStyle style);

  Rect frame() const;
  void set_frame(const Rect& frame, bool display = true);
  // The screen that shows most of the window; null when none shows any of it.
  std::shared_ptr<Screen> screen() const;
  Size content_size() const;
  void set_content_size(const Size& size);
  Size content_min_size() const { return min_size_; }
  void set_content_min_size(const Size& size);

  void make_key_and_order_front();
  // A minimized window comes back as it was before (maximized or not).
  bool is_miniaturized() const;
  void deminiaturize();
  void order_front();
  // Orders the window in front, whether or not the application is active, and draws it before
  // answering, as the platform draws a window when it orders it in: it waits (at most
  // `kDrawWait` seconds) until the display server shows the window and the window has painted.
  // Meanwhile the window system's events and the work already queued for the main thread run;
  // input and socket notifications wait for the event loop.
  void order_front_regardless();
  static constexpr double kDrawWait = 0.5;
  // Whether the window has been drawn on screen at least once.
  bool is_drawn() const { return drawn_; }
  void order_out();
  void close();
  bool is_visible() const;

  // Solves the content's constraints now if anything changed.
  void layout_if_needed();

  // ---- Frame autosave ----
  // The frame is kept in the user defaults under "NSWindow Frame <name>" after every move and
  // resize, as "x y w h sx sy sw sh": the frame and the usable area of its screen, whole points
  // in the global space.
  const std::string& frame_autosave_name() const { return autosave_name_; }
  // Sets the name and applies the frame kept under it; false when there is none, or when no
  // screen would show any of it (the frame then stays as it is).
  bool set_frame_autosave_name(const std::string& name);
  static std::string frame_descriptor(const Rect& frame, const Rect& screen);
  // The user-defaults key of the frame kept under an autosave name.
  static std::string frame_autosave_key(const std::string& name) {
    return "NSWindow Frame " + name;
  }
  static std::optional<Rect> parse_frame_descriptor(const std::string& text);

  // ---- Actions ----
  // "performClose:", "performMiniaturize:", "performZoom:" and "toggleFullScreen:".
  bool responds_to_action(const std::string& action) const override;
  void perform_action(const std::string& action, UserInterfaceItem& sender) override;
  bool validate_user_interface_item(UserInterfaceItem& item) override;
  // The responder after the window in the chain (held weakly; none by default).
  Responder* window_controller() const { return window_controller_.lock().get(); }
  void set_window_controller(const std::shared_ptr<Responder>& controller) {
    window_controller_ = controller;
  }
  // The window whose widget is this top-level widget (or holds it), or null.
  static Window* window_for_widget(const QWidget* widget);
  // The active window when it is one of ours, else null.
  static Window* key_window();
  // Closes as the close button does: the should-close handler is asked first.
  void perform_close();

  // ---- Full screen, moving, closing ----
  bool is_full_screen() const;
  // The toolbar strip is hidden in full screen and comes back with the window. Going into full
  // screen asks `will_use_full_screen_presentation_options` with the options proposed for it
  // (full screen, auto-hidden menu bar and dock) and keeps its answer, also when the window
  // manager puts the window in full screen; with the auto-hidden toolbar among them the strip
  // comes back while the pointer is at the top edge or on it.
  void toggle_full_screen();
  virtual unsigned will_use_full_screen_presentation_options(unsigned proposed) { return proposed; }
  // The options in use: those answered when full screen began, the default outside it.
  unsigned presentation_options() const {
    return is_full_screen() ? presentation_options_ : kPresentationDefault;
  }
  static constexpr unsigned kProposedFullScreenOptions =
      kPresentationFullScreen | kPresentationAutoHideMenuBar | kPresentationAutoHideDock;
  // Whether the auto-hidden toolbar strip is out now (full screen only).
  bool is_toolbar_revealed() const { return toolbar_revealed_; }
  // Hands the pointer's moves to the window manager, which moves the window (false when the
  // platform cannot). Counted, so tests see it where no window manager answers.
  bool begin_system_move();
  int system_moves_begun() const { return system_moves_begun_; }
  // A press on the window's background (where no control takes it) moves the window.
  bool is_movable_by_window_background() const { return movable_by_background_; }
  void set_movable_by_window_background(bool movable) { movable_by_background_ = movable; }
  // Asked when the user closes the window (its close button, the window manager): false keeps
  // it open. Without a handler the window closes.
  void set_should_close_handler(std::function<bool()> handler) {
    should_close_ = std::move(handler);
  }
  // Whether a close goes ahead: the handler's answer, and for the application's last open window
  // (no other of its windows shown, minimized ones count as shown) where the delegate says that
  // closing the last window quits, the answer of the quit request it makes (the same path as
  // Quit): the window closes once quitting is decided and stays while the delegate asks or when
  // quitting is cancelled. Another window's close closes that window only.
  bool should_close();
  bool is_last_open_window() const;

  // A key combination ("Ctrl+S", "Alt+Left", "Escape") that runs the block while the window is
  // active, wherever the focus is inside it.
  void add_key_equivalent(const std::string& keys, std::function<void()> block);

  // Called once, when the window is first drawn on screen.
  void set_first_display_handler(std::function<void()> handler) {
    first_display_ = std::move(handler);
  }

  // ---- Menu bar, toolbar strip and banner ----
  // A bar widget across the very top, above the toolbar strip, also in full screen (the window
  // takes it as a child; null: none). Its height is the widget's size hint.
  QWidget* menu_bar_widget() const { return menu_bar_; }
  void set_menu_bar_widget(QWidget* bar);

  // A view shown across the top, `height` points high; the content view fills the rest.
  const std::shared_ptr<View>& toolbar_view() const { return toolbar_view_; }
  void set_toolbar_view(const std::shared_ptr<View>& view, double height);
  // A view shown across the window under the toolbar strip (a notice), `height` points high, also
  // in full screen; the content view gives it the room. None: no banner. Setting the same view
  // with another height resizes it.
  const std::shared_ptr<View>& banner_view() const { return banner_view_; }
  double banner_height() const { return banner_view_ ? banner_height_ : 0; }
  void set_banner_view(const std::shared_ptr<View>& view, double height);

  // ---- Subtitle and the represented file's title ----
  // A second line of the title; this desktop shows one line, "title — subtitle" (the edited
  // mark kept), and the title alone without a subtitle.
  const std::string& subtitle() const { return subtitle_; }
  void set_subtitle(const std::string& subtitle);
  // The window stands for the file at the path and is titled with the file's name.
  void set_title_with_represented_filename(const std::string& path);

  // ---- Toolbar ----
  // The toolbar shown as the window's toolbar strip, its items loaded from its delegate; null:
  // none. Hidden in full screen like any strip.
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  void set_toolbar(const std::shared_ptr<Toolbar>& toolbar);

  // ---- Windows made for a view controller ----
  // A hidden, titled, closable, minimisable and resizable window whose content view is the
  // controller's view (loaded now) at its current size; the window holds the controller. A
  // controller that brings a toolbar strip (tab view controllers with toolbar tabs) gets it
  // installed in the window.
  static std::shared_ptr<Window> with_content_view_controller(
      const std::shared_ptr<ViewController>& controller);
  const std::shared_ptr<ViewController>& content_view_controller() const {
    return content_view_controller_;
  }
  // The frame of a window whose content view has the rectangle: the strips above the content
  // view (the menu bar, the toolbar strip) are added on top, so the bottom-left corner stays.
  Rect frame_rect_for_content_rect(const Rect& content) const;
  // The height of the strips above the content view.
  double strips_height() const;

 private:
  void apply_title();
  std::string title_;
  std::string subtitle_;
  std::shared_ptr<Toolbar> toolbar_;

 private:
  // A window without the resizable bit keeps the size its frame gives it: the user cannot
  // change it.
  void apply_resizability();
  std::shared_ptr<ViewController> content_view_controller_;

  friend class WindowContentLayout;
  friend class WindowEvents;
  void content_area_resized(const Size& size);
  void save_frame();
  // Makes the view one of the window's strips in place of `current` (which leaves the window).
  void attach_strip(std::shared_ptr<View>& current, const std::shared_ptr<View>& view);
  friend class ToolbarReveal;
  void set_toolbar_revealed(bool revealed);
  // Full screen began or ended, by `toggle_full_screen` or by the window manager.
  void full_screen_changed();

  std::unique_ptr<QWidget> widget_;
  WindowContentLayout* layout_ = nullptr;  // owned by the widget
  std::shared_ptr<View> content_view_;
  unsigned style_mask_ = kWindowStyleStandard;
  Size min_size_;
  View* first_responder_ = nullptr;
  std::string autosave_name_;
  bool movable_by_background_ = false;
  std::function<bool()> should_close_;
  std::function<void()> first_display_;
  bool drawn_ = false;
  platform::foundation::EventWait* draw_wait_ = nullptr;  // while order_front_regardless waits
  std::shared_ptr<View> toolbar_view_;
  double toolbar_height_ = 0;
  std::shared_ptr<View> banner_view_;
  double banner_height_ = 0;
  WindowEvents* events_ = nullptr;  // owned by the widget
  std::optional<std::string> appearance_;
  std::weak_ptr<Responder> window_controller_;
  QWidget* menu_bar_ = nullptr;  // owned by the widget
  unsigned collection_behavior_ = kWindowCollectionBehaviorDefault;
  WindowToolbarStyle toolbar_style_ = kWindowToolbarStyleAutomatic;
  unsigned presentation_options_ = kPresentationDefault;
  bool toolbar_revealed_ = false;
  bool in_full_screen_ = false;
  int system_moves_begun_ = 0;
  ToolbarReveal* toolbar_reveal_ = nullptr;  // owned by the widget
};

}  // namespace platform::appkit
