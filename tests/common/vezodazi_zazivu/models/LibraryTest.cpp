/*
 * Builds small libraries through the model's own create_item calls and checks the resulting index
 * against the folder on disk. The fixture installs its delegate and opens the index before a test
 * adds a source, then collections and notes below it. The comparison collects two sets of relative
 * paths, one by walking the disk and one by walking the children of the root collection, and then
 * goes through the index again for order, source and absolute paths.
 */
#include "tests/common/vezodazi_zazivu/models/LibraryTest.h"

#include <algorithm>
#include <filesystem>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/FileExtensions.h"
#include "platform/foundation/FileOperations.h"

namespace library_test {

using pf::FileOperations;

void LibraryTest::SetUp() {
  pf::Application::shared()->set_delegate(&delegate_);
  Database::load_or_create();
}

void LibraryTest::TearDown() {
  // The delegate is a member of the fixture and is destroyed with it, while the shared application
  // lives on, so the pointer is cleared first.
  pf::Application::shared()->set_delegate(nullptr);
}

std::string LibraryTest::folder(const std::string& name) {
  return radodora::testing::fixture_folder(name);
}

std::shared_ptr<CollectionSource> LibraryTest::add_source(const std::string& folder_name) {
  const std::string path = folder(folder_name);
  return CollectionSource::create_item(
      pf::Dictionary{{"name", pf::Value(Categories::last_path_component(path))},
                     {"source_url", pf::Value(path)},
                     {"source_type", "folder"}});
}

std::shared_ptr<NoteCollection> LibraryTest::collection(
    const std::shared_ptr<NoteCollection>& parent, const std::string& name) {
  return NoteCollection::create_item(
      pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(parent)}});
}

std::shared_ptr<Note> LibraryTest::note(const std::shared_ptr<NoteCollection>& parent,
                                        const std::string& name, const std::string& text) {
  auto n =
      Note::create_item(pf::Dictionary{{"name", pf::Value(name)}, {"parent", pf::Value(parent)}});
  // With empty text set_content is not called at all, and the note stays as create_item left it.
  if (!text.empty()) {
    // An ASSERT macro returns without a value and cannot be used in a function that returns a
    // note; after a failure here the note is still handed back.
    EXPECT_TRUE(n->set_content(text));
  }
  return n;
}

std::vector<std::string> LibraryTest::names(const std::vector<NodePtr>& nodes) {
  std::vector<std::string> out;
  // Takes filename(), not name(), so a note named "kept" is listed as "kept.md".
  for (const auto& n : nodes)
    out.push_back(n->filename());
  return out;
}

std::vector<int64_t> LibraryTest::row_orders(const std::vector<NodePtr>& nodes) {
  std::vector<int64_t> out;
  for (const auto& n : nodes)
    out.push_back(n->row_order());
  return out;
}

namespace {

// Adds paths relative to root, which stays the same through the recursion while relative grows: in
// folder "A" the entry "b.md" becomes "A/b.md". An empty relative path means root itself.
void walk_disk(const std::string& root, const std::string& relative, std::set<std::string>& out) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  auto entries = FileOperations::list_folder(path);
  // A folder that cannot be listed adds no entries and raises no failure here.
  if (!entries) return;
  for (const auto& name : *entries) {
    const std::string rel = relative.empty() ? name : relative + "/" + name;
    const std::string full = root + "/" + rel;
    // Skipping a folder here also leaves out everything below it.
    if (!FileExtensions::is_allowed(full, root)) continue;
    // The link test keeps the walk from descending through links, which could lead out of the
    // folder or round in a circle. A link is judged by its extension like a file.
    if (!FileOperations::is_symbolic_link(full) && FileOperations::is_folder(full)) {
      out.insert(rel + "/");
      walk_disk(root, rel, out);
    } else if (FileExtensions::is_supported_extension(Categories::path_extension(name))) {
      out.insert(rel);
    }
  }
}

void check_index(const std::shared_ptr<NoteCollection>& parent,
                 const std::shared_ptr<CollectionSource>& source) {
  const auto children = parent->children();
  for (size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    if (i > 0) {
      // Strictly less, so two equal positions fail as well as a wrong order: 1, 2, 2 fails at the
      // third child.
      EXPECT_LT(children[i - 1]->row_order(), child->row_order()) << child->relative_path();
    }
    EXPECT_EQ(child->collection_source(), source) << child->relative_path();
    EXPECT_EQ(child->absolute_path(),
              Categories::appending_path_component(*parent->absolute_path(), child->filename()));
    if (auto sub = std::dynamic_pointer_cast<NoteCollection>(child)) check_index(sub, source);
  }
}

}  // namespace

void make_file(const std::string& path, const std::string& text) {
  // As another program would: the application's file layer records its own changes.
  std::error_code error;
  std::filesystem::create_directories(Categories::parent_path(path), error);
  // On failure this returns from make_file only, before the write; the calling test records the
  // failure and continues.
  ASSERT_FALSE(error) << path;
  radodora::testing::write_file(path, text);
}

std::set<std::string> disk_items(const std::string& folder) {
  std::set<std::string> out;
  walk_disk(folder, "", out);
  return out;
}

std::set<std::string> index_items(const std::shared_ptr<CollectionSource>& source) {
  std::set<std::string> out;
  auto root = source->root_collection();
  // A source without a root collection gives the empty set, the same as an empty folder.
  if (!root) return out;
  // The lambda calls itself through the named std::function, captured by reference, so walk has to
  // outlive its calls, as it does here.
  std::function<void(const std::shared_ptr<NoteCollection>&)> walk =
      [&](const std::shared_ptr<NoteCollection>& parent) {
        for (const auto& child : parent->children()) {
          const std::string rel = child->relative_path();
          if (auto sub = std::dynamic_pointer_cast<NoteCollection>(child)) {
            out.insert(rel + "/");
            walk(sub);
          } else {
            out.insert(rel);
          }
        }
      };
  walk(root);
  return out;
}

void expect_disk_and_index_agree(const std::shared_ptr<CollectionSource>& source) {
  const auto folder = source->collection_folder_path();
  ASSERT_TRUE(folder);
  // A mismatch does not stop the function, so the checks on the nodes still run and report too.
  EXPECT_EQ(disk_items(*folder), index_items(source));
  check_index(source->root_collection(), source);
}

}  // namespace library_test
