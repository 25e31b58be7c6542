#pragma once
// The General pane of the preferences window. It shows the stored settings when its view loads
// (the two behaviours, the media folder, the editor font and the editor's maximum width) and the
// theme lists each time it is about to appear, and every control writes its setting at once and
// announces it where open views follow it:
//
// - the scrolling box writes "preview_noscroll" (the inverse) and posts
//   "PrefPreviewScrollChanged"; the spark box writes "sparks_append_top" and posts nothing;
// - a theme pick stores the name and posts "PrefHTMLThemeChanged" or "PrefEditorThemeChanged"
//   (also for the item already chosen); the reveal buttons open the user's themes folder; the
//   duplicate buttons copy the current theme into it and list the copy, posting nothing;
// - each change in the font panel stores the editor font and posts "PrefEditorFontChanged";
// - the width field (each keystroke, and a committed edit) and the stepper store the maximum
//   width (the store clamps it to 300...10000, or removes it for 0) and post "PrefEditorUpdate".
//   The field keeps the text as typed; the stepper follows it, and a stepper click shows its
//   number in the field;
// - choosing "Other..." in the media pop-up asks for a folder, stores its bookmark, starts
//   access to it and posts "RefreshHtmlViews" (also on Cancel). When access to the chosen folder
//   cannot be started, the previous bookmark and its access are put back before the alert, so
//   the pop-up names what is stored.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "libs/kamuvet/core/NotificationBus.h"
#include "platform/appkit/ViewController.h"
#include "platform/foundation/Value.h"

class PreferencesGeneralLayout;
namespace platform::appkit {
class Button;
class FontManager;
class Image;
class PopUpButton;
class Stepper;
class TextField;
}  // namespace platform::appkit

class PreferencesGeneralController : public platform::appkit::ViewController {
 public:
  static const std::string& TITLE();

  PreferencesGeneralController();
  ~PreferencesGeneralController() override;

  std::shared_ptr<platform::appkit::Image> toolbar_item_image() const;
  const std::shared_ptr<PreferencesGeneralLayout>& layout() const { return layout_; }

  // The width the two width controls stand for (nil: none stored).
  const platform::foundation::Value& max_width() const { return max_width_; }
  void set_max_width(const platform::foundation::Value& value) { max_width_ = value; }

  // ---- Actions (the controls' targets) ----
  void miniview_scroll_clicked();
  void sparks_append_top_clicked();
  enum class ThemeKind { Editor, Html };
  void fill_theme_menu(platform::appkit::PopUpButton& menu, ThemeKind kind = ThemeKind::Editor);
  void editor_theme_menu_clicked() { theme_menu_clicked(ThemeKind::Editor); }
  void html_theme_menu_clicked() { theme_menu_clicked(ThemeKind::Html); }
  void editor_theme_show_button_clicked() { theme_show_button_clicked(ThemeKind::Editor); }
  void html_theme_show_button_clicked() { theme_show_button_clicked(ThemeKind::Html); }
  void editor_theme_duplicate_button_clicked() {
    theme_duplicate_button_clicked(ThemeKind::Editor);
  }
  void html_theme_duplicate_button_clicked() { theme_duplicate_button_clicked(ThemeKind::Html); }
  void set_font_example();
  void font_panel_clicked();
  void change_font(platform::appkit::FontManager& sender);
  // The width field's text changed (each keystroke).
  void editor_max_width_text_changed();
  // A width control acted (a committed edit of the field, a stepper click).
  void editor_max_width_updated();
  void media_access_menu_clicked();
  void set_media_access_selected_item();

  // The observation of the width field's text while the pane is shown (none while hidden).
  const std::optional<Kamuvet::NotificationCenter::Token>& editor_max_width_field_observer() const {
    return editor_max_width_field_observer_;
  }

  // The point size as the example shows it: "13.0", "12.5".
  static std::string point_size_text(double size);

 protected:
  void load_view() override;
  void view_did_load() override;
  void view_will_appear() override;
  void view_will_disappear() override;

 private:
  void theme_menu_clicked(ThemeKind kind);
  void theme_show_button_clicked(ThemeKind kind);
  void theme_duplicate_button_clicked(ThemeKind kind);
  void media_folder_chosen(const std::string& path);
  template <class T>
  std::shared_ptr<T> element(const char* id) const;
  std::weak_ptr<PreferencesGeneralController> weak_self();

  std::shared_ptr<PreferencesGeneralLayout> layout_;
  std::shared_ptr<platform::appkit::Button> miniview_scroll_checkbox_;
  std::shared_ptr<platform::appkit::Button> sparks_append_top_checkbox_;
  std::shared_ptr<platform::appkit::PopUpButton> media_access_menu_;
  std::shared_ptr<platform::appkit::Button> font_panel_button_;
  std::shared_ptr<platform::appkit::TextField> font_panel_example_label_;
  std::shared_ptr<platform::appkit::TextField> editor_max_width_field_;
  std::shared_ptr<platform::appkit::Stepper> editor_max_width_stepper_;
  std::shared_ptr<platform::appkit::PopUpButton> editor_theme_menu_;
  std::shared_ptr<platform::appkit::PopUpButton> html_theme_menu_;
  std::shared_ptr<platform::appkit::Button> editor_theme_button_;
  std::shared_ptr<platform::appkit::Button> editor_theme_duplicate_button_;
  std::shared_ptr<platform::appkit::Button> html_theme_button_;
  std::shared_ptr<platform::appkit::Button> html_theme_duplicate_button_;
  std::optional<Kamuvet::NotificationCenter::Token> editor_max_width_field_observer_;
  std::shared_ptr<int> owner_ = std::make_shared<int>(0);  // observations live as long as this
  platform::foundation::Value max_width_;
};
