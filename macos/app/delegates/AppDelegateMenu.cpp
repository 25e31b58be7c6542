// The application delegate's menu part: the menu bar, the commands that end at the delegate and
// the validation of the items that send them. Items that carry a sidebar node (the context
// menu's) are judged by that node, else by the sidebar's clicked row, else by its selection: the
// command item, the same one the command itself then works on.
//
// The delegate validates only the actions it performs: the editor's format, line, find and
// checking actions are validated by the editor while it has the focus, and are disabled (their
// keys left to the focused widget) everywhere else.
#include <memory>

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/services/AnalyticsService.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "macos/app/controllers/ContentSplitController.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/PreferencesController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/MenuActions.h"
#include "macos/app/delegates/SidebarDelegate.h"
#include "macos/app/helpers/DesktopOpening.h"
#include "macos/app/helpers/MenuHelpers.h"
#include "macos/app/views/MainWindow.h"
#include "macos/app/views/MarkdownEditorActions.h"
#include "platform/appkit/Actions.h"
#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/MenuBar.h"
#include "platform/appkit/TextFinder.h"
#include "platform/appkit/Window.h"
#include "platform/appkit/WindowController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Posix.h"
#include "platform/foundation/Url.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
namespace act = menu_actions;
using Concerns::NodePtr;

namespace {

// Builds the menu bar from small per-menu builders, then carries out the commands its items send
// and decides which of them are enabled. An item holds only an action name; a chosen item comes
// back through `perform_action`, which hands it to a command method here or to the main, sidebar
// or content controller. Before that, `validate_user_interface_item` answers whether the item is
// enabled and updates its title or check mark. The same action constants tie building, answering,
// performing and validating together, so a new command has to be added at each of these places.
// Settings live in `Preferences`; the commands that change them post a notification afterwards,
// and that is how the rest of the application hears of it.
constexpr unsigned kCommand = ak::kCommandKeyMask;
constexpr unsigned kOption = ak::kAlternateKeyMask;
constexpr unsigned kControl = ak::kControlKeyMask;
constexpr unsigned kShift = ak::kShiftKeyMask;

// Takes the action name from the editor's own table, so a menu item and the editor that answers it
// share one spelling.
const char* editor(EditorAction action) {
  return editor_action(action).name;
}

// Appends an item; the mask replaces Command when it is another.
std::shared_ptr<ak::MenuItem> add(ak::Menu& menu, const std::string& title,
                                  const std::string& action, const std::string& key = {},
                                  unsigned mask = kCommand) {
  // The item is made without a mask, and one is set only when it differs from Command. A mask of 0
  // therefore has to be passed explicitly: with an empty key it marks an item without a shortcut,
  // with a real key, as in Shift Right, it means the key alone.
  auto item = menu.add_item_with_title(title, action, key);
  if (mask != kCommand) item->set_key_equivalent_modifier_mask(mask);
  return item;
}

void separator(ak::Menu& menu) {
  menu.add_item(ak::MenuItem::separator_item());
}

// Null until the delegate has its main controller, so callers test the result. The pointer is
// borrowed from the controller that owns it: use it within the call and do not keep it.
SidebarController* sidebar_of(const AppDelegate& delegate) {
  MainController* main = delegate.main_controller();
  return main ? main->sidebar_controller().get() : nullptr;
}

// Works as `sidebar_of` does, with the same null result before the window's controllers exist;
// validation and the editing commands both rely on that null.
ContentSplitController* content_of(const AppDelegate& delegate) {
  MainController* main = delegate.main_controller();
  return main ? main->content_controller().get() : nullptr;
}

// ---- The bar's seven menus ----------------------------------------------------------------------

void create_app_menu(ak::Menu& bar, const std::string& name) {
  // The Services item is made before the menu around it because its submenu must exist to be
  // registered with the menu bar. It starts empty here; this code adds no entries to it.
  auto services = ak::MenuItem::make("Services");
  services->set_submenu(ak::Menu::make());
  ak::MenuBar::set_services_menu(services->submenu());
  // The builder captures `name` and `services` by reference, so it may only be used while this
  // function is still running. The same holds for the other builders that capture locals.
  MenuHelpers::add_menu(bar, name, [&](ak::Menu& m) {
    add(m, "About " + name, ak::actions::kOrderFrontStandardAboutPanel, "", 0);
    // The update checker is off in this build: no update item.
    separator(m);
    add(m, "Preferences", act::kOpenPreferences, ",");
    separator(m);
    separator(m);
    m.add_item(services);
    separator(m);
    add(m, "Hide " + name, ak::actions::kHide, "h");
    // Shares the "h" key with Hide and is told apart by the extra Option in the mask.
    add(m, "Hide Others", ak::actions::kHideOtherApplications, "h", kCommand | kOption);
    add(m, "Show All", ak::actions::kUnhideAllApplications, "", 0);
    separator(m);
    add(m, "Quit " + name, ak::actions::kTerminate, "q");
  });
}

// The Export submenu is finished first, then placed as one item among the File commands. Its five
// entries have no shortcut and differ only in their action, which `export_item` later turns into a
// format.
void create_file_menu(ak::Menu& bar) {
  auto export_item = MenuHelpers::create_menu("Export", [](ak::Menu& m) {
    add(m, "Markdown...", act::kExportMarkdown, "", 0);
    add(m, "HTML (styled)...", act::kExportHTML, "", 0);
    add(m, "HTML (plain)...", act::kExportHTMLPlain, "", 0);
    add(m, "Web Archive...", act::kExportWebArchive, "", 0);
    add(m, "PDF...", act::kExportPDF, "", 0);
  });
  MenuHelpers::add_menu(bar, "File", [&](ak::Menu& m) {
    add(m, RoridUrov::_("menuNewNote"), act::kNewNote, "n");
    // New Note and New Folder have the same mask, so the letter case of the key is all that
    // separates them: "n" against "N". Page Setup and Print below do the same with "P" and "p".
    // Changing the case of one would make it collide with the other.
    add(m, RoridUrov::_("menuNewFolder"), act::kNewCollection, "N");
    add(m, RoridUrov::_("menuAddFolderToLibrary"), act::kNewSource, "", 0);
    add(m, RoridUrov::_("menuOpen"), act::kOpenDocument, "o");
    separator(m);
    // Control instead of Command, because Command with "s" belongs to Save further down; the View
    // menu uses the same letter a third time with Command and Option.
    add(m, "New Spark", act::kNewSpark, "s", kControl);
    add(m, "Use as Spark File", act::kUseAsSparkFile, "", 0);
    separator(m);
    add(m, "Close", act::kCloseWindow, "w");
    add(m, "Save", act::kSaveDocument, "s");
    separator(m);
    // Ctrl+Delete (never Ctrl+Backspace); a focused text field takes it as its own key first.
    add(m, "Move to Trash", act::kMoveToTrash, "\b", kCommand);
    separator(m);
    m.add_item(export_item);
    separator(m);
    add(m, "Page Setup...", ak::actions::kRunPageLayout, "P");
    add(m, "Print...", act::kPrintDocument, "p");
  });
}

void create_edit_menu(ak::Menu& bar) {
  using TF = ak::TextFinder;
  // Every item of the Find submenu sends this one action; the tag is what tells the editor which
  // find operation is meant. An item added here without its own tag could not be told from the
  // others by its action.
  const std::string find_action = editor(EditorAction::PerformTextFinderAction);
  auto find = MenuHelpers::create_menu("Find", [&](ak::Menu& m) {
    // Adds the item and tags it in one step. For example, "g" gives Find Next with the tag
    // `NextMatch`, and "G" with the same mask and action gives Find Previous with `PreviousMatch`.
    auto finder = [&](const std::string& title, const std::string& key, unsigned mask,
                      TF::Action tag) { add(m, title, find_action, key, mask)->set_tag(tag); };
    finder("Find...", "f", kCommand, TF::ShowFindInterface);
    finder("Find and Replace...", "f", kCommand | kOption, TF::ShowReplaceInterface);
    finder("Find Next", "g", kCommand, TF::NextMatch);
    finder("Find Previous", "G", kCommand, TF::PreviousMatch);
    separator(m);
    finder("Hide Find Banner", "F", kCommand, TF::HideFindInterface);
    separator(m);
    finder("Use Selection for Find", "e", kCommand, TF::SetSearchString);
  });
  // Two kinds of action names meet here: the panel and the single check use menu constants, while
  // the three switches use names from the editor's table. None of them is in the list of
  // `responds_to_action`, so this delegate does not answer for them.
  auto spelling = MenuHelpers::create_menu("Spelling and Grammar", [](ak::Menu& m) {
    add(m, "Show Spelling and Grammar", act::kShowGuessPanel, ":");
    add(m, "Check Document Now", act::kCheckSpelling, ";");
    separator(m);
    add(m, "Check Spelling While Typing", editor(EditorAction::ToggleContinuousSpellChecking), "",
        0);
    add(m, "Check Grammar With Spelling", editor(EditorAction::ToggleGrammarChecking), "", 0);
    add(m, "Correct Spelling Automatically",
        editor(EditorAction::ToggleAutomaticSpellingCorrection), "", 0);
  });
  auto substitutions = MenuHelpers::create_menu("Substitutions", [](ak::Menu& m) {
    add(m, "Show Substitutions", act::kOrderFrontSubstitutionsPanel, "", 0);
    separator(m);
    add(m, "Smart Copy/Paste", editor(EditorAction::ToggleSmartInsertDelete), "", 0);
    add(m, "Smart Quotes", editor(EditorAction::ToggleAutomaticQuoteSubstitution), "", 0);
    add(m, "Smart Dashes", editor(EditorAction::ToggleAutomaticDashSubstitution), "", 0);
    add(m, "Data Detectors", editor(EditorAction::ToggleAutomaticDataDetection), "", 0);
    add(m, "Text Replacement", editor(EditorAction::ToggleAutomaticTextReplacement), "", 0);
  });
  auto speech = MenuHelpers::create_menu("Speech", [](ak::Menu& m) {
    add(m, "Start Speaking", act::kStartSpeaking, "", 0);
    add(m, "Stop Speaking", act::kStopSpeaking, "", 0);
  });
  // The four submenus above are complete by now and are only inserted, in the order in which they
  // should appear.
  MenuHelpers::add_menu(bar, "Edit", [&](ak::Menu& m) {
    add(m, "Undo", ak::actions::kUndo, "z");
    add(m, "Redo", ak::actions::kRedo, "Z");
    separator(m);
    add(m, "Cut", ak::actions::kCut, "x");
    add(m, "Copy", ak::actions::kCopy, "c");
    add(m, "Paste", ak::actions::kPaste, "v");
    add(m, "Delete", ak::actions::kDelete, "", 0);
    add(m, "Select All", ak::actions::kSelectAll, "a");
    separator(m);
    add(m, "Select Line", editor(EditorAction::SelectLine), "", 0);
    // The arrow signs stand for the arrow keys.
    add(m, "Move Line Up", editor(EditorAction::MoveLineUp), "\u2191", kCommand | kControl);
    add(m, "Move Selection Down", editor(EditorAction::MoveLineDown), "\u2193",
        kCommand | kControl);
    separator(m);
    m.add_item(find);
    m.add_item(spelling);
    m.add_item(substitutions);
    m.add_item(speech);
    separator(m);
    // The title is just the starting one: validation changes it to "Save Note" while a note is
    // being edited. The highlighting item two lines down is retitled in the same way, so both
    // titles also occur in `validate_user_interface_item` and must be changed in both places.
    add(m, "Edit Note", act::kEditOrSave, "\n");
    add(m, "Cancel Editing", act::kCancelEditing, ".");
    add(m, "Disable Editor Syntax Highlighting", act::kToggleHighlighting, "", 0);
  });
}

void create_format_menu(ak::Menu& bar) {
  using E = EditorAction;
  // Several keys come in pairs that differ only in case: "b" is Strong and "B" Blockquote, "i"
  // Emphasis and "I" Image, "k" Inline Code and "K" Code Block, "l" List and "L" Link. Check both
  // cases before giving a new item a letter.
  MenuHelpers::add_menu(bar, "Format", [](ak::Menu& m) {
    add(m, "Strong", editor(E::FormatBold), "b");
    add(m, "Emphasis", editor(E::FormatItalic), "i");
    add(m, "Link", editor(E::FormatLink), "L");
    add(m, "Image", editor(E::FormatImage), "I");
    add(m, "Blockquote", editor(E::FormatBlockquote), "B");
    add(m, "Inline Code", editor(E::FormatInlineCode), "k");
    add(m, "Code Block", editor(E::FormatCodeBlock), "K");
    add(m, "Comment", editor(E::FormatComment), "/");
    add(m, "Strikethrough", editor(E::FormatStrikethrough), "", 0);
    separator(m);
    add(m, "List", editor(E::FormatBulletList), "l");
    // The three list commands share "l" and are separated by the mask: Command for bullets,
    // Command with Option for numbers, Control for tasks.
    add(m, "Ordered List", editor(E::FormatOrderedList), "l", kCommand | kOption);
    add(m, "Task List", editor(E::FormatTaskList), "l", kControl);
    separator(m);
    // The order of this array is the heading level less one, and the loop depends on it. Level 3,
    // for instance, gives the title "### Heading", the action of `headings[2]`, which is
    // `FormatHeading3`, and the key "3".
    const E headings[] = {E::FormatHeading1, E::FormatHeading2, E::FormatHeading3,
                          E::FormatHeading4, E::FormatHeading5, E::FormatHeading6};
    for (int level = 1; level <= 6; ++level)
      add(m, std::string(level, '#') + " Heading", editor(headings[level - 1]),
          std::to_string(level));
    separator(m);
    // Tab with Shift and Tab alone, as in a text editor. The explicit 0 on Shift Right matters,
    // since leaving the mask out would make it Command with Tab.
    add(m, "Shift Left", editor(E::FormatShiftLeft), "\t", kShift);
    add(m, "Shift Right", editor(E::FormatShiftRight), "\t", 0);
    separator(m);
    add(m, "Insert Table", editor(E::FormatInsertTable), "T");
    add(m, "Cleanup Table", editor(E::FormatCleanupTable), "", 0);
    separator(m);
    add(m, "Insert Lorem Ipsum", editor(E::FormatLorem), "", 0);
  });
}

void create_window_menu(ak::Menu& bar) {
  // `add_menu` answers the item placed in the bar. Its submenu is what the menu bar needs to know
  // as the windows menu, so the registration has to follow the building; the Help menu is handled
  // the same way.
  auto item = MenuHelpers::add_menu(bar, "Window", [](ak::Menu& m) {
    add(m, "Minimize", ak::actions::kPerformMiniaturize, "m");
    add(m, "Zoom", ak::actions::kPerformZoom, "", 0);
    separator(m);
    add(m, "Bring All To Front", ak::actions::kArrangeInFront, "", 0);
  });
  ak::MenuBar::set_windows_menu(item->submenu());
}

void create_help_menu(ak::Menu& bar, const std::string& name) {
  auto item = MenuHelpers::add_menu(bar, "Help", [&](ak::Menu& m) {
    add(m, "Show " + name + " Help", act::kShowDocumentation, "?");
    add(m, "Send Feedback...", act::kGiveFeedback, "", 0);
  });
  ak::MenuBar::set_help_menu(item->submenu());
}

// A theme item's command: the name is the item's value (its shown title may carry a mnemonic); it
// is recorded, stored and announced, unless the settings refuse it.
void choose_theme(ak::UserInterfaceItem& sender, const char* event,
                  bool (*store)(const std::optional<std::string>&), const char* notification) {
  // The value is checked before anything else, so an item without a text value neither logs nor
  // changes anything.
  const pf::Value name = sender.represented_object();
  if (!name.is_string()) return;
  // The event is logged before the settings are asked, so it is sent for a name they then refuse
  // as well. The notification comes last and only after a successful store, so its observers
  // already find the new theme in the settings.
  AnalyticsService::log_event(event, pf::Dictionary{{"title", name}});
  if (!store(name.as_string())) return;
  App::notification_center().post(notification);
}

}  // namespace

// The menus are added in the order they have in the bar, which is why View is built here between
// Format and Window. The main menu is set last, when the bar is complete.
std::shared_ptr<ak::Menu> AppDelegate::build_menu() {
  auto bar = ak::Menu::make();
  // Without a bundle name the text is empty and the titles made from it keep only their fixed
  // part, such as "About " or "Quit ".
  const std::string name = pf::Bundle::main().info_string("CFBundleName").value_or("");
  create_app_menu(*bar, name);
  create_file_menu(*bar);
  create_edit_menu(*bar);
  create_format_menu(*bar);
  // The View menu: its theme submenus are kept by identity and filled when they open.
  auto editor_themes = MenuHelpers::create_menu("Editor Themes", {});
  auto display_themes = MenuHelpers::create_menu("Display Themes", {});
  // The members hold the very submenus that go into the View menu, so that a menu about to open
  // can be recognised by comparing pointers. Building the bar again would replace them, and the
  // earlier bar's theme menus would no longer match.
  editor_themes_menu_ = editor_themes->submenu();
  display_themes_menu_ = display_themes->submenu();
  MenuHelpers::add_menu(*bar, "View", [&](ak::Menu& m) {
    add(m, "Show Library", act::kToggleSidebar, "s", kCommand | kOption);
    separator(m);
    add(m, "Back", act::kHistoryBack, "[");
    add(m, "Forward", act::kHistoryForward, "]");
    separator(m);
    add(m, "Dark Mode", act::kDarkMode, "", 0);
    m.add_item(display_themes);
    m.add_item(editor_themes);
    separator(m);
    add(m, "Enter Full Screen", ak::actions::kToggleFullScreen, "f", kCommand | kControl);
  });
  create_window_menu(*bar);
  create_help_menu(*bar, name);
  ak::MenuBar::set_main_menu(bar);
  return bar;
}

// ---- Commands -----------------------------------------------------------------------------------

void AppDelegate::new_note(ak::UserInterfaceItem& sender) {
  // Without a sidebar the command does nothing. The sender is passed on because the sidebar finds
  // the item to work on from it; the same applies to the other commands that take one.
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_note_clicked(&sender);
}

void AppDelegate::new_collection(ak::UserInterfaceItem& sender) {
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_collection_clicked(&sender);
}

void AppDelegate::new_source(ak::UserInterfaceItem& sender) {
  if (auto* sidebar = sidebar_of(*this)) sidebar->create_source_clicked(&sender);
}

void AppDelegate::use_as_spark_file(ak::UserInterfaceItem& sender) {
  if (auto* main = main_controller()) main->use_as_spark_file_clicked(&sender);
}

void AppDelegate::move_to_trash(ak::UserInterfaceItem& sender) {
  if (auto* main = main_controller()) main->move_to_trash_clicked(&sender);
}

// Compares whole action names, and one that matches none of the five does nothing. Both HTML
// entries end in the same controller method and differ only in the style argument: "embedded" for
// the styled page, "no_style" for the plain one.
void AppDelegate::export_item(const std::string& action, ak::UserInterfaceItem& sender) {
  MainController* main = main_controller();
  if (!main) return;
  if (action == act::kExportMarkdown)
    main->export_markdown_clicked(&sender);
  else if (action == act::kExportHTML)
    main->export_html_clicked(&sender, "embedded");
  else if (action == act::kExportHTMLPlain)
    main->export_html_clicked(&sender, "no_style");
  else if (action == act::kExportWebArchive)
    main->export_webarchive_clicked(&sender);
  else if (action == act::kExportPDF)
    main->export_pdf_clicked(&sender);
}

void AppDelegate::close_window(ak::UserInterfaceItem& sender) {
  // Another window of ours closes as its close button would; the main window never closes here
  // (its close button and Quit do that).
  ak::Window* key = ak::Window::key_window();
  if (!key) return;
  // The window is compared by identity. Everything below this block concerns the main window,
  // which is also the only one that needs the controllers.
  if (key != main_window()) {
    key->perform_close();
    return;
  }
  MainController* main = main_controller();
  if (!main) return;
  auto& content = *main->content_controller();
  // On the main window Close first leaves the editor (the save sheet asks when there are changes)
  // or takes an opened outside file out of the sidebar.
  if (content.is_currently_editing()) {
    // Returning here keeps one Close to one step: leaving the editor does not also remove an
    // opened file from the sidebar. That takes a second Close.
    content.close_window();
    return;
  }
  NodePtr node = main->sidebar_controller()->command_item(&sender);
  // The node is looked up only to decide whether Close applies; `move_to_trash` receives the same
  // sender and finds its item again. For an opened outside file that command is the one validation
  // titles "Remove from Sidebar".
  if (node && node->is_open_file()) move_to_trash(sender);
  // With neither, nothing happens: Close never ends the application.
}

void AppDelegate::show_documentation() {
  // Reads the current value and stores its opposite, then posts. Storing first matters, because an
  // observer that reads the setting on the notification must see the new value.
  Preferences::set_show_documentation(pf::Value(!Preferences::is_show_documentation()));
  App::notification_center().post("PrefShowDocumentationChanged");
}

void AppDelegate::toggle_highlighting() {
  Preferences::set_editor_syntax_highlighting(
      pf::Value(!Preferences::is_editor_syntax_highlighting()));
  App::notification_center().post("PrefSyntaxHighlightingChanged");
}

void AppDelegate::dark_mode() {
  Preferences::set_dark_theme(pf::Value(!Preferences::is_dark_theme()));
  // Logged after the switch, so the status is the new state: going from light to dark records
  // true.
  AnalyticsService::log_event("dark_mode",
                              pf::Dictionary{{"status", pf::Value(Preferences::is_dark_theme())}});
  App::notification_center().post("PrefAppearanceChanged");
}

void AppDelegate::editor_theme_menu(ak::UserInterfaceItem& sender) {
  // The theme commands differ only in their event name, setter and notification. The setter is
  // passed as a function pointer and its bool result decides whether the change is announced.
  choose_theme(sender, "editor_theme", &Preferences::set_editor_theme, "PrefEditorThemeChanged");
}

void AppDelegate::html_theme_menu(ak::UserInterfaceItem& sender) {
  choose_theme(sender, "display_theme", &Preferences::set_html_theme, "PrefHTMLThemeChanged");
}

std::string AppDelegate::support_address() {
  // A missing entry becomes an empty text, which `feedback_link` and the fallback message both
  // accept.
  return pf::Bundle::main().info_string("RadodoraSupportAddress").value_or("");
}

std::string AppDelegate::feedback_link(const std::string& address, const std::string& app_name,
                                       const std::string& version, const std::string& system) {
  // The pieces are joined in plain text and encoded once, further down; encoding them here as well
  // would encode the "%" signs a second time. With the name "Notes" the subject "Notes:
  // Feedback..." ends up in the link as "Notes%3A%20Feedback...".
  const std::string subject = app_name + ": Feedback...";
  // The five line breaks leave room for the user to write above the version and system lines.
  const std::string body = "\n\n\n\n\n" + app_name + ", version " + version + " \n" + system;
  // The address keeps its "@"; every field is otherwise encoded, so that "&", "#" or "%" in a
  // name or a kernel version cannot cut the link.
  return "mailto:" + pf::Url::percent_encoded(address, "@") +
         "?SUBJECT=" + pf::Url::percent_encoded(subject) +
         "&BODY=" + pf::Url::percent_encoded(body);
}

void AppDelegate::open_preferences() {
  // The controller is shared, so choosing Preferences again shows the same window instead of
  // making another.
  PreferencesController::shared_instance()->show_window();
}

void AppDelegate::give_feedback() {
  // An empty address still gives a usable draft: the link then begins "mailto:?SUBJECT=" and the
  // user fills in the recipient.
  const std::string address = support_address();
  const std::string link = feedback_link(address, App::name().value_or(""), version_string(),
                                         pf::posix::operating_system_version_string());
  // What the alert names when no mail program takes the link: the message to write by hand.
  const std::string message = "To: " + (address.empty() ? std::string("(no address)") : address) +
                              "\nSubject: " + App::name().value_or("") + ": Feedback...";
  // A link that cannot be parsed opens nothing. The message is passed along for the case that no
  // mail program takes the link, and its subject is put together as in `feedback_link`, so the two
  // should be changed together.
  if (auto url = pf::Url::from_string(link))
    DesktopOpening::open_mail_link(*url, "the feedback message", message);
}

// ---- Responder ----------------------------------------------------------------------------------

bool AppDelegate::responds_to_action(const std::string& action) const {
  // Lists the actions this delegate claims, and each one has a branch in `perform_action`. An
  // action added only here would be claimed and then silently do nothing. The View menu's sidebar
  // and history actions are not in the list, so the delegate does not claim them.
  for (const char* name : {act::kNewNote,           act::kNewCollection,   act::kNewSource,
                           act::kOpenDocument,      act::kNewSpark,        act::kUseAsSparkFile,
                           act::kCloseWindow,       act::kSaveDocument,    act::kMoveToTrash,
                           act::kExportMarkdown,    act::kExportHTML,      act::kExportHTMLPlain,
                           act::kExportWebArchive,  act::kExportPDF,       act::kPrintDocument,
                           act::kEditOrSave,        act::kCancelEditing,   act::kToggleHighlighting,
                           act::kDarkMode,          act::kEditorThemeMenu, act::kHtmlThemeMenu,
                           act::kShowDocumentation, act::kGiveFeedback})
    if (action == name) return true;
  return action == act::kOpenPreferences;
}

void AppDelegate::perform_action(const std::string& action, ak::UserInterfaceItem& sender) {
  // One chain of exact comparisons, with the commands that need no content controller first. An
  // action that matches nothing is ignored.
  if (action == act::kNewNote)
    new_note(sender);
  else if (action == act::kNewCollection)
    new_collection(sender);
  else if (action == act::kNewSource)
    new_source(sender);
  else if (action == act::kUseAsSparkFile)
    use_as_spark_file(sender);
  else if (action == act::kMoveToTrash)
    move_to_trash(sender);
  else if (action == act::kCloseWindow)
    close_window(sender);
  else if (action == act::kOpenPreferences)
    open_preferences();
  else if (action == act::kShowDocumentation)
    show_documentation();
  else if (action == act::kToggleHighlighting)
    toggle_highlighting();
  else if (action == act::kDarkMode)
    dark_mode();
  else if (action == act::kEditorThemeMenu)
    editor_theme_menu(sender);
  else if (action == act::kHtmlThemeMenu)
    html_theme_menu(sender);
  else if (action == act::kGiveFeedback)
    give_feedback();
  else if (action == act::kOpenDocument) {
    // Open and New Spark go straight to the main controller and, like the commands above, do
    // nothing while there is none.
    if (auto* main = main_controller()) main->open_file_clicked(&sender);
  } else if (action == act::kNewSpark) {
    if (auto* main = main_controller()) main->create_spark_clicked(&sender);
  } else if (action.starts_with("export")) {
    // A prefix test stands for all five export actions; `export_item` sorts them out. It has to
    // stay ahead of the content branch, and a new action whose name begins with "export" would be
    // caught here too.
    export_item(action, sender);
  } else if (auto* content = content_of(*this)) {
    // The editing commands need the content area, so they are reached only when it exists. They
    // are the last branch because its condition is the controller and not an action name: any
    // command placed after it would be skipped whenever there is a content area.
    if (action == act::kEditOrSave)
      content->edit_or_save_menu(&sender);
    else if (action == act::kCancelEditing)
      content->cancel_editing_asking(&sender);
    else if (action == act::kSaveDocument)
      content->save_menu(&sender);
    else if (action == act::kPrintDocument)
      content->print_document(&sender);
  }
}

bool AppDelegate::validate_user_interface_item(ak::UserInterfaceItem& item) {
  // Nothing before the main window's controllers exist, and nothing while a sheet decides.
  if (!main_controller() || operate_modally()) return false;
  const std::string& action = item.action();
  // May be null even though the main controller exists, which is why the editing checks below test
  // it first.
  ContentSplitController* content = content_of(*this);

  // The preferences window: always offered (it comes to the front when it is open).
  if (action == act::kOpenPreferences) return true;

  // Settings: always enabled, their titles and check marks following the settings.
  if (action == act::kToggleHighlighting) {
    // The title names what choosing the item will do, not the present state: with highlighting on
    // it offers to disable it.
    item.set_title(Preferences::is_editor_syntax_highlighting()
                       ? "Disable Editor Syntax Highlighting"
                       : "Enable Editor Syntax Highlighting");
    return true;
  }
  if (action == act::kDarkMode) {
    item.set_state(Preferences::is_dark_theme() ? ak::kOnState : ak::kOffState);
    return true;
  }
  if (action == act::kShowDocumentation) {
    item.set_state(Preferences::is_show_documentation() ? ak::kOnState : ak::kOffState);
    return true;
  }
  // A theme item is judged by the name it carries (exactly, letter case included).
  if (action == act::kEditorThemeMenu || action == act::kHtmlThemeMenu) {
    const pf::Value name = item.represented_object();
    const std::string current = action == act::kEditorThemeMenu
                                    ? Preferences::editor_theme().value_or("")
                                    : Preferences::html_theme();
    // The test for an empty current name keeps every item unchecked when no theme is set, even one
    // whose own value is an empty text.
    const bool on = name.is_string() && !current.empty() && name.as_string() == current;
    item.set_state(on ? ak::kOnState : ak::kOffState);
    return true;
  }

  // The editing flow.
  if (action == act::kEditOrSave) {
    if (!content) return false;
    // Editing is asked before viewing, so "Save Note" wins whenever the editor is open. With
    // neither a note shown nor an editor open the item is disabled and keeps its last title.
    if (content->is_currently_editing()) {
      item.set_title("Save Note");
      return true;
    }
    if (content->is_currently_viewing_note()) {
      item.set_title("Edit Note");
      return true;
    }
    return false;
  }
  // Cancel needs only an open editor, Save needs unsaved changes, and Print needs something shown,
  // which need not be a note. In an editor without changes, Cancel is therefore enabled while Save
  // is not.
  if (action == act::kCancelEditing) return content && content->is_currently_editing();
  if (action == act::kSaveDocument) return content && content->is_document_dirty();
  if (action == act::kPrintDocument) return content && content->is_currently_viewing();

  const bool exports = action == act::kExportPDF || action == act::kExportHTML ||
                       action == act::kExportHTMLPlain || action == act::kExportWebArchive ||
                       action == act::kExportMarkdown;
  // These are the commands that work on a sidebar item. An action outside this group, such as
  // adding a source, Open, New Spark, Close or Send Feedback, is enabled by the next line, so a
  // new command that depends on an item must be added here.
  const bool needs_item = exports || action == act::kNewNote || action == act::kNewCollection ||
                          action == act::kMoveToTrash || action == act::kUseAsSparkFile;
  if (!needs_item) return true;
  SidebarController* sidebar = sidebar_of(*this);
  // The menu item itself is the sender, so validation and the later command look up their node in
  // the same way. Without a node there is nothing to work on and the item is disabled.
  NodePtr node = sidebar ? sidebar->command_item(&item) : nullptr;
  if (!node) return false;
  // A note or a folder exports as a page; only a note has a Markdown file.
  if (exports) return action != act::kExportMarkdown || std::dynamic_pointer_cast<Note>(node);
  if (action == act::kNewNote || action == act::kNewCollection)
    return !sidebar->is_item_container_readonly(node);
  if (action == act::kMoveToTrash) {
    // The title is set before the answer, so that a disabled item also reads correctly. Roots and
    // opened outside files only leave the sidebar, hence the other wording.
    item.set_title(node->is_root_node() || node->is_open_file() ? "Remove from Sidebar"
                                                                : "Move to Trash");
    return SidebarDelegate::is_trashable(node);
  }
  // Use as Spark File: a note that is no alias and not the Spark File already.
  auto note = std::dynamic_pointer_cast<Note>(node);
  // For a folder the cast gives null and the first test ends the check before the note's own
  // methods are called.
  return note && !note->is_alias() && !note->is_spark_file();
}
