#pragma once
// The helper of tab view targets: every view word, and `add_tab`, which adds a labelled tab with
// an empty content view the size of the tab view's content rectangle and fills it in a block.
// Like the platform's own helper names, it stands outside the library's namespace.

#include "libs/diruzirev/Layout.h"

class NSTabViewHelpers : public DiruziRev::NSViewHelpers {
 public:
  NSTabViewHelpers() = default;
  static DiruziRev::pf::ClassInfo& klass();
  DiruziRev::pf::ClassInfo& object_class() const override { return klass(); }

  // A new tab item with the identifier (any value, kept as it is) and the label, added to the
  // current tab view; its view is made now, the size of the content rectangle at this moment.
  // The body runs with that view as the current target. Answers the view.
  DiruziRev::Element add_tab(const DiruziRev::pf::Value& identifier,
                             const DiruziRev::pf::Value& label, const DiruziRev::Body& body = {});
};
