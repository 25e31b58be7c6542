#pragma once
// The drop rule of the sidebar: what a proposed drop onto the library outline does. Validation
// and acceptance of a drop both ask it with the same inputs, so what the pointer shows is what
// a release does.
//
// Beyond the rule as it was first written: a folder dropped onto itself or onto a folder below
// it is refused (it cannot go inside itself), and a target inside a read-only container refuses
// everything (copies, aliases and imports as well as moves), as creating items there is refused.

#include <cstdint>
#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

namespace SidebarHelper {

// What a drop carries: files and folders from other programs (their paths), one library node
// dragged inside the sidebar, or nothing usable.
struct DroppedSources {
  enum class Kind { None, Paths, Node };
  Kind kind = Kind::None;
  std::vector<std::string> paths;
  Concerns::NodePtr node;

  static DroppedSources none() { return {}; }
  static DroppedSources of_paths(std::vector<std::string> paths) {
    return {Kind::Paths, std::move(paths), nullptr};
  }
  static DroppedSources of_node(Concerns::NodePtr node) {
    return {Kind::Node, {}, std::move(node)};
  }
};

// The operation (one of the platform's None, Link, Copy, Generic, Move) for the sources dropped
// at (item, index) under the dragging source's mask. Reads the disk (whether paths are folders or
// regular files) and the library; changes nothing.
uint64_t determine_drag_operation(const DroppedSources& sources, const Concerns::NodePtr& item,
                                  int64_t index, uint64_t mask);

}  // namespace SidebarHelper
