#pragma once
// Printing an item's page: a note as itself, a folder through its notes, with the shared print
// information (margins 25 points at top and bottom, 20 at the sides), which is stored back in the
// settings afterwards.
//
// For now the request is kept (the latest first) for whoever drives printing; the off-screen
// page and the print panel come with the exports.

#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

class PrintDocumentService {
 public:
  explicit PrintDocumentService(Concerns::NodePtr item) : item_(std::move(item)) {}
  const Concerns::NodePtr& item() const { return item_; }
  // False without an item.
  bool execute();

  // The items printed so far in this process.
  static const std::vector<Concerns::NodePtr>& printed();
  static void clear_printed();

 private:
  Concerns::NodePtr item_;
};
