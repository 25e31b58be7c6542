/*
 * Builds the sidebar's rows and carries out what the user does on them: selecting, expanding,
 * renaming, trashing, opening with another application, and replacing a source whose folder is
 * gone. Cells and menu entries don't hold nodes: they carry a node's identity string, or for Open
 * With the file's path. Later callbacks look that identity up again in the database, so a node
 * deleted in between is skipped. Work that changes the list of sources reloads the data source's
 * root list first and the outline second, because the outline draws its top level from that list.
 * The delegate hands out `shared_from_this()` for fields, menu entries and callbacks, so it must
 * be owned by a `shared_ptr` before it makes any row.
 */
#include "macos/app/delegates/SidebarDelegate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/osx/Color.h"
#include "macos/app/categories/SymbolImages.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/views/OutlineDataCellView.h"
#include "macos/app/views/OutlineHeaderCellView.h"
#include "macos/app/views/OutlineRowView.h"
#include "macos/app/views/OutlineView.h"
#include "macos/app/views/layouts/OutlineDataCellLayout.h"
#include "macos/app/views/layouts/OutlineHeaderCellLayout.h"
#include "macos/app/views/layouts/OutlineRowLayout.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/Panels.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Alerts.h"
#include "platform/foundation/DesktopApplications.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Log.h"

namespace ak = platform::appkit;
namespace pf = platform::foundation;
using Concerns::NodePtr;

namespace {

pf::Logger logger() {
  return pf::Logger("sidebar", "SidebarDelegate");
}

// Wraps a view that already exists under the key "root", so that a layout builds into that view.
// The callers can then ask the same view for its field, image and button.
pf::Dictionary layout_root(const std::shared_ptr<ak::View>& view) {
  return pf::Dictionary{{"root", pf::Value(std::static_pointer_cast<pf::Object>(view))}};
}

// Why a name is too long for the disk: the name itself, or the path it would make.
std::string name_too_long_reason(size_t length, size_t most) {
  // Both sizes are bytes, not letters. With a limit of 255, a name of 130 two-byte letters has 260
  // bytes and gets the first text. A name within the limit gets the second text, because then only
  // the whole path can have been too long.
  if (length > most)
    return "The new name is too long: the disk that holds it takes names of at most " +
           std::to_string(most) + " bytes, and this one has " + std::to_string(length) +
           " (letters beyond the Latin alphabet take two to four bytes each). Choose a shorter "
           "name; nothing was changed.";
  return "The new name is too long: with the folders that hold it, it makes a path longer than "
         "the system takes. Choose a shorter name; nothing was changed.";
}

// "<source name> : <path below the source's folder>", the tool tip of an alias entry.
std::string location_text(const NodePtr& node) {
  // A node without a source still gets a text, which then starts with " : ".
  auto source = node->collection_source();
  return (source ? source->display_name() : std::string()) + " : " + node->relative_path();
}

}  // namespace

// The dark red laid over the symbols that mark a missing original or file.
pf::Color SidebarDelegate::ERROR_TINT() {
  return pf::Color::rgba(0.586, 0.017, 0.009, 1);
}

// Null, and any node that is neither a collection nor a note, answers false, because both casts
// then give null.
bool SidebarDelegate::is_trashable(const NodePtr& node) {
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(node))
    return collection->is_trashable();
  if (auto note = std::dynamic_pointer_cast<Note>(node)) return note->is_trashable();
  return false;
}

SidebarDelegate::SidebarDelegate(SidebarController* parent_controller)
    : parent_controller_(parent_controller) {}

// ---- Rows -------------------------------------------------------------------------------------

bool SidebarDelegate::is_group_item(ak::OutlineView&, const ak::OutlineItem& item) {
  // Root nodes are the outline's group rows. `cell_for_node` makes the same test to choose the
  // header cell, so the two must stay in step.
  auto node = SidebarDataSource::node_of(item);
  return node && node->is_root_node();
}

std::shared_ptr<ak::View> SidebarDelegate::view_for_item(ak::OutlineView&, ak::TableColumn*,
                                                         const ak::OutlineItem& item) {
  return cell_for_node(SidebarDataSource::node_of(item));
}

// The counter goes up for each node asked about, before the cell is built, so it also counts a
// cell that turns out null because its layout lacked a view.
std::shared_ptr<ak::View> SidebarDelegate::cell_for_node(const NodePtr& node) {
  if (!node) return nullptr;
  ++cell_views_made_;
  return node->is_root_node() ? header_cell(node) : data_cell(node);
}

std::shared_ptr<ak::TableRowView> SidebarDelegate::row_view_for_item(ak::OutlineView&,
                                                                     const ak::OutlineItem&) {
  auto row = OutlineRowView::make();
  std::make_shared<OutlineRowLayout>(layout_root(row))->build();
  // Source-list feedback is set on each row here, since rows are made fresh and nothing else in
  // this class sets it.
  row->set_dragging_destination_feedback_style(ak::DraggingDestinationFeedbackStyle::SourceList);
  return row;
}

std::shared_ptr<ak::View> SidebarDelegate::header_cell(const NodePtr& root) {
  auto cell = OutlineHeaderCellView::make();
  std::make_shared<OutlineHeaderCellLayout>(layout_root(cell))->build();
  auto field = cell->text_field();
  // The field can be asked for only after the layout has built the cell. A null view is returned
  // rather than a half-made row.
  if (!field) {
    pf::Log::nslog("viewForTableColumn: SourceCell result was nil");
    return nullptr;
  }
  auto source = root->collection_source();
  // The source's display name goes before the root's own name, because the two can differ: a new
  // root may hold a numbered name while its source keeps the plain one.
  field->set_string_value(source ? source->display_name() : root->name().value_or(""));
  // The built-in local source can never be given a new name.
  field->set_editable(!(source && source->is_local()));
  // As the field's delegate, this object is told when editing ends, in
  // `control_text_did_end_editing`.
  field->set_delegate(shared_from_this());
  // The identity is what `control_text_did_end_editing` reads back to find the node. Without it a
  // rename would find nothing to act on.
  cell->set_object_value(pf::Value(root->object_id_string()));
  return cell;
}

std::shared_ptr<ak::View> SidebarDelegate::data_cell(const NodePtr& node) {
  auto cell = OutlineDataCellView::make();
  std::make_shared<OutlineDataCellLayout>(layout_root(cell))->build();
  auto field = cell->text_field();
  auto image_view = cell->image_view();
  auto alias_btn = cell->alias_btn();
  // All three views are used below without further checks, so one missing view gives up the whole
  // cell.
  if (!field || !image_view || !alias_btn) {
    pf::Log::nslog("viewForTableColumn: DataCell result was nil");
    return nullptr;
  }
  cell->set_object_value(pf::Value(node->object_id_string()));

  field->set_string_value(node->name().value_or(""));
  field->set_editable(!node->is_readonly());
  field->set_delegate(shared_from_this());
  field->set_text_color(pf::Color::system("controlTextColor"));
  // Must come after the system colour is set, since it replaces that colour in the dark theme.
  if (Preferences::is_dark_theme()) field->set_text_color(RoridUrov::nscolor("#fff"));

  auto note = std::dynamic_pointer_cast<Note>(node);
  // True for an open-file entry whose file no longer exists. The alias branch below can also set
  // it, and it decides the icon at the end.
  bool missing = note && note->is_open_file() && !note->is_aliased_original_exists();

  const bool is_alias = note && note->is_alias();
  const bool has_aliases = note && note->has_aliased_items();
  if (is_alias || has_aliases) {
    // The face is what the button itself shows and is not an entry of the menu. An alias gets the
    // outward symbol. A note that others point to gets the inward one, and a note that is both
    // counts as an alias.
    auto face = ak::MenuItem::make("");
    face->set_image(SymbolImages::symbol_image(is_alias ? "alias_out" : "alias_in"));
    auto menu = ak::Menu::make();
    menu->set_shows_state_column(false);
    if (is_alias) {
      auto original = note->alias_of();
      if (note->is_aliased_original_exists()) {
        if (original) {
          // The entry gets no target, and this delegate does not answer "show_aliased:", so the
          // action has to be handled elsewhere. The handler finds the note through the identity
          // stored on the entry.
          auto entry = menu->add_item_with_title(original->name().value_or(""), "show_aliased:", "");
          entry->set_image(SymbolImages::symbol_image("alias_in"));
          entry->set_represented_object(pf::Value(original->object_id_string()));
          entry->set_tool_tip(location_text(original));
        }
      } else {
        // The original is gone, so the menu stays without entries and the red face tells why.
        // `missing` also gives the row the error icon, unless the node has a special type.
        if (face->image()) face->set_image(face->image()->tinted_with_color(ERROR_TINT()));
        missing = true;
      }
    } else {
      auto aliases = note->aliased_items();
      // A stable order: by place in the library.
      std::sort(aliases.begin(), aliases.end(), [](const auto& a, const auto& b) {
        // The source's name counts before the path: "Home : z.md" comes ahead of "Notes : a.md".
        // The comparison is by bytes, so capitals sort before small letters.
        return location_text(a) < location_text(b);
      });
      for (const auto& alias : aliases) {
        auto entry = menu->add_item_with_title(alias->name().value_or(""), "show_aliased:", "");
        entry->set_image(SymbolImages::symbol_image("alias_out"));
        entry->set_represented_object(pf::Value(alias->object_id_string()));
        entry->set_tool_tip(location_text(alias));
      }
    }
    // Keeps the button showing the face set below instead of one of the menu's entries.
    alias_btn->set_uses_item_from_menu(false);
    alias_btn->set_face_item(face);
    alias_btn->set_menu(menu);
    alias_btn->set_hidden(false);
  } else {
    // Hidden explicitly, so that the button does not depend on the state the layout left it in.
    alias_btn->set_hidden(true);
  }

  // A special type wins over `missing`: a node of one of these four types keeps its own symbol
  // even when its file is gone. Other nodes get the error symbol or the icon for their file.
  const std::string special = node->special_type().value_or("");
  std::shared_ptr<ak::Image> icon;
  if (special == "documentation")
    icon = SymbolImages::symbol_image("info");
  else if (special == "spark_file")
    icon = SymbolImages::symbol_image("spark");
  else if (special == "inbox")
    icon = SymbolImages::symbol_image("inbox");
  else if (special == "open_files")
    icon = SymbolImages::symbol_image("open_files");
  else if (missing) {
    // When the error symbol cannot be loaded, `icon` stays null and the image view is left empty.
    if (auto error = SymbolImages::symbol_image("error")) icon = error->tinted_with_color(ERROR_TINT());
  } else {
    icon = ak::Image::icon_for_file(node->absolute_path().value_or(""));
  }
  image_view->set_image(icon);
  return cell;
}

// ---- Selection and expansion ------------------------------------------------------------------

bool SidebarDelegate::should_select_item(ak::OutlineView&, const ak::OutlineItem& item) {
  // Only root rows are tested, and items that are no library node may be selected. A root whose
  // source cannot be reached refuses the selection and raises the alert instead, so the previous
  // selection stands.
  auto node = SidebarDataSource::node_of(item);
  if (!node || !node->is_root_node()) return true;
  if (node->is_source_valid()) return true;
  handle_invalid_source(node);
  return false;
}

void SidebarDelegate::selection_did_change(ak::OutlineView&) {
  auto item = selected_item();
  // When the selection becomes empty the controller is not told and keeps what it last showed.
  if (!item) return;
  parent_controller_->sidebar_item_selected(item);
}

void SidebarDelegate::item_did_expand(ak::OutlineView&, const ak::OutlineItem& item) {
  // The state is stored on the collection itself, not in the outline. Items that are not
  // collections are ignored.
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item))
    collection->set_value("is_expanded", pf::Value(true));
}

void SidebarDelegate::item_did_collapse(ak::OutlineView&, const ak::OutlineItem& item) {
  if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item))
    collection->set_value("is_expanded", pf::Value(false));
}

int64_t SidebarDelegate::selected_row() const {
  return parent_controller_->outline_view()->selected_row();
}

NodePtr SidebarDelegate::selected_item() const {
  const int64_t row = selected_row();
  // The outline reports -1 when no row is selected.
  if (row == -1) return nullptr;
  return SidebarDataSource::node_of(parent_controller_->outline_view()->item_at_row(row));
}

void SidebarDelegate::select_item(const NodePtr& item) {
  auto outline = parent_controller_->outline_view();
  const int64_t row = outline->row_for_item(item);
  // An item the outline does not show, such as one inside a collapsed folder, has no row. The
  // selection then stays as it was; parents are not expanded here.
  if (row < 0) return;
  // `false` replaces the selection instead of extending it.
  outline->select_row_indexes({row}, false);
}

// ---- Renaming ---------------------------------------------------------------------------------

void SidebarDelegate::control_text_did_end_editing(ak::TextField& field) {
  // The field's cell names the node; a node deleted while the field was edited gets nothing.
  auto cell = std::dynamic_pointer_cast<ak::TableCellView>(field.superview_ref());
  // A field outside a table cell has no node behind it, so its text is dropped.
  if (!cell) return;
  auto found = Database::find_by_unique_id(cell->object_value().text());
  auto node = std::dynamic_pointer_cast<Concerns::NoteFilesystem>(found);
  if (!node) return;
  // Runs before the title is refreshed, so the toolbar shows the name the node ends up with: the
  // new one, or the old one after a refusal.
  rename_node(node, field);
  if (auto* d = App::delegate())
    d->update_toolbar_title(pf::Value(std::static_pointer_cast<pf::Object>(node)));
}

void SidebarDelegate::rename_node(const NodePtr& node, ak::TextField& field) {
  const std::string text = field.string_value();
  // Source names are labels, so none of the file name checks below apply and two sources may carry
  // the same name.
  if (node->is_root_node()) {
    // A source's display name: its folder on disk keeps its name.
    if (auto source = node->collection_source()) source->set_value("name", pf::Value(text));
    // Source and root both take the text. `header_cell` shows the source's display name and falls
    // back on the root's name when there is no source.
    node->set_name(text);
    Database::save_now();
    return;
  }
  const std::string before = node->name().value_or("");
  // A rename that failed: the alert's message and explanation. A refused name (one the library
  // would leave out at its next scan, a sibling's, the empty one) shows no message: the field
  // shows the name again.
  std::optional<std::pair<std::string, std::string>> failed;
  if (text != before) {
    auto parent = node->note_collection();
    // The extension is joined as it stands, with no dot added. "Plan" on a node whose extension is
    // ".md" gives "Plan.md", which is 7 bytes, and that whole name is what the length limit is
    // held against.
    const std::string clean = Concerns::NoteFilesystem::replace_filename_invalid_chars(text);
    const std::string file_name = clean + node->file_ext().value_or("");
    // A name the library would leave out at its next scan (hidden, or a name the library never
    // takes) is refused as a sibling's name is.
    const bool accepted = Concerns::NoteFilesystem::is_acceptable_filename(clean) &&
                          FileExtensions::is_allowed(file_name) &&
                          Concerns::NoteFilesystem::is_name_unique(parent, text, node->file_ext());
    const std::string kind = node->is_note() ? "note" : "folder";
    const std::string not_renamed =
        "The " + kind + " \xE2\x80\x9C" + before + "\xE2\x80\x9D could not be renamed";
    // The file system's own limit on a name, told in our words before anything is tried (the
    // disk's answer names the whole path and cuts the name off).
    const std::string path = node->absolute_path().value_or("");
    // Asks about the folder that holds the node: "/a/b/Old.md" is cut to "/a/b/". With no path,
    // `find_last_of` gives `npos`, adding 1 wraps to 0, and the folder is the empty string.
    const size_t most =
        pf::FileOperations::longest_file_name(path.substr(0, path.find_last_of('/') + 1));
    // A name of exactly `most` bytes passes. A refused name enters neither branch, so `failed`
    // stays empty and no alert follows.
    if (accepted && file_name.size() > most) {
      failed.emplace(not_renamed, name_too_long_reason(file_name.size(), most));
    } else if (accepted) {
      try {
        node->rename(text);
      } catch (const NodeFileError& e) {
        // The name's own length has already passed here, so `ENAMETOOLONG` leads
        // `name_too_long_reason` to its second text, about the whole path. Other disk errors are
        // shown in their own words.
        failed.emplace(not_renamed, e.error_number() == ENAMETOOLONG
                                        ? name_too_long_reason(file_name.size(), most)
                                        : std::string(e.what()));
      } catch (const std::exception& e) {
        // Failures of any other kind go to the log alone. The user sees the old name return to the
        // field.
        logger().error(std::string("Renaming failed: ") + e.what());
      }
    }
  }
  // Reads the name back from the node rather than keeping the typed text, so the field is right
  // after a success, a refusal and a failure alike. It also shows any change the rename made to
  // the text.
  field.set_string_value(node->name().value_or(""));
  // Told once the field shows the name again.
  auto* d = App::delegate();
  if (!d) return;
  if (failed) d->show_alert(failed->first, failed->second);
}

// ---- The Trash --------------------------------------------------------------------------------

void SidebarDelegate::move_to_trash(const NodePtr& item) {
  if (!item) return;
  if (item->is_root_node()) {
    if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item)) collection->move_to_trash();
    // The data source keeps the roots as a snapshot. Without this the reload below would still
    // list the source just trashed.
    parent_controller_->sidebar_data_source()->reload_sources();
  } else if (auto collection = std::dynamic_pointer_cast<NoteCollection>(item)) {
    collection->move_to_trash();
  } else if (auto note = std::dynamic_pointer_cast<Note>(item)) {
    note->move_to_trash();
  }
  // Runs for each non-null item, even one of a type that neither branch handled.
  parent_controller_->reload_sidebar_data();
}

// ---- The context menu -------------------------------------------------------------------------

void SidebarDelegate::menu_needs_update(ak::Menu& menu) {
  auto outline = parent_controller_->outline_view();
  const auto& context = outline->menu();
  if (!context) return;
  // Submenus were stamped with the menu that holds them: a submenu opened later keeps the node
  // its menu was opened for, even when the outline was reloaded meanwhile.
  if (&menu != context.get()) return;
  // The stamp is the clicked node's identity, looked up again when a command runs.
  pf::Value stamp;
  // Over no row the stamp stays empty and is still written to each item, which wipes the node left
  // by an earlier click.
  if (auto node = SidebarDataSource::node_of(outline->item_at_row(outline->clicked_row())))
    stamp = pf::Value(node->object_id_string());
  const auto clicked = SidebarDataSource::node_of(outline->item_at_row(outline->clicked_row()));
  for (const auto& item : menu.item_array()) {
    item->set_represented_object(stamp);
    if (!item->has_submenu()) continue;
    // Open With is kept away from the stamping below, because its entries carry their own record
    // of application and file, which a stamp would overwrite. The test is on the title, so
    // renaming that submenu in the menu means changing this string too.
    if (item->submenu()->title() == "Open With") {
      // Over no row it is emptied: it must never open the file of an earlier click.
      rebuild_open_with(*item->submenu(), clicked);
      continue;
    }
    // Stamps go one level down; a submenu inside a submenu is not reached.
    for (const auto& sub : item->submenu()->item_array())
      sub->set_represented_object(stamp);
  }
}

// ---- Open With --------------------------------------------------------------------------------

namespace {

std::shared_ptr<ak::MenuItem> open_with_entry(const pf::DesktopApplication& app,
                                              const std::string& path) {
  auto entry = ak::MenuItem::make(app.name, "open_with:", "");
  auto image = ak::Image::icon_named(app.icon);
  image->set_size(ak::Size{16, 16});
  entry->set_image(image);
  // The entry holds plain strings for all that `open_with` needs, so it works without the node.
  // The four keys must match the ones read there.
  entry->set_represented_object(pf::Value(pf::Dictionary{{"app_file", pf::Value(app.desktop_file)},
                                                         {"app_id", pf::Value(app.id)},
                                                         {"app_name", pf::Value(app.name)},
                                                         {"file", pf::Value(path)}}));
  return entry;
}

}  // namespace

void SidebarDelegate::rebuild_open_with(ak::Menu& submenu, const NodePtr& node) {
  submenu.remove_all_items();
  // A node of a source whose folder cannot be reached has no file to open.
  const auto path = node ? node->absolute_path() : std::nullopt;
  // The submenu has already been emptied, so it stays blank for a missing node or path.
  if (!path) return;
  auto add = [&](const pf::DesktopApplication& app) {
    auto entry = open_with_entry(app, *path);
    // The entry is aimed at this delegate, which answers "open_with:" through `perform_action`.
    entry->set_target(shared_from_this());
    submenu.add_item(entry);
  };
  const auto default_app = pf::DesktopApplications::default_for_file(*path);
  if (default_app) {
    add(*default_app);
    submenu.add_item(ak::MenuItem::separator_item());
  }
  auto candidates = pf::DesktopApplications::all_for_file(*path);
  // Matches by name, not by id, so each candidate that shares the default application's name is
  // dropped. Otherwise the list would repeat the name already shown above the separator.
  if (default_app)
    std::erase_if(candidates,
                  [&](const pf::DesktopApplication& app) { return app.name == default_app->name; });
  auto lower = [](std::string text) {
    // The cast to `unsigned char` is required: `std::tolower` is undefined for negative values,
    // which bytes beyond ASCII can be in a plain `char`.
    for (auto& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // Case is ignored, so "alpha" comes before "Beta", where a plain byte comparison would put
  // "Beta" first. Names that differ only in case keep the order the system gave them.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&](const auto& a, const auto& b) { return lower(a.name) < lower(b.name); });
  for (const auto& app : candidates)
    add(app);
  // Said rather than shown as an empty submenu, which reads like a fault of the menu.
  if (submenu.number_of_items() == 0) {
    auto none = ak::MenuItem::make("No Applications");
    none->set_enabled(false);
    submenu.add_item(none);
  }
}

void SidebarDelegate::open_with(ak::UserInterfaceItem& sender) {
  const pf::Value record = sender.represented_object();
  // Senders without a record, such as the disabled placeholder entry, do nothing.
  if (!record.is_dictionary()) return;
  const auto& fields = record.as_dictionary();
  pf::DesktopApplication app;
  app.desktop_file = fields.get("app_file").text().value_or("");
  app.id = fields.get("app_id").text().value_or("");
  app.name = fields.get("app_name").text().value_or("");
  const std::string path = fields.get("file").text().value_or("");
  // An empty answer means the file was handed over. Anything else is the reason, shown under a
  // message naming the file and the application.
  const std::string why = pf::DesktopApplications::open_file_with(path, app);
  if (why.empty()) return;
  if (auto* d = App::delegate())
    d->show_alert("\xE2\x80\x9C" + Categories::last_path_component(path) +
                      "\xE2\x80\x9D could not be opened with " + app.name,
                  why);
}

// Must list the same actions that `perform_action` handles.
bool SidebarDelegate::responds_to_action(const std::string& action) const {
  return action == "open_with:";
}

void SidebarDelegate::perform_action(const std::string& action, ak::UserInterfaceItem& sender) {
  if (action == "open_with:") open_with(sender);
}

// ---- Sources ----------------------------------------------------------------------------------

void SidebarDelegate::choose_source(std::function<void(std::optional<pf::Url>)> chosen) {
  auto panel = ak::OpenPanel::open_panel();
  panel->set_can_choose_directories(true);
  panel->set_can_choose_files(false);
  panel->set_title("Select a folder");
  panel->set_prompt("Select");
  panel->set_message("Choose a folder to add");
  // The panel is captured so that its chosen paths can still be read when the answer arrives.
  panel->run([panel, chosen = std::move(chosen)](int answer) {
    std::optional<pf::Url> url;
    if (answer == ak::kOKButton && !panel->urls().empty())
      url = pf::Url::file_url(panel->urls().front());
    // Called on cancel as well, with no URL, so the caller can tell that nothing was chosen. Only
    // the first chosen folder is passed on.
    if (chosen) chosen(url);
  });
}

namespace {

// The node of an identity kept by a sheet or panel: looked up again when it answers.
NodePtr node_for_identity(const std::string& identity) {
  // Gives null when the object is gone or is not a library node, since casting a null pointer
  // gives null.
  return std::dynamic_pointer_cast<Concerns::NoteFilesystem>(Database::find_by_unique_id(identity));
}

}  // namespace

void SidebarDelegate::handle_invalid_source(const NodePtr& item) {
  if (!item) return;
  auto source = item->collection_source();
  // The path is for the alert's text alone; without a source it is left blank.
  const std::string path = source ? source->original_path().value_or("") : std::string();
  pf::AlertRequest request;
  request.message = "Unable to access source folder!";
  request.informative = "We are unable to access the source folder '" + item->name().value_or("") +
                        "'. It may have been deleted or access permissions were lost. Please "
                        "select a new folder or remove the folder.\n\nOriginal path: " +
                        path + "\n";
  request.buttons = {"Select...", "Cancel", "Remove"};
  request.window = parent_controller_->view()->window();
  // The alert may be answered after the sidebar has gone. A weak reference lets the delegate be
  // destroyed meanwhile, and the answer is then ignored.
  std::weak_ptr<SidebarDelegate> self = shared_from_this();
  request.completion = [self, identity = item->object_id_string()](int answer) {
    auto delegate = self.lock();
    auto node = node_for_identity(identity);
    if (!delegate || !node) return;
    // The answer is the position in `buttons`: 0 is "Select...", 1 is "Cancel" and changes
    // nothing, 2 is "Remove".
    if (answer == 0)
      delegate->refresh_source(node);
    else if (answer == 2)
      delegate->move_to_trash(node);
  };
  pf::Alerts::run(request);
}

void SidebarDelegate::refresh_source(const NodePtr& item) {
  if (!item || !item->is_root_node()) return;
  std::weak_ptr<SidebarDelegate> self = shared_from_this();
  choose_source([self, identity = item->object_id_string()](std::optional<pf::Url> url) {
    auto delegate = self.lock();
    auto old_root = std::dynamic_pointer_cast<NoteCollection>(node_for_identity(identity));
    // Cancelling the panel ends here, before anything has been changed.
    if (!delegate || !old_root || !url) return;
    auto* controller = delegate->parent_controller_;
    // The source being replaced is left out of the clash test: its own folder may come back.
    auto source = SidebarDataSource::make_source(url->path(), old_root->collection_source());
    // `make_source` has already shown its alert. The old source is still in place, because it is
    // trashed only after a new one exists.
    if (!source) return;
    // Positions in the list of the sources' roots (`row_order` values are not positions).
    auto roots = CollectionSource::root_collections().array();
    // A root that is not in the list gets the list's size as its position, which the bounds test
    // below turns away. With roots A, B, C and D, where D replaces B, `from` is 3 and `to` is 1.
    const auto place = [&](const std::shared_ptr<NoteCollection>& root) {
      return static_cast<int64_t>(std::find(roots.begin(), roots.end(), root) - roots.begin());
    };
    const int64_t from = place(source->root_collection());
    // Both positions have to be taken while the old root is still in the list; once it is trashed,
    // the place to fill could no longer be found.
    const int64_t to = place(old_root);
    try {
      if (from < static_cast<int64_t>(roots.size()) && to < static_cast<int64_t>(roots.size()))
        NoteCollection::move_item_at_index(from, nullptr, to, nullptr);
    } catch (const std::exception& e) {
      // A failed move costs only the position. The replacement goes on, and the new source stays
      // where it was made.
      logger().error(std::string("The new source could not take the old one's place: ") + e.what());
    }
    old_root->move_to_trash();
    // Made while the old root stood beside it, the new root may have had to take a numbered
    // name ("Project 2"); with the old one gone it takes the folder's own.
    if (auto root = source->root_collection()) {
      const auto name = source->name();
      // A source without a name leaves the root's name alone, and an equal name avoids a needless
      // save.
      if (name && root->name() != name) {
        root->set_name(*name);
        Database::save_now();
      }
    }
    // The root list is read again before the outline, which would otherwise still show the old
    // root and miss the new one.
    controller->sidebar_data_source()->reload_sources();
    controller->reload_sidebar_data();
  });
}
