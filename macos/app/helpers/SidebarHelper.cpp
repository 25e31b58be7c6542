/*
 * Decides what a proposed drop would do, through a chain of checks in which the first that applies
 * gives the answer. `determine_drag_operation` first turns away unusable sources, a node dropped
 * on itself and read-only targets, then settles aliases, outside paths, copies and moves in that
 * order. `outside_files` and `node_moved` hold the rules for paths and for moves. The order
 * matters, since later checks rely on what earlier ones have ruled out.
 */
#include "macos/app/helpers/SidebarHelper.h"

#include <algorithm>

#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "platform/appkit/DragAndDrop.h"
#include "platform/foundation/FileOperations.h"

namespace ak = platform::appkit;
using Concerns::NodePtr;

namespace SidebarHelper {

namespace {

// Links are followed: a link to a folder is a folder, a link to a file a file. Nothing is opened.
bool is_directory(const std::string& path) {
  return platform::foundation::FileOperations::is_folder(path);
}

bool is_regular_file(const std::string& path) {
  return platform::foundation::FileOperations::is_regular_file(path);
}

// Null counts as no collection, so a missing drop target can be passed in directly.
bool is_collection(const NodePtr& node) {
  return node && !node->is_note();
}

// True when the mask offers the operation among others, unlike the `==` tests below, which want it
// to be the only one offered.
bool contains(uint64_t mask, uint64_t operation) {
  return (mask & operation) > 0;
}

// Whether the target is the folder itself or lies below it.
bool is_inside_folder(const NodePtr& target, const NodePtr& folder) {
  // Compares node pointers while climbing from the target through its parents, so a target at any
  // depth is found. A dragged note contains nothing and gives false.
  if (!target || !is_collection(folder)) return false;
  if (target == folder) return true;
  for (auto parent = target->note_collection(); parent; parent = parent->note_collection())
    if (parent == folder) return true;
  return false;
}

uint64_t outside_files(const std::vector<std::string>& paths, const NodePtr& item) {
  // No item means the top level, which takes folders only: a single file among them refuses the
  // whole drop.
  if (!item)
    return std::all_of(paths.begin(), paths.end(), is_directory) ? ak::kDragOperationGeneric
                                                                 : ak::kDragOperationNone;
  if (item->is_open_files_folder()) return ak::kDragOperationNone;
  // On a collection it is the other way round: every path must be a regular file, and one folder
  // refuses them all.
  const bool all_files = !paths.empty() && std::all_of(paths.begin(), paths.end(), is_regular_file);
  return all_files && is_collection(item) ? ak::kDragOperationCopy : ak::kDragOperationNone;
}

uint64_t node_moved(const NodePtr& node, const NodePtr& item) {
  if (item && item->is_container_readonly()) return ak::kDragOperationNone;
  // Root nodes can only be moved at the top level, never into an item.
  if (node->is_root_node()) return item ? ak::kDragOperationNone : ak::kDragOperationMove;
  const auto parent = node->note_collection();
  // A note that is an open file may only move within its present parent.
  if (node->is_note() && node->is_open_file())
    return item && item == parent ? ak::kDragOperationMove : ak::kDragOperationNone;
  if (!is_collection(item)) return ak::kDragOperationNone;
  // The name is checked only when the parent changes, so reordering within one collection is not
  // refused over a name.
  if (item != parent) {
    const auto target = std::dynamic_pointer_cast<NoteCollection>(item);
    if (!Concerns::NoteFilesystem::is_name_unique(target, node->name(), node->file_ext()))
      return ak::kDragOperationNone;
  }
  return ak::kDragOperationMove;
}

}  // namespace

uint64_t determine_drag_operation(const DroppedSources& sources, const NodePtr& item, int64_t index,
                                  uint64_t mask) {
  using Kind = DroppedSources::Kind;
  // The top level takes drops only at a position between its rows; -1 means a drop on the outline
  // itself.
  if (index == -1 && !item) return ak::kDragOperationNone;
  if (sources.kind == Kind::None || (sources.kind == Kind::Node && !sources.node))
    return ak::kDragOperationNone;
  // From here a source of kind Node has a non-null `node`. For paths it may be null, so it must
  // not be used before they are answered below.
  const NodePtr& node = sources.node;
  if (sources.kind == Kind::Node && node == item) return ak::kDragOperationNone;
  // Nothing goes into a read-only place, whatever the drag would do there.
  if (item && item->is_container_readonly()) return ak::kDragOperationNone;

  // Only a mask of exactly Link makes an alias, and only of a note dropped on a collection. An
  // open file skips this branch and ends at None under such a mask.
  if (mask == ak::kDragOperationLink && sources.kind == Kind::Node && !node->is_open_file())
    return node->is_note() && is_collection(item) ? ak::kDragOperationLink : ak::kDragOperationNone;
  if (sources.kind == Kind::Paths)
    return contains(mask, ak::kDragOperationCopy) ? outside_files(sources.paths, item)
                                                  : ak::kDragOperationNone;
  // A folder never goes into itself or a folder below it.
  if (is_inside_folder(item, node)) return ak::kDragOperationNone;
  const bool plain_node = !node->is_root_node() && !node->is_open_file();
  if (mask == ak::kDragOperationCopy && plain_node)
    return is_collection(item) ? ak::kDragOperationCopy : ak::kDragOperationNone;
  // A move to another root becomes a copy: a note dragged from one root onto a folder of another
  // gives Copy, even if the mask offers Move. The test of `item` must precede `item->root_node()`.
  if (contains(mask, ak::kDragOperationMove) && item && plain_node &&
      node->root_node() != item->root_node())
    return is_collection(item) ? ak::kDragOperationCopy : ak::kDragOperationNone;
  // What remains are moves within one root, and those of root nodes and open files.
  if (contains(mask, ak::kDragOperationMove)) return node_moved(node, item);
  return ak::kDragOperationNone;
}

}  // namespace SidebarHelper
