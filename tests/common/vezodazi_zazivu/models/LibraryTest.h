#pragma once
// What the library model's tests share: a fixture with an open index store in the fixture's
// folders and an application delegate that holds a library package (for the rendered-page cache),
// helpers that build sources, collections and notes, and a walk that compares a source's folder
// on disk with its tree in the index.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/DocumentPackage.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/foundation/Application.h"
#include "tests/support/Support.h"

namespace library_test {

namespace pf = platform::foundation;
using Concerns::NodePtr;

// Holds a library package and records what the views ask of the window's toolbar.
class TestDelegate : public pf::ApplicationDelegate {
 public:
  DocumentPackage* document_package() const override { return package.get(); }
  void update_toolbar_title(const pf::Value& text_or_node) override {
    toolbar_titles.push_back(text_or_node);
  }
  void update_toolbar_edit_btn(const std::string& state, const pf::Value& note) override {
    edit_button_states.emplace_back(state, note);
  }
  void update_toolbar_back_forward_btn(bool back, bool forward) override {
    back_forward_states.emplace_back(back, forward);
  }
  std::unique_ptr<DocumentPackage> package =
      std::make_unique<DocumentPackage>(DocumentPackage::WithoutStore{});
  std::vector<pf::Value> toolbar_titles;
  std::vector<std::pair<std::string, pf::Value>> edit_button_states;
  std::vector<std::pair<bool, bool>> back_forward_states;
};

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // A folder in the fixture's home (made), and a folder source for it.
  static std::string folder(const std::string& name);
  static std::shared_ptr<CollectionSource> add_source(const std::string& folder_name);
  static std::shared_ptr<NoteCollection> collection(const std::shared_ptr<NoteCollection>& parent,
                                                    const std::string& name);
  static std::shared_ptr<Note> note(const std::shared_ptr<NoteCollection>& parent,
                                    const std::string& name, const std::string& text = "");
  // The file names of the nodes, in order.
  static std::vector<std::string> names(const std::vector<NodePtr>& nodes);
  static std::vector<int64_t> row_orders(const std::vector<NodePtr>& nodes);

 protected:
  TestDelegate delegate_;
};

// A library with one folder source, in a folder named "Notes" unless the fixture names another:
// its source, root collection and folder.
class OneSourceTest : public LibraryTest {
 protected:
  explicit OneSourceTest(std::string folder_name = "Notes")
      : folder_name_(std::move(folder_name)) {}
  void SetUp() override {
    LibraryTest::SetUp();
    source = add_source(folder_name_);
    root = source->root_collection();
    dir = *source->collection_folder_path();
  }
  std::shared_ptr<CollectionSource> source;
  std::shared_ptr<NoteCollection> root;
  std::string dir;

 private:
  std::string folder_name_;
};

// Writes the file, making the folders above it first, as another program would.
void make_file(const std::string& path, const std::string& text);

// Every item below the source's folder that the library takes (folders, note files and links with
// a supported extension, not hidden), and every node below the source's root, as paths relative
// to the folder ("A/", "A/b.md"; a folder ends in "/"). The two agree when the index mirrors the
// disk.
std::set<std::string> disk_items(const std::string& folder);
std::set<std::string> index_items(const std::shared_ptr<CollectionSource>& source);
// Also checks what the index alone promises: each node's absolute path is its folder's joined
// with its file name, no two siblings share a position, and every node names the source.
void expect_disk_and_index_agree(const std::shared_ptr<CollectionSource>& source);

}  // namespace library_test
