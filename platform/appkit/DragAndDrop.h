#pragma once
// Drag and drop as outlines use it: the drag operations (the platform's bit values), what a
// dragged row writes, and what a drop carries.
//
// A dragged row writes one pasteboard item: texts under types the data source chooses (a private
// type of the application's own). A drop is read through `DraggingInfo`: the types it announces,
// the text of a type, and file paths from "text/uri-list" (local files only: other schemes and
// other hosts are left out). Its source operation mask is the dragging source's, narrowed by the
// keys held: Ctrl to Copy, Ctrl+Shift to Link (window managers take Alt-drags for themselves).
// Inside this application the outline's own masks apply; a drag from another program offers
// what that program offers. A drop from another program is always taken as a copy, so that
// program never deletes what it dragged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace platform::appkit {

// The platform's drag operations; masks are bitwise ors of them.
enum DragOperation : uint64_t {
  kDragOperationNone = 0,
  kDragOperationCopy = 1,
  kDragOperationLink = 2,
  kDragOperationGeneric = 4,
  kDragOperationPrivate = 8,
  kDragOperationMove = 16,
  kDragOperationDelete = 32,
  kDragOperationEvery = UINT64_MAX,
};

// The type under which file URLs travel between programs.
inline constexpr const char* kFileURLPasteboardType = "text/uri-list";

// One pasteboard item: texts by type.
class PasteboardItem {
 public:
  void set_string(const std::string& type, std::string text) { strings_[type] = std::move(text); }
  std::optional<std::string> string_for_type(const std::string& type) const;
  const std::map<std::string, std::string>& strings() const { return strings_; }

 private:
  std::map<std::string, std::string> strings_;
};

// A drop being proposed or performed. It reads the dragged data while the drag lasts; it is not
// kept beyond the call it is handed to.
class DraggingInfo {
 public:
  DraggingInfo(const QMimeData* data, uint64_t source_operation_mask, bool from_this_application)
      : data_(data), mask_(source_operation_mask), local_(from_this_application) {}

  uint64_t source_operation_mask() const { return mask_; }
  bool is_from_this_application() const { return local_; }
  // The types the drop announces.
  std::vector<std::string> types() const;
  bool has_type(const std::string& type) const;
  // The text under the type, or none.
  std::optional<std::string> string_for_type(const std::string& type) const;
  // The paths of the file URLs under "text/uri-list", in order; none when the drop announces no
  // URLs or they cannot be read. Entries that are not local file URLs are left out.
  std::optional<std::vector<std::string>> file_paths() const;

 private:
  const QMimeData* data_;
  uint64_t mask_;
  bool local_;
};

// The mask a drag offers after the keys held narrowed it.
uint64_t narrowed_operation_mask(uint64_t mask, bool control, bool shift);

}  // namespace platform::appkit
