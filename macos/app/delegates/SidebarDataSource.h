#pragma once
// The data source of the sidebar's outline: the library tree it shows (one root collection per
// library source at the top, in sidebar order; below an item its children in the library's
// order, leaving out an empty open-files folder anywhere but under the local source's root), and
// the creation of library items: sources, folders, notes and entries for files opened from
// outside.
//
// The root list is a snapshot, read again by `reload_sources`; everything below it is read from
// the library when the outline asks, and an item's shown children are built once for each time
// the outline asks for them (its count and then each child), not once per child.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "macos/app/helpers/SidebarHelper.h"
#include "platform/appkit/OutlineView.h"
#include "platform/foundation/Url.h"

class CollectionSource;
class Note;
class NoteCollection;
class SidebarController;

class SidebarDataSource : public platform::appkit::OutlineViewDataSource {
 public:
  explicit SidebarDataSource(SidebarController* parent_controller);

  SidebarController* parent_controller() const { return parent_controller_; }
  const std::vector<std::shared_ptr<NoteCollection>>& root_nodes() const { return root_nodes_; }
  // Reads the root collections of the library's sources again; answers the new list.
  const std::vector<std::shared_ptr<NoteCollection>>& reload_sources();

  // ---- The outline's questions ----
  int64_t number_of_children_of_item(platform::appkit::OutlineView& outline,
                                     const platform::appkit::OutlineItem& item) override;
  platform::appkit::OutlineItem child_of_item(platform::appkit::OutlineView& outline,
                                              int64_t index,
                                              const platform::appkit::OutlineItem& item) override;
  bool is_item_expandable(platform::appkit::OutlineView& outline,
                          const platform::appkit::OutlineItem& item) override;

  // The library node an outline item is (none for anything else).
  static Concerns::NodePtr node_of(const platform::appkit::OutlineItem& item);
  // The item's shown children (no item: the root list).
  std::vector<Concerns::NodePtr> children_for_item(const Concerns::NodePtr& item) const;
  // The item's position among the parent's shown children, or none.
  std::optional<int64_t> child_index_of_item(const Concerns::NodePtr& parent,
                                             const Concerns::NodePtr& item) const;
  // The collection that holds the item; none for a root collection.
  static std::shared_ptr<NoteCollection> parent_item(const Concerns::NodePtr& item);
  static bool is_parent_item(const Concerns::NodePtr& item);

  // ---- Drag and drop ----
  // A dragged row writes its node's identity and this run's drag token under the private type,
  // never a row number: a reload during the drag cannot make the drop act on another node, and a
  // drag from another instance (another token), junk or a node deleted meanwhile drops nothing.
  std::optional<platform::appkit::PasteboardItem> pasteboard_writer_for_item(
      platform::appkit::OutlineView& outline, const platform::appkit::OutlineItem& item) override;
  // What a drop carries: file paths from other programs (kept: folders, and files with a note
  // extension whose names the library takes), else the dragged node, else nothing.
  SidebarHelper::DroppedSources get_dropped_sources(platform::appkit::OutlineView& outline,
                                                    const platform::appkit::DraggingInfo& info);
  uint64_t validate_drop(platform::appkit::OutlineView& outline,
                         const platform::appkit::DraggingInfo& info,
                         const platform::appkit::OutlineItem& item, int64_t child_index) override;
  // Carries the drop out. Positions are the outline's (its shown lists); the model is handed
  // the model's positions of the dragged node and of the gap. Outside files dropped together
  // land one after the other, in order; a file that cannot be imported is named in one alert
  // with the reason, and the others still go in. Posts "RefreshCurrentHTMLViewBustCache" once.
  bool accept_drop(platform::appkit::OutlineView& outline,
                   const platform::appkit::DraggingInfo& info,
                   const platform::appkit::OutlineItem& item, int64_t child_index) override;
  uint64_t determine_drag_operation(const SidebarHelper::DroppedSources& sources,
                                    const Concerns::NodePtr& item, int64_t index,
                                    uint64_t mask) const {
    return SidebarHelper::determine_drag_operation(sources, item, index, mask);
  }
  // The model's position for the gap at `shown_index` among the item's shown children (-1 stays
  // -1, the place of a drop onto the item).
  int64_t model_index_for_gap(const Concerns::NodePtr& item, int64_t shown_index) const;

  // ---- Creating items ----
  // Adds the folder as a library source and selects its row. Refused with an alert when the
  // folder (links resolved) is a source's folder, lies inside one, or holds one; a folder gone
  // before its source could be made is removed again with an alert. Answers the source, or none.
  std::shared_ptr<CollectionSource> create_source(
      const std::optional<platform::foundation::Url>& url);
  // A new folder "New Collection" (numbered when taken) in the item's folder (none: the
  // selection's), selected; an alert when that place is read-only.
  std::shared_ptr<NoteCollection> create_note_collection(const Concerns::NodePtr& item);
  // A new note "Untitled" the same way.
  std::shared_ptr<Note> create_note(const Concerns::NodePtr& item);
  // An entry in the open-files folder for a file outside the library, selected; none when there
  // is no open-files folder or no bookmark of the file can be made.
  std::shared_ptr<Note> create_open_file(const platform::foundation::Url& url);
  // The folder new items go into for the item: a folder itself, else the one holding the note.
  std::shared_ptr<NoteCollection> collection_for_item(const Concerns::NodePtr& item) const;

  // Why a folder cannot become a library source: the alert's message and informative text, or
  // none when it may.
  struct SourceClash {
    std::string message;
    std::string informative;
  };
  // `excluded`: a source left out of the comparison (one about to be replaced).
  static std::optional<SourceClash> source_clash(
      const std::string& folder_path, const std::shared_ptr<CollectionSource>& excluded = nullptr);
  // A new source for the folder, scanned, when no source clashes with it (else the alert, and
  // none); a folder gone before its source is made is removed again and reported. Neither the
  // root list nor the outline is reloaded.
  static std::shared_ptr<CollectionSource> make_source(
      const std::string& folder_path, const std::shared_ptr<CollectionSource>& replaced = nullptr);

 private:
  SidebarController* parent_controller_;
  std::vector<std::shared_ptr<NoteCollection>> root_nodes_;
  // The children last built for the outline, kept only until it asks about another item.
  mutable const platform::foundation::Object* cached_item_ = nullptr;
  mutable std::vector<Concerns::NodePtr> cached_children_;
  mutable bool has_cache_ = false;
};
