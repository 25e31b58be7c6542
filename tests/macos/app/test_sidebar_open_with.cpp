// "Open With" in the sidebar's context menu, over desktop entries of the fixture's own (its data
// folder for the entries and their index, its configuration folder for the default; the
// system's entries are kept out): which applications are offered, in which order, and what starting
// one does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/appkit/Image.h"
#include "platform/foundation/DesktopApplications.h"
#include "tests/macos/app/SidebarTest.h"

namespace sidebar_test {
namespace {

using radodora::testing::AlertRecorder;
namespace fs = std::filesystem;
namespace t = radodora::testing;

class SidebarOpenWith : public SidebarTest {
 protected:
  void SetUp() override {
    SidebarTest::SetUp();
    const std::string home = t::fixture_home();
    applications_ = home + "/.local/share/applications";
    fs::create_directories(applications_);
    // The system's entries stay out; the content types still come from its database.
    const std::string shared = home + "/shared";
    fs::create_directories(shared + "/applications");
    if (!fs::exists(shared + "/mime"))
      fs::create_directory_symlink("/usr/share/mime", shared + "/mime");
    ::setenv("XDG_DATA_DIRS", shared.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    fs::create_directories(home + "/.config");
    // The test main puts the environment back when the test ends.
    pf::DesktopApplications::reread_folders_for_testing();

    recorder_ = home + "/recorder.sh";
    record_ = home + "/recorded";
    // Writes how many arguments it got, then each one ended by a NUL byte.
    t::write_file(
        recorder_,
        "#!/bin/sh\n"
        "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"" +
            record_ +
            ".part\"\n"
            "mv \"" +
            record_ + ".part\" \"" + record_ + "\"\n");
    ::chmod(recorder_.c_str(), 0755);
    entry("editor.desktop", "Editor", "text/markdown;inode/directory;");
    entry("editor-copy.desktop", "Editor", "text/markdown;");
    entry("gamma.desktop", "gamma", "text/markdown;");
    entry("alpha.desktop", "alpha", "text/markdown;inode/directory;");
    entry("beta.desktop", "Beta", "text/markdown;");
    entry("viewer.desktop", "Images", "image/png;");
    entry("hidden.desktop", "Hidden", "text/markdown;", "NoDisplay=true\n");
    // What the desktop's database tool would index from the entries' MimeType keys.
    t::write_file(applications_ + "/mimeinfo.cache",
                  "[MIME Cache]\n"
                  "text/markdown=editor.desktop;editor-copy.desktop;gamma.desktop;alpha.desktop;"
                  "beta.desktop;hidden.desktop;\n"
                  "inode/directory=editor.desktop;alpha.desktop;\nimage/png=viewer.desktop;\n");
    t::write_file(home + "/.config/mimeapps.list",
                  "[Default Applications]\ntext/markdown=editor.desktop\n"
                  "inode/directory=alpha.desktop\n");
  }

  void entry(const std::string& file, const std::string& name, const std::string& types,
             const std::string& extra = {}) {
    t::write_file(applications_ + "/" + file,
                  "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=\"" + recorder_ +
                      "\" %f\nIcon=text-editor\nMimeType=" + types + "\n" + extra);
  }

  // The entries of "Open With" over the node's row (none: below the rows), as the menu shows
  // them; the entry titled `choose` is chosen (empty: nothing).
  std::vector<std::string> open_with(const NodePtr& node, const std::string& choose = {},
                                     const std::function<void()>& before_choosing = {}) {
    std::vector<std::string> titles;
    context_menu(node, [&](ak::Menu& menu) -> std::shared_ptr<ak::MenuItem> {
      auto holder = item_titled(menu, "Open With");
      if (!holder || !holder->has_submenu()) return nullptr;
      std::shared_ptr<ak::MenuItem> chosen;
      for (const auto& item : holder->submenu()->item_array()) {
        titles.push_back(item->is_separator_item() ? "-" : item->title());
        if (!item->is_separator_item() && item->is_enabled()) {
          EXPECT_TRUE(item->image());
          if (item->image()) {
            EXPECT_EQ(item->image()->size().width, 16);
            EXPECT_EQ(item->image()->size().height, 16);
          }
        }
        if (!choose.empty() && item->title() == choose) chosen = item;
      }
      if (chosen && before_choosing) before_choosing();
      return chosen;
    });
    return titles;
  }

  std::string applications_, recorder_, record_;
};

TEST_F(SidebarOpenWith, TheDefaultFirstThenTheOthersByName) {
  auto source = add_source("Notes");
  auto n = note(source->root_collection(), "plan");
  sidebar().reload_sidebar_data();
  EXPECT_EQ(open_with(n), (std::vector<std::string>{"Editor", "-", "alpha", "Beta", "gamma"}));
  // A folder lists what opens folders.
  EXPECT_EQ(open_with(source->root_collection()),
            (std::vector<std::string>{"alpha", "-", "Editor"}));
  // Over no row there is nothing to open, not the file of the last click.
  EXPECT_TRUE(open_with(nullptr).empty());
}

TEST_F(SidebarOpenWith, AFileNothingOpensSaysSoInADisabledEntry) {
  auto source = add_source("Notes");
  auto n = note(source->root_collection(), "plan");
  sidebar().reload_sidebar_data();
  // No entry on this desktop opens notes.
  fs::remove_all(applications_);
  fs::create_directories(applications_);
  fs::remove(t::fixture_home() + "/.config/mimeapps.list");
  bool enabled = true;
  context_menu(n, [&](ak::Menu& menu) -> std::shared_ptr<ak::MenuItem> {
    auto holder = item_titled(menu, "Open With");
    if (holder && holder->has_submenu() && holder->submenu()->number_of_items() == 1)
      enabled = holder->submenu()->item_array().front()->is_enabled();
    return nullptr;
  });
  EXPECT_EQ(open_with(n), (std::vector<std::string>{"No Applications"}));
  EXPECT_FALSE(enabled);
}

TEST_F(SidebarOpenWith, AnEntryStartsTheApplicationWithThePathAsOneArgument) {
  auto source = add_source("Odd 'names' $(x);");
  auto n = note(source->root_collection(), "it's $(touch x); a note");
  sidebar().reload_sidebar_data();
  const std::string path = *n->absolute_path();
  // An empty folder of this test's own as the one the application runs in, where a shell would
  // have made "x".
  const fs::path here = t::fixture_folder("working");
  struct InFolder {
    fs::path before = fs::current_path();
    explicit InFolder(const fs::path& folder) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before); }
  } in_folder(here);
  open_with(n, "Beta");
  ASSERT_TRUE(t::run_until([&] { return fs::exists(record_); }, 20));
  EXPECT_EQ(t::read_file(record_), "1\n" + path + std::string(1, '\0'));
  EXPECT_FALSE(fs::exists(here / "x")) << "nothing ran through a shell";
  EXPECT_TRUE(AlertRecorder::alerts().empty());
}

TEST_F(SidebarOpenWith, AProgramGoneSinceTheMenuOpenedIsReported) {
  auto source = add_source("Gone");
  auto n = note(source->root_collection(), "plan");
  sidebar().reload_sidebar_data();
  AlertRecorder::clear();
  // The desktop entry removed while the menu was open.
  open_with(n, "gamma", [&] { fs::remove(applications_ + "/gamma.desktop"); });
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  EXPECT_EQ(AlertRecorder::alerts()[0].message,
            "\xE2\x80\x9Cplan.md\xE2\x80\x9D could not be opened with gamma");
  EXPECT_NE(AlertRecorder::alerts()[0].informative.find("no longer installed"), std::string::npos);
  // The program itself removed.
  AlertRecorder::clear();
  open_with(n, "alpha", [&] { fs::remove(recorder_); });
  ASSERT_EQ(AlertRecorder::alerts().size(), 1u);
  EXPECT_EQ(AlertRecorder::alerts()[0].message,
            "\xE2\x80\x9Cplan.md\xE2\x80\x9D could not be opened with alpha");
  EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
}  // namespace sidebar_test
