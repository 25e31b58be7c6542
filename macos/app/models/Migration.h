#pragma once
// One-shot conversions of data left by older versions into the present layout, each named after
// the version that introduced the layout it makes. The launch runs them once per upgrade, before
// it stamps the data-version record.

class Migration {
 public:
  // Moves the package's old "sections" folder into the place of the local library folder when
  // that folder is empty; true when it moved.
  static bool migrate_to_v_1_2();
  // Makes the old single note folder (the "note_folder" bookmark) a library source, hangs every
  // parentless collection and sourceless node onto it, removes the two old settings and gives
  // every stored note extension its leading dot.
  static void migrate_to_v_1_6();
};
