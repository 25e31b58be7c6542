#pragma once
// The library outline of the sidebar: the platform outline plus its context menu (built once,
// the same items for every row), the re-opening of the folders whose expansion the library
// remembers, and revealing a node by expanding the folders above it.

#include <memory>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/appkit/Menu.h"
#include "platform/appkit/OutlineView.h"

class OutlineView : public platform::appkit::OutlineView {
 public:
  static std::shared_ptr<OutlineView> make() { return std::make_shared<OutlineView>(); }
  static platform::foundation::ClassInfo& klass();
  platform::foundation::ClassInfo& object_class() const override { return klass(); }

  // Builds the context menu (its delegate is the outline's delegate when that is a menu
  // delegate), installs it as the outline's menu and answers it.
  std::shared_ptr<platform::appkit::Menu> setup_context_menu();
  const std::shared_ptr<platform::appkit::Menu>& context_menu() const { return context_menu_; }

  // Expands, in one pass from the top, every row whose folder is flagged as expanded; a flagged
  // folder inside a closed, unflagged one stays closed.
  void restore_expansion_state();

  // The node's row, expanding the folders above it from the source's root down as needed; -1
  // when the node has no row even then (or for no node).
  int64_t row_for_item_expand_parents(const Concerns::NodePtr& node);

 private:
  std::shared_ptr<platform::appkit::Menu> context_menu_;
};
