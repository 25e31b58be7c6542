#pragma once
// What the user has been told of the items the library leaves out, kept between launches, so
// that each item is named once. An item is told again only when it changed since: another item
// stands under its path, or the same item's kind, size or modification time changed (a fifo made
// anew, a folder whose entries changed), or it was taken into the library and left out anew.
//
// The record is "<XDG_CACHE_HOME>/<bundle identifier>/left-out-told.json", replaced atomically at
// each change; it holds a hash of each item's path, reason and state, never a path. A record that
// is missing or cannot be read counts as empty: the user is told once more. Main thread only.

#include <string>
#include <vector>

#include "common/vezodazi_zazivu/models/CollectionSource.h"

class LeftOutReports {
 public:
  // Of `items`, those the user has not been told of (in their order); they count as told from
  // now on. `complete`: `items` is everything the library leaves out now (the launch's check
  // after the whole scan), so told items that are not among them are forgotten.
  static std::vector<LeftOutItem> take_untold(const std::vector<LeftOutItem>& items, bool complete);
  // Where the record is kept.
  static std::string record_path();
  // The key an item is remembered by: a hash of its path, its reason and its state on disk.
  static std::string key(const LeftOutItem& item);
};
