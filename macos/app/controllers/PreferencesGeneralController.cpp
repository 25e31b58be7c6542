/*
 * Fills a pane of controls from Preferences and writes each change back, posting a notification
 * for most settings so that open views can follow. view_did_load wires the controls that are set
 * up once, while view_will_appear refills the theme menus and starts watching the width field each
 * time the pane is shown. The editor and HTML themes share one set of functions, told apart by
 * ThemeKind. Callbacks that may run later hold the controller weakly, so a font panel or folder
 * panel does not keep it alive. A new media folder is kept only if access to it can be enabled;
 * otherwise the former one is put back.
 */
#include "macos/app/controllers/PreferencesGeneralController.h"

#include <cmath>
#include <cstdio>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/controllers/WeakAction.h"
#include "macos/app/helpers/DesktopOpening.h"
#include "macos/app/views/layouts/PreferencesGeneralLayout.h"
#include "platform/appkit/Controls.h"
#include "platform/appkit/FontPanel.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/Panels.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Stepper.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"

namespace pf = platform::foundation;
namespace ak = platform::appkit;
using DiruziRev::sym;

namespace {

// Serves both as the item's title and as the text media_access_menu_clicked compares with, so the
// two cannot drift apart.
const char* const kOther = "Other...";
// media_folder_chosen saves and restores the raw value under this key, so it has to be the key
// that Preferences uses for the folder.
const char* const kMediaAccessKey = "media_access_folder";

// Gives the name shown for a folder: "/home/user/Pictures" becomes "Pictures". The root is
// returned whole, because cutting after its only slash would leave nothing, and a path without a
// slash is returned unchanged.
std::string last_component(const pf::Url& url) {
  const std::string path = Categories::to_path(url).value_or(url.path());
  if (path == "/") return path;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

const std::string& PreferencesGeneralController::TITLE() {
  static const std::string title = RoridUrov::_("General");
  return title;
}

PreferencesGeneralController::PreferencesGeneralController() = default;

// The token is unset if the pane never appeared, in which case there is nothing to stop observing.
PreferencesGeneralController::~PreferencesGeneralController() {
  if (editor_max_width_field_observer_)
    App::notification_center().unobserve(*editor_max_width_field_observer_);
}

// shared_from_this needs a shared_ptr that already owns the controller, so this cannot be called
// from the constructor.
std::weak_ptr<PreferencesGeneralController> PreferencesGeneralController::weak_self() {
  return std::static_pointer_cast<PreferencesGeneralController>(shared_from_this());
}

// Looks a control up by its identifier in the layout, so it works only after load_view has made
// layout_.
template <class T>
std::shared_ptr<T> PreferencesGeneralController::element(const char* id) const {
  return layout_->get(sym(id)).template object_as<T>();
}

std::shared_ptr<ak::Image> PreferencesGeneralController::toolbar_item_image() const {
  return SymbolImages::symbol_image("pref_general");
}

void PreferencesGeneralController::load_view() {
  layout_ = std::make_shared<PreferencesGeneralLayout>();
  set_view(layout_->view().object_as<ak::View>());
  // PreferencesController reads this title for the window when the tab is selected, while the
  // tab's own label comes from TITLE().
  set_title(TITLE());
}

void PreferencesGeneralController::view_did_load() {
  ViewController::view_did_load();
  std::weak_ptr<PreferencesGeneralController> weak = weak_self();

  miniview_scroll_checkbox_ = element<ak::Button>("miniview_scroll_checkbox");
  // The setting says "no scroll" but the box says "scroll", so the two are opposites: a stored
  // true shows as an unticked box.
  miniview_scroll_checkbox_->set_state(Preferences::is_preview_noscroll() ? ak::kOffState
                                                                          : ak::kOnState);
  miniview_scroll_checkbox_->set_action(
      weak_action(*this, &PreferencesGeneralController::miniview_scroll_clicked));

  sparks_append_top_checkbox_ = element<ak::Button>("sparks_append_top_checkbox");
  sparks_append_top_checkbox_->set_state(Preferences::is_sparks_append_top() ? ak::kOnState
                                                                             : ak::kOffState);
  sparks_append_top_checkbox_->set_action(
      weak_action(*this, &PreferencesGeneralController::sparks_append_top_clicked));

  media_access_menu_ = element<ak::PopUpButton>("media_access_menu");
  media_access_menu_->set_action(
      weak_action(*this, &PreferencesGeneralController::media_access_menu_clicked));
  // The menu is laid out by position: index 0 names the current folder, 1 is the separator and 2
  // is the item that opens the panel. Other methods address the folder's item as index 0, so it
  // has to stay first.
  media_access_menu_->remove_all_items();
  media_access_menu_->add_item_with_title("");
  media_access_menu_->add_separator();
  media_access_menu_->add_item_with_title(kOther);
  set_media_access_selected_item();

  font_panel_button_ = element<ak::Button>("font_panel_button");
  font_panel_button_->set_action(
      weak_action(*this, &PreferencesGeneralController::font_panel_clicked));

  font_panel_example_label_ = element<ak::TextField>("font_panel_example_label");
  set_font_example();

  // The width controls stand for `max_width`: what one of them commits becomes the width, and
  // the other control is given it; a value set on one control never flows back into the other.
  editor_max_width_field_ = element<ak::TextField>("editor_max_width_field");
  // Runs when the field's text is committed. The width is kept here as the text itself, and the
  // stepper gets its integer reading; while the user is typing, editor_max_width_text_changed
  // keeps the integer instead.
  editor_max_width_field_->set_action([weak] {
    auto self = weak.lock();
    if (!self) return;
    self->max_width_ = pf::Value(self->editor_max_width_field_->string_value());
    self->editor_max_width_stepper_->set_integer_value(
        self->editor_max_width_field_->integer_value());
    self->editor_max_width_updated();
  });
  editor_max_width_stepper_ = element<ak::Stepper>("editor_max_width_stepper");
  editor_max_width_stepper_->set_action([weak] {
    auto self = weak.lock();
    if (!self) return;
    // The stepper's number becomes the width and replaces whatever text the field held, so both
    // controls agree before the value is stored.
    self->max_width_ = pf::Value(self->editor_max_width_stepper_->integer_value());
    self->editor_max_width_field_->set_integer_value(
        self->editor_max_width_stepper_->integer_value());
    self->editor_max_width_updated();
  });

  const auto stored = Preferences::editor_max_width();
  // With no stored width the value is nil and both controls stay as the layout made them. The
  // return below ends the setup, so new wiring belongs above it.
  max_width_ = stored ? pf::Value(*stored) : pf::Value();
  if (!stored) return;
  editor_max_width_stepper_->set_integer_value(*stored);
  editor_max_width_field_->set_integer_value(*stored);
}

// Runs at each showing, so theme names that became available while the pane was hidden are listed.
// It relies on view_did_load having set editor_max_width_field_, which is the object observed
// below.
void PreferencesGeneralController::view_will_appear() {
  ViewController::view_will_appear();
  std::weak_ptr<PreferencesGeneralController> weak = weak_self();
  editor_theme_menu_ = element<ak::PopUpButton>("editor_theme_menu");
  editor_theme_menu_->set_action(
      weak_action(*this, &PreferencesGeneralController::editor_theme_menu_clicked));
  fill_theme_menu(*editor_theme_menu_, ThemeKind::Editor);
  editor_theme_button_ = element<ak::Button>("editor_theme_button");
  editor_theme_button_->set_action(
      weak_action(*this, &PreferencesGeneralController::editor_theme_show_button_clicked));
  editor_theme_duplicate_button_ = element<ak::Button>("editor_theme_duplicate_button");
  editor_theme_duplicate_button_->set_action(
      weak_action(*this, &PreferencesGeneralController::editor_theme_duplicate_button_clicked));
  html_theme_menu_ = element<ak::PopUpButton>("html_theme_menu");
  html_theme_menu_->set_action(
      weak_action(*this, &PreferencesGeneralController::html_theme_menu_clicked));
  fill_theme_menu(*html_theme_menu_, ThemeKind::Html);
  html_theme_button_ = element<ak::Button>("html_theme_button");
  html_theme_button_->set_action(
      weak_action(*this, &PreferencesGeneralController::html_theme_show_button_clicked));
  html_theme_duplicate_button_ = element<ak::Button>("html_theme_duplicate_button");
  html_theme_duplicate_button_->set_action(
      weak_action(*this, &PreferencesGeneralController::html_theme_duplicate_button_clicked));

  auto& center = App::notification_center();
  // An earlier showing may have left a token; it is dropped first so that one keystroke is not
  // handled twice.
  if (editor_max_width_field_observer_) center.unobserve(*editor_max_width_field_observer_);
  // The field is passed as the notification's object, which limits the observer to text changes in
  // this field and not in other text fields.
  editor_max_width_field_observer_ =
      center.observe(ak::TextField::kTextDidChangeNotification,
                     pf::Value(std::static_pointer_cast<pf::Object>(editor_max_width_field_)),
                     owner_, [weak](const pf::Notification&) {
                       if (auto self = weak.lock()) self->editor_max_width_text_changed();
                     });
}

// Typing is followed only while the pane is shown; view_will_appear registers a new observer next
// time.
void PreferencesGeneralController::view_will_disappear() {
  ViewController::view_will_disappear();
  if (editor_max_width_field_observer_)
    App::notification_center().unobserve(*editor_max_width_field_observer_);
}

// ---- Behaviours ----

void PreferencesGeneralController::miniview_scroll_clicked() {
  // Inverted as in view_did_load: a ticked box stores false for "no scroll". The setting is stored
  // before the post, so an observer that reads it gets the new value.
  Preferences::set_preview_noscroll(pf::Value(miniview_scroll_checkbox_->state() != ak::kOnState));
  App::notification_center().post("PrefPreviewScrollChanged");
}

void PreferencesGeneralController::sparks_append_top_clicked() {
  Preferences::set_sparks_append_top(
      pf::Value(sparks_append_top_checkbox_->state() == ak::kOnState));
}

// ---- Themes ----

void PreferencesGeneralController::fill_theme_menu(ak::PopUpButton& menu, ThemeKind kind) {
  // Emptying the menu first lets this be called again at each showing and after a duplication.
  // Shipped names come first, and the separator is added only if custom names follow: two shipped
  // and one custom theme give items 0 and 1, a separator at 2 and the custom theme at 3.
  menu.remove_all_items();
  const Preferences::ThemeNames names = kind == ThemeKind::Editor
                                            ? Preferences::editor_theme_names_available()
                                            : Preferences::html_theme_names_available();
  for (const auto& name : names.shipped)
    menu.add_item_with_title(name);
  if (!names.custom.empty()) {
    menu.add_separator();
    for (const auto& name : names.custom)
      menu.add_item_with_title(name);
  }
  // The items have just been rebuilt, so the stored theme has to be selected again by its title.
  // The editor theme may be unset, which is why only that branch has a fallback.
  const std::string current = kind == ThemeKind::Editor ? Preferences::editor_theme().value_or("")
                                                        : Preferences::html_theme();
  menu.select_item_with_title(current);
}

// Stores the chosen theme and then announces it. The order matters because observers read the
// theme from Preferences: NoteController, for one, marks its page for redraw on
// PrefHTMLThemeChanged and takes the background colour from there.
void PreferencesGeneralController::theme_menu_clicked(ThemeKind kind) {
  auto& menu = kind == ThemeKind::Editor ? editor_theme_menu_ : html_theme_menu_;
  const auto title = menu->title_of_selected_item();
  // With nothing selected, the stored theme stays and no notification is sent.
  if (!title) return;
  if (kind == ThemeKind::Editor) {
    Preferences::set_editor_theme(*title);
    App::notification_center().post("PrefEditorThemeChanged");
  } else {
    Preferences::set_html_theme(*title);
    App::notification_center().post("PrefHTMLThemeChanged");
  }
}

void PreferencesGeneralController::theme_show_button_clicked(ThemeKind kind) {
  // The user's folder, never the shipped one.
  const std::string path = kind == ThemeKind::Editor ? Preferences::editor_themes_path()
                                                     : Preferences::html_themes_path();
  // An empty path means there is no folder to show, so the click does nothing.
  if (path.empty()) return;
  DesktopOpening::open_folder(path);
}

// The menu is refilled after the copy is made, so it lists the names and selects the theme as
// Preferences reports them then. No theme notification is posted from here.
void PreferencesGeneralController::theme_duplicate_button_clicked(ThemeKind kind) {
  if (kind == ThemeKind::Editor) {
    Preferences::editor_theme_duplicate();
    fill_theme_menu(*editor_theme_menu_, ThemeKind::Editor);
  } else {
    Preferences::html_theme_duplicate();
    fill_theme_menu(*html_theme_menu_, ThemeKind::Html);
  }
}

// ---- Editor font ----

std::string PreferencesGeneralController::point_size_text(double size) {
  // Fifteen significant digits keep decimal fractions free of binary noise, so 0.1 prints as
  // "0.1".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", size);
  std::string text = buffer;
  // Whole sizes get a decimal part: 12 gives "12.0", while 12.5 stays as it is. Text with an
  // exponent, such as "1e+20", is left alone, and the finite test keeps "inf" and "nan" from
  // gaining a suffix.
  if (text.find_first_of(".eE") == std::string::npos && std::isfinite(size)) text += ".0";
  return text;
}

// Reads the font back from Preferences, so a new font has to be stored before this is called. The
// label is drawn in the font it names, so its size can change with each call.
void PreferencesGeneralController::set_font_example() {
  const pf::Font font = Preferences::editor_font();
  // Family and face, as users read them.
  font_panel_example_label_->set_string_value(font.display_name() + " (" +
                                              point_size_text(font.point_size()) + ")");
  font_panel_example_label_->set_font(font);
}

// The stored font is made the manager's selection before the panel is brought forward, so
// conversion starts from it. The manager is shared and may keep the action after this pane is
// gone, hence the weak pointer.
void PreferencesGeneralController::font_panel_clicked() {
  auto& manager = ak::FontManager::shared();
  manager.set_selected_font(Preferences::editor_font(), false);
  std::weak_ptr<PreferencesGeneralController> weak = weak_self();
  manager.set_action([weak](ak::FontManager& sender) {
    if (auto self = weak.lock()) self->change_font(sender);
  });
  manager.order_front_font_panel();
}

// Called by the font manager when the user picks a font. The steps build on each other: the font
// is stored, the example label reads it, the window is fitted to the label's new size, and only
// then are observers told. Without a selected font there is nothing to convert, and the stored
// font stays.
void PreferencesGeneralController::change_font(ak::FontManager& sender) {
  if (!sender.selected_font()) return;
  Preferences::set_editor_font(sender.convert_font(*sender.selected_font()));
  set_font_example();
  // The example shows the new font's name in that font: the window takes the pane's new width.
  if (is_view_loaded()) PreferencesController::fit_window_to_pane(*view());
  App::notification_center().post("PrefEditorFontChanged");
}

// ---- Editor maximum width ----

void PreferencesGeneralController::editor_max_width_text_changed() {
  // The field keeps the text as typed; only the stepper is given the number.
  const int64_t value = editor_max_width_field_->integer_value();
  // Each edit is stored at once, not just the finished number: typing 720 stores 7, then 72, then
  // 720, with a notification for each.
  max_width_ = pf::Value(value);
  editor_max_width_stepper_->set_integer_value(value);
  editor_max_width_updated();
}

// The common end of all three ways to change the width: a committed field, the stepper and typing.
// Callers set max_width_ first, since that is the value stored here.
void PreferencesGeneralController::editor_max_width_updated() {
  Preferences::set_editor_max_width(max_width_);
  App::notification_center().post("PrefEditorUpdate");
}

// ---- Media access folder ----

void PreferencesGeneralController::media_access_menu_clicked() {
  // Only the last item does anything. Picking the item that names the current folder returns here,
  // as does a menu with no selection.
  if (media_access_menu_->title_of_selected_item().value_or("") != kOther) return;
  auto panel = ak::OpenPanel::open_panel();
  panel->set_can_choose_directories(true);
  panel->set_can_choose_files(false);
  panel->set_title("Select a folder");
  panel->set_prompt("Select");
  // The panel opens on the parent, so the current folder can be seen among its neighbours: for
  // "/home/user/Pictures" it opens "/home/user" and the message names 'Pictures'.
  if (const auto folder = Preferences::media_access_folder()) {
    const std::string path = Categories::to_path(*folder).value_or(folder->path());
    panel->set_directory(Categories::parent_path(path));
    panel->set_message("You are allowing access to media files stored in the folder named '" +
                       last_component(*folder) +
                       "'.\nSelect a new folder to allow access (such as 'Pictures' or your home "
                       "folder)");
  } else {
    panel->set_message(
        "Select a new folder to allow access to media files (such as 'Pictures' or your home "
        "folder)");
  }
  std::weak_ptr<PreferencesGeneralController> weak = weak_self();
  // The callback holds the panel itself, so the chosen paths can still be read if the answer comes
  // after this function has returned.
  panel->run([weak, panel](int answer) {
    auto self = weak.lock();
    if (!self) return;
    // Cancelling, or confirming without a path, leaves the stored folder alone; of several paths
    // the first is used.
    if (answer == ak::kOKButton && !panel->urls().empty())
      self->media_folder_chosen(panel->urls()[0]);
    // Whatever the answer, the selection moves off "Other..." and back to the folder's item, which
    // media_folder_chosen has renamed by now if the new folder was accepted.
    self->media_access_menu_->select_item_at_index(0);
    // Sent after a cancel too. NoteController answers by marking its page to be built again.
    App::notification_center().post("RefreshHtmlViews");
  });
}

// Replaces the stored folder in a way that can be undone. The former raw value and URL are read
// before anything changes, because storing the new folder overwrites them; they are used only if
// access to the new one cannot be enabled.
void PreferencesGeneralController::media_folder_chosen(const std::string& path) {
  auto defaults = pf::UserDefaults::standard();
  const pf::Value previous_bookmark = defaults->object_for_key(kMediaAccessKey);
  const auto previous = Preferences::media_access_folder();
  if (previous) FileSystem::disable_scoped_access_to_url(*previous);
  Preferences::set_media_access_folder(Categories::Location(path));
  // Access is requested for the folder as Preferences gives it back, not for the path passed in,
  // so a folder that was not stored counts as refused.
  const auto chosen = Preferences::media_access_folder();
  if (chosen && FileSystem::enable_scoped_access_to_url(*chosen)) {
    set_media_access_selected_item();
    return;
  }
  // Put back what was stored, with its access, so that the pop-up keeps naming what is stored.
  if (previous_bookmark.is_nil())
    defaults->remove_object(kMediaAccessKey);
  else
    defaults->set_object(previous_bookmark, kMediaAccessKey);
  defaults->synchronize();
  // Access to the former folder was given up before the new one was tried, so it has to be enabled
  // again. With no former folder there is nothing to restore.
  if (previous) FileSystem::enable_scoped_access_to_url(*previous);
  if (auto* delegate = App::delegate())
    delegate->show_alert("Unable to grant access to selected folder");
}

// Puts the stored folder's name on the first item. The menu's items must already exist, so
// view_did_load calls this after adding them. With no stored folder, the item keeps the title it
// was given there.
void PreferencesGeneralController::set_media_access_selected_item() {
  const auto folder = Preferences::media_access_folder();
  auto item = media_access_menu_->item_at_index(0);
  if (!folder || !item) return;
  item->set_title(last_component(*folder));
  media_access_menu_->select_item_at_index(media_access_menu_->index_of_selected_item());
}
