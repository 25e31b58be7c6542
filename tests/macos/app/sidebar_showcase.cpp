// Shows the sidebar over a small real library in a real window, to look at it (light, or dark
// with "--dark"), for as many seconds as given after "--seconds" (3 by default); "--edit" starts
// editing the selected name, "--menu" opens the context menu over it. The library is made in a
// fresh temporary home: the local source with its start-up items and a folder source with
// folders, notes, aliases, a read-only note, a long name and a file opened from outside.
//
//   xvfb-run -a -s "-screen 0 800x700x24" build/bin/sidebar_showcase --dark --seconds 5 &
//   xwd -root -silent -display :99 | xwdtopnm | pnmtopng > shot.png
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "macos/app/controllers/MainController.h"
#include "macos/app/controllers/SidebarController.h"
#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/delegates/SidebarDataSource.h"
#include "macos/app/views/OutlineView.h"
#include "platform/appkit/Window.h"
#include "platform/foundation/Application.h"
#include "platform/foundation/BuildMode.h"
#include "platform/foundation/FileWriter.h"

// Builds a throwaway home directory, fills it with a library and runs the Qt event loop on a
// window holding the main controller's view. Control runs straight down main: the environment
// first, then the application objects, the library on disk and in the database, and last the
// window that displays it. Timers do everything after the loop starts, including ending it. The
// delegate is the shared link: the application holds a raw pointer to it, while it owns the
// package and is handed the main controller.
extern "C" void radodora_register_linked_libraries();

namespace pf = platform::foundation;
namespace ak = platform::appkit;

namespace {

// Answers null until main assigns the package, so the assignment has to come before the library is
// loaded.
class ShowcaseDelegate : public AppDelegate {
 public:
  DocumentPackage* document_package() const override { return package.get(); }
  std::unique_ptr<DocumentPackage> package;
};

// Creates missing parent folders first, so callers can name nested paths such as
// Projects/Old/2019.md directly.
void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  pf::FileWriter::write_atomically(path, text);
}

}  // namespace

int main(int argc, char** argv) {
  bool dark = false;
  bool edit = false;
  bool menu = false;
  double seconds = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dark")) dark = true;
    if (!std::strcmp(argv[i], "--edit")) edit = true;
    if (!std::strcmp(argv[i], "--menu")) menu = true;
    // Consumes the following argument as its value; as the last argument it is ignored and 3
    // stays. Text that is not a number gives 0, which quits as soon as the loop runs.
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
  }
  // Declared before the other long-lived objects, so it is destroyed after them and the folder
  // outlives everything that uses its files.
  QTemporaryDir home;
  const std::string h = home.path().toStdString();
  // Redirected before any application object exists, so paths looked up from here on lead into the
  // temporary folder and not the user's own library and settings.
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
  pf::BuildMode::set("test");
  QApplication qt(argc, argv);
  pf::Application application;
  radodora_register_linked_libraries();

  ShowcaseDelegate delegate;
  application.set_delegate(&delegate);
  delegate.package = std::make_unique<DocumentPackage>(DocumentPackage::WithoutStore{});
  Database::load_or_create();
  delegate.package->setup_data();
  Preferences::set_dark_theme(pf::Value(dark));

  const std::string notes = h + "/Notes";
  write(notes + "/Ideas.md", "# Ideas\n");
  write(notes + "/Shopping list.md", "- milk\n");
  write(notes + "/A note with a rather long name that does not fit.md", "x\n");
  write(notes + "/Projects/Garden.md", "x\n");
  write(notes + "/Projects/Kitchen.md", "x\n");
  write(notes + "/Projects/Old/2019.md", "x\n");
  write(notes + "/<b>x<-b>.md", "x\n");
  auto source = CollectionSource::create_item(pf::Dictionary{
      {"name", "Notes"}, {"source_url", pf::Value(notes)}, {"source_type", "folder"}});
  auto root = source->root_collection();
  // Reads the folder written above into the library; the loop below finds its notes among the
  // children by name, without the .md extension.
  root->refresh(std::nullopt);
  std::shared_ptr<Note> ideas;
  std::shared_ptr<NoteCollection> projects;
  for (const auto& child : root->children()) {
    if (child->name() == "Ideas") ideas = std::dynamic_pointer_cast<Note>(child);
    if (child->name() == "Projects") projects = std::dynamic_pointer_cast<NoteCollection>(child);
  }
  // Waits for the loop to end because it needs both nodes, which may turn up in either order.
  if (ideas && projects) ideas->create_alias(projects);
  for (const auto& child : root->children())
    if (child->name() == "Shopping list") child->set_value("is_readonly", pf::Value(true));
  if (projects) projects->set_value("is_expanded", pf::Value(true));
  root->set_value("is_expanded", pf::Value(true));
  write(h + "/Downloads/readme.md", "x\n");
  Database::save_now();

  auto window = ak::Window::make(ak::Rect(40, 40, 280, 600));
  window->set_title("Sidebar");
  auto main = std::make_shared<MainController>();
  delegate.set_main_controller(main);
  main->view()->set_frame(ak::Rect(0, 0, 280, 600));
  window->set_content_view(main->view());
  auto& sidebar = *main->sidebar_controller();
  sidebar.sidebar_data_source()->create_open_file(pf::Url::file_url(h + "/Downloads/readme.md"));
  // The selection made here is what the edit and menu timers act on through selected_row().
  if (ideas) sidebar.expand_select_item(ideas);
  window->make_key_and_order_front();
  sidebar.outline_view()->widget()->setFocus();

  auto outline = sidebar.outline_view();
  // Fires half a second into the event loop, when the window is already up. With --seconds 0.2 the
  // quit timer comes first and no editing is seen.
  if (edit) QTimer::singleShot(500, [outline] { outline->edit_row(outline->selected_row()); });
  if (menu)
    QTimer::singleShot(500, [outline] {
      // Puts the menu at the row's bottom edge: a row at y 48 and 24 high would give y 72.
      const auto r = outline->rect_of_row(outline->selected_row());
      outline->context_menu_at_row(outline->selected_row(), ak::Point{60, r.origin.y + r.size.height});
    });
  QTimer::singleShot(static_cast<int>(seconds * 1000), [] { QApplication::quit(); });
  const int status = QApplication::exec();
  // Both links are cut before the locals go out of scope, so the application, which outlives the
  // delegate, is not left pointing at a destroyed object.
  delegate.set_main_controller(nullptr);
  application.set_delegate(nullptr);
  return status;
}
