// The sidebar's context menu and commands: stamps that keep a command on its node through a
// reload, "Show in File Manager" over the session bus (and an alert when nothing answers),
// validation of the items by the command item, where untargeted actions go, and what a selection
// sets off.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "libs/roridurov/cocoa/Localized.h"
#include "platform/appkit/PopUpButton.h"
#include "platform/foundation/Workspace.h"
#include "tests/macos/app/SidebarTest.h"
#include "tests/support/SessionBus.h"

namespace sidebar_test {
namespace {

namespace fs = std::filesystem;
using SidebarMenu = SidebarTest;
using radodora::testing::AlertRecorder;

TEST_F(SidebarMenu, AReloadUnderAnOpenMenuKeepsItsCommandOnTheClickedNode) {
  auto source = add_source("Trash");
  auto root = source->root_collection();
  auto a = note(root, "A");
  auto b = note(root, "B");
  auto c = note(root, "C");
  sidebar().reload_sidebar_data();
  const std::string b_path = *b->absolute_path();
  const std::string b_id = b->object_id_string();
  outline().row_for_item_expand_parents(a);
  outline().select_row_indexes({row(a)});

  // While the menu over B is open, a change on disk puts a new note above: every row moves.
  auto picked = context_menu(b, [&](ak::Menu& m) {
    auto n = note(root, "New");
    NoteCollection::move_item_at_index(3, root, 0, root);
    App::notification_center().post("FolderChanged");
    QApplication::processEvents();
    EXPECT_EQ(row(n), row(root) + 1);
    return item_titled(m, "Move to Trash");
  });
  ASSERT_TRUE(picked && picked->is_enabled());
  EXPECT_FALSE(Database::find_by_unique_id(b_id));
  EXPECT_FALSE(fs::exists(b_path));
  EXPECT_TRUE(fs::exists(*a->absolute_path()));
  EXPECT_TRUE(fs::exists(*c->absolute_path()));
  EXPECT_EQ(root->children().size(), 3u);
  // The trash emptied the content area and the selection with it.
  EXPECT_FALSE(delegate().selected_item());

  // A node that goes while its menu is open gives the command nothing to act on: neither the
  // selected node nor the node that now has its row is touched, and the selection stays.
  outline().select_row_indexes({row(a)});
  const std::string c_path = *c->absolute_path();
  context_menu(c, [&](ak::Menu& m) {
    c->move_to_trash();
    sidebar().reload_sidebar_data();
    return item_titled(m, "Move to Trash");
  });
  EXPECT_EQ(root->children().size(), 2u);
  EXPECT_TRUE(fs::exists(*a->absolute_path()));
  EXPECT_EQ(delegate().selected_item(), a);
  EXPECT_FALSE(fs::exists(c_path));
}

TEST_F(SidebarMenu, ShowInFileManagerReachesTheFileManagerAsOneUri) {
  radodora::testing::PrivateSessionBus bus;
  ASSERT_TRUE(bus.is_running()) << "dbus-daemon is needed (scripts/install-deps.sh)";
  ASSERT_TRUE(bus.serve_file_manager());
  auto source = add_source("Files #1");
  auto n = note(source->root_collection(), "a b $(x);");
  sidebar().reload_sidebar_data();
  const std::string path = *n->absolute_path();
  ASSERT_EQ(fs::path(path).filename(), "a b $(x);.md");

  auto picked = context_menu(n, choose("Show in File Manager"));
  ASSERT_TRUE(picked && picked->is_enabled());
  const auto& uris = bus.file_manager().uris;
  ASSERT_TRUE(radodora::testing::run_until([&] { return !uris.empty(); }, 30));
  ASSERT_EQ(uris.size(), 1u);
  EXPECT_EQ(uris[0], pf::Workspace::file_uri(path));
  EXPECT_NE(uris[0].find("Files%20%231/a%20b%20%24%28x%29%3B.md"), std::string::npos) << uris[0];

  // From a sender that carries no node (the menu bar) it does nothing, even with a selection.
  outline().select_row_indexes({row(n)});
  auto bare = ak::MenuItem::make("Show in File Manager", "show_in_finder_clicked:");
  sidebar().show_in_finder_clicked(bare.get());
  radodora::testing::run_for(0.2);
  EXPECT_EQ(uris.size(), 1u);
  EXPECT_TRUE(AlertRecorder::alerts().empty());
}

// With no file manager on the bus, the folder is handed to the desktop's opener; when that does
// not answer either, an alert says so and names where the item is, instead of nothing at all.
TEST_F(SidebarMenu, ShowInFileManagerSaysSoWhenNothingAnswers) {
  radodora::testing::PrivateSessionBus bus;
  ASSERT_TRUE(bus.is_running()) << "dbus-daemon is needed (scripts/install-deps.sh)";
  auto source = add_source("Nowhere");
  auto n = note(source->root_collection(), "Shown");
  sidebar().reload_sidebar_data();
  const std::string path = *n->absolute_path();

  struct Case {
    const char* label;
    bool opener_answers;
    size_t alerts;
  };
  for (const Case c :
       {Case{"the opener opens the folder", true, 0}, Case{"nothing answers", false, 1}}) {
    SCOPED_TRACE(c.label);
    AlertRecorder::clear();
    radodora::testing::set_url_opener_answers(c.opener_answers);
    const size_t opened = radodora::testing::opened_urls().size();
    auto picked = context_menu(n, choose("Show in File Manager"));
    ASSERT_TRUE(picked && picked->is_enabled());
    ASSERT_TRUE(radodora::testing::run_until(
        [&] { return radodora::testing::opened_urls().size() > opened; }, 30));
    EXPECT_EQ(radodora::testing::opened_urls().back(),
              pf::Url::file_url(fs::path(path).parent_path().string()).absolute_string());
    radodora::testing::run_until([&] { return AlertRecorder::alerts().size() >= c.alerts; }, 5);
    radodora::testing::run_for(0.1);
    ASSERT_EQ(AlertRecorder::alerts().size(), c.alerts);
    if (c.alerts) {
      const auto alert = AlertRecorder::alerts().front();
      EXPECT_EQ(alert.message, "No file manager could show \xE2\x80\x9CShown.md\xE2\x80\x9D");
      EXPECT_NE(alert.informative.find(path), std::string::npos) << alert.informative;
    }
  }
}

struct Rule {
  const char* label;
  NodePtr node;         // the clicked row's node (none: below the rows)
  std::string title;    // the item's title in the menu
  bool enabled;
  std::string shown;    // the title it has after validation ("" when it stays)
};

TEST_F(SidebarMenu, ItemsAreJudgedByTheClickedNodeElseTheSelection) {
  auto source = add_source("Judged");
  auto root = source->root_collection();
  auto plain = note(root, "Plain");
  auto original = note(root, "Original");
  auto alias = original->create_alias(root);
  auto sub = folder(root, "Sub");
  const std::string outside = radodora::testing::fixture_folder("Outside") + "/opened.md";
  radodora::testing::write_file(outside, "x\n");
  auto opened = data_source().create_open_file(pf::Url::file_url(outside));
  sidebar().reload_sidebar_data();
  auto docs = special("documentation");
  // The selection is elsewhere: the clicked row decides.
  outline().select_row_indexes({outline().row_for_item_expand_parents(special("inbox"))});

  const std::string new_note = RoridUrov::_("menuNewNote");
  const std::vector<Rule> rules = {
      {"local root", local_root(), "Move to Trash", false, "Remove from Sidebar"},
      {"added source", root, "Move to Trash", true, "Remove from Sidebar"},
      {"opened file", opened, "Move to Trash", true, "Remove from Sidebar"},
      {"inbox", special("inbox"), "Move to Trash", false, "Move to Trash"},
      {"note with aliases", original, "Move to Trash", false, "Move to Trash"},
      {"plain note", plain, "Move to Trash", true, "Move to Trash"},
      {"folder: no spark", sub, "Use as Spark File", false, ""},
      {"note: spark", plain, "Use as Spark File", true, ""},
      {"alias: no spark", alias, "Use as Spark File", false, ""},
      {"the spark file", special("spark_file"), "Use as Spark File", false, ""},
      {"documentation: no new note", docs, new_note, false, ""},
      {"folder: new note", sub, new_note, true, ""},
      {"show in file manager", docs, "Show in File Manager", true, ""},
      {"export: the submenu opens", plain, "Export", true, ""},
      {"note: pdf", plain, "PDF...", true, ""},
      {"note: markdown", plain, "Markdown...", true, ""},
      {"alias: markdown", alias, "Markdown...", true, ""},
      {"folder: pdf", sub, "PDF...", true, ""},
      {"folder: html", sub, "HTML (styled)...", true, ""},
      {"folder: plain html", sub, "HTML (plain)...", true, ""},
      {"folder: web archive", sub, "Web Archive...", true, ""},
      {"folder: no markdown", sub, "Markdown...", false, ""},
  };
  for (const auto& r : rules) {
    SCOPED_TRACE(r.label);
    ASSERT_TRUE(r.node);
    context_menu(r.node, [&](ak::Menu& m) {
      auto item = item_titled(m, r.title);
      if (!item) item = item_titled(m, r.shown);
      EXPECT_TRUE(item);
      if (!item) return item;
      EXPECT_EQ(item->is_enabled(), r.enabled);
      if (!r.shown.empty()) {
        EXPECT_EQ(item->title(), r.shown);
      }
      // Every item carries the clicked node, submenus' items too.
      EXPECT_EQ(item->represented_object().text(), r.node->object_id_string());
      return std::shared_ptr<ak::MenuItem>();
    });
  }

  // Below the rows nothing is stamped: the selection decides, and without one nothing is enabled.
  outline().deselect_all();
  context_menu(nullptr, [&](ak::Menu& m) {
    EXPECT_TRUE(item_titled(m, new_note)->represented_object().is_nil());
    EXPECT_FALSE(item_titled(m, new_note)->is_enabled());
    EXPECT_FALSE(item_titled(m, "Move to Trash")->is_enabled());
    EXPECT_EQ(item_titled(m, "Move to Trash")->title(), "Move to Trash");
    EXPECT_TRUE(item_titled(m, RoridUrov::_("menuAddFolderToLibrary"))->is_enabled());
    return nullptr;
  });
  outline().select_row_indexes({row(plain)});
  context_menu(nullptr, [&](ak::Menu& m) {
    EXPECT_TRUE(item_titled(m, "Move to Trash")->is_enabled());
    return nullptr;
  });

  // While a sheet runs, everything the delegate judges is disabled.
  app_.set_operate_modally(true);
  context_menu(plain, [&](ak::Menu& m) {
    EXPECT_FALSE(item_titled(m, new_note)->is_enabled());
    EXPECT_FALSE(item_titled(m, RoridUrov::_("menuAddFolderToLibrary"))->is_enabled());
    EXPECT_TRUE(item_titled(m, "Show in File Manager")->is_enabled());  // the sidebar's own
    return nullptr;
  });
  app_.set_operate_modally(false);
}

TEST_F(SidebarMenu, AnExportChosenOnAClickedRowIsForThatRowNotTheSelection) {
  auto source = add_source("Exports");
  auto root = source->root_collection();
  auto plain = note(root, "Plain");
  auto sub = folder(root, "Sub");
  sidebar().reload_sidebar_data();
  outline().select_row_indexes({outline().row_for_item_expand_parents(plain)});
  radodora::testing::PanelRecorder::clear();
  radodora::testing::PanelRecorder::hold_panels(true);

  auto picked = context_menu(sub, choose("PDF..."));
  ASSERT_TRUE(picked && picked->is_enabled());
  auto panels = radodora::testing::PanelRecorder::panels();
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].kind, pf::PanelKind::PDF);
  EXPECT_EQ(panels[0].name_field, "Sub");
  EXPECT_EQ(panels[0].allowed_file_types, std::vector<std::string>{"pdf"});
  // Its controls open on a paper and an orientation; the panel is a sheet on the main window.
  EXPECT_TRUE(panels[0].paper_size.has_value());
  EXPECT_TRUE(panels[0].orientation.has_value());
  EXPECT_TRUE(app_.operate_modally());
  ASSERT_TRUE(radodora::testing::PanelRecorder::answer_panel(
      radodora::testing::PanelAnswer::cancel()));
  EXPECT_FALSE(app_.operate_modally());

  // The other exports of the same menu: each its own panel for the clicked row.
  const std::pair<const char*, const char*> others[] = {
      {"HTML (styled)...", "html"}, {"HTML (plain)...", "html"}, {"Web Archive...", "mhtml"}};
  for (const auto& [title, type] : others) {
    SCOPED_TRACE(title);
    context_menu(sub, choose(title));
    panels = radodora::testing::PanelRecorder::panels();
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back().kind, pf::PanelKind::Save);
    EXPECT_EQ(panels.back().name_field, "Sub");
    EXPECT_EQ(panels.back().allowed_file_types, std::vector<std::string>{type});
    ASSERT_TRUE(radodora::testing::PanelRecorder::answer_panel(
        radodora::testing::PanelAnswer::cancel()));
  }
  // Markdown of the selected note from a sender that carries no row: the selection's.
  auto bare = ak::MenuItem::make("Markdown...", "exportMarkdown:");
  main().export_markdown_clicked(bare.get());
  panels = radodora::testing::PanelRecorder::panels();
  ASSERT_FALSE(panels.empty());
  EXPECT_EQ(panels.back().name_field, "Plain");
  EXPECT_EQ(panels.back().allowed_file_types, std::vector<std::string>{"md"});
  ASSERT_TRUE(radodora::testing::PanelRecorder::answer_panel(
      radodora::testing::PanelAnswer::cancel()));
  EXPECT_EQ(radodora::testing::PanelRecorder::pending_panels(), 0u);
  EXPECT_FALSE(app_.operate_modally());
}

// Use as Spark File from a row's menu moves the spark image at once: the chosen row shows it and
// the old Spark File's row no longer does (the open menu had kept the chosen row's cell through the
// reload, so it showed the change only after a relaunch).
TEST_F(SidebarMenu, UseAsSparkFileMovesTheSparkImageAtOnce) {
  auto old_spark = special("spark_file");
  ASSERT_TRUE(old_spark);
  auto source = add_source("Sparks");
  auto plain = note(source->root_collection(), "Plain");
  sidebar().reload_sidebar_data();
  auto shows_spark = [&](const NodePtr& node) {
    auto c = data_cell(node);
    auto image = c ? c->image_view()->image() : nullptr;
    return image && image->source_name().find("sparkles") != std::string::npos;
  };
  ASSERT_TRUE(shows_spark(old_spark));
  ASSERT_FALSE(shows_spark(plain));
  auto picked = context_menu(plain, choose("Use as Spark File"));
  ASSERT_TRUE(picked && picked->is_enabled());
  ASSERT_TRUE(plain->is_spark_file());
  EXPECT_TRUE(shows_spark(plain));
  EXPECT_FALSE(shows_spark(old_spark));
}

TEST_F(SidebarMenu, CommandsReachTheSidebarThenTheApplicationDelegate) {
  auto source = add_source("Routes");
  auto root = source->root_collection();
  auto plain = note(root, "Plain");
  sidebar().reload_sidebar_data();
  outline().select_row_indexes({outline().row_for_item_expand_parents(plain)});

  // The add menu's actions are the sidebar controller's: a note next to the selected one.
  ak::Menu::set_runner_for_testing([](ak::Menu& m) { return m.item_at_index(0); });
  sidebar().addmenu_button()->perform_click();
  ak::Menu::set_runner_for_testing(nullptr);
  auto made = delegate().selected_item();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name(), "Untitled");
  EXPECT_EQ(made->note_collection(), root);

  // The context menu's are the application delegate's, which hands them to the sidebar and the
  // main controller.
  context_menu(root, choose(RoridUrov::_("menuNewFolder")));
  EXPECT_EQ(delegate().selected_item()->name(), "New Collection");
  context_menu(plain, choose("Use as Spark File"));
  EXPECT_TRUE(plain->is_spark_file());

  // A menu-bar item without a node works on the selection.
  outline().select_row_indexes({row(root)});
  auto bar_item = ak::MenuItem::make("New Note", "newNote:");
  ASSERT_TRUE(ak::ResponderChain::validate(*bar_item, nullptr, nullptr));
  ASSERT_TRUE(ak::ResponderChain::send_action("newNote:", nullptr, *bar_item, nullptr));
  EXPECT_EQ(delegate().selected_item()->name(), "Untitled 2");
}

TEST_F(SidebarMenu, ASelectionIsStoredAndNamesTheWindow) {
  auto source = add_source("Selected");
  auto n = note(source->root_collection(), "Chosen");
  sidebar().reload_sidebar_data();
  outline().mouse_down_at_row(outline().row_for_item_expand_parents(n), false);
  EXPECT_EQ(Preferences::current_selected_item(), n->object_id_string());
  EXPECT_EQ(app_.window_title(), "Chosen.md");
  EXPECT_FALSE(app_.window_subtitle().empty());
  EXPECT_EQ(app_.represented_filename(), *n->absolute_path());
  // A plain text titles the window and keeps its file and subtitle.
  const std::string subtitle = app_.window_subtitle();
  app_.update_toolbar_title(pf::Value("Plain title"));
  EXPECT_EQ(app_.window_title(), "Plain title");
  EXPECT_EQ(app_.represented_filename(), *n->absolute_path());
  EXPECT_EQ(app_.window_subtitle(), subtitle);

  // Programmatic selection reveals the node in its closed folders and reports it as well.
  auto deep = note(folder(folder(source->root_collection(), "One"), "Two"), "Deep");
  sidebar().reload_sidebar_data();
  EXPECT_EQ(row(deep), -1);
  sidebar().expand_select_item(deep);
  EXPECT_EQ(delegate().selected_item(), deep);
  EXPECT_EQ(Preferences::current_selected_item(), deep->object_id_string());
  // A node the outline cannot show changes nothing.
  sidebar().expand_select_item(nullptr);
  EXPECT_EQ(delegate().selected_item(), deep);
}

}  // namespace
}  // namespace sidebar_test

namespace sidebar_test {
namespace {

TEST_F(SidebarMenu, TheSidebarsOwnSettingsAndTheShowHideCommand) {
  EXPECT_EQ(SidebarController::LOCAL_REORDER_PASTEBOARD_TYPE(),
            App::identifier().value_or("") + ".sidebar");
  EXPECT_EQ(outline().row_size_style(), ak::TableViewRowSizeStyle::Default);
  Preferences::set_compact_title_sidebar(pf::Value(true));
  launch();
  EXPECT_EQ(outline().row_size_style(), ak::TableViewRowSizeStyle::Custom);
  EXPECT_FALSE(outline().has_header_view());
  EXPECT_FALSE(outline().floats_group_rows());
  EXPECT_DOUBLE_EQ(outline().indentation_per_level(), 16);

  // Show/Hide follows the folder's remembered flag and says what a click will do next.
  auto source = add_source("Shown");
  auto root = source->root_collection();
  note(root, "Inside");
  sidebar().reload_sidebar_data();
  auto sender = ak::MenuItem::make("Hide", "show_hide_source_clicked:");
  sender->set_represented_object(pf::Value(root->object_id_string()));
  ASSERT_FALSE(root->is_expanded());
  sidebar().show_hide_source_clicked(sender.get());
  EXPECT_TRUE(outline().is_item_expanded(root));
  EXPECT_TRUE(root->is_expanded());
  EXPECT_EQ(sender->title(), "Hide");
  sidebar().show_hide_source_clicked(sender.get());
  EXPECT_FALSE(outline().is_item_expanded(root));
  EXPECT_EQ(sender->title(), "Show");
  // A note, or nothing: nothing happens.
  sender->set_represented_object(pf::Value(root->children().front()->object_id_string()));
  sidebar().show_hide_source_clicked(sender.get());
  EXPECT_EQ(sender->title(), "Show");
  EXPECT_FALSE(sidebar().is_item_container_readonly());
  EXPECT_FALSE(sidebar().is_anything_selected());
}

}  // namespace
}  // namespace sidebar_test
