#pragma once
// A note: one Markdown file of the library, or an alias note standing for another note's file,
// or the note of a file opened from outside the library: its fields, creation, aliases, the
// trash, and its text (read once and kept, written back in place, split into front matter and
// body) with the notices that tell the views of the note, its target and its aliases.
//
// The kept text and its split are read by page building on other threads while the main thread
// writes: they are guarded by a lock of the note's own, and callers get copies.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"
#include "platform/foundation/CompactMutex.h"
#include "platform/foundation/Value.h"

class NoteCollection;
namespace platform::foundation {
struct FileState;
struct WriteResult;
}  // namespace platform::foundation

// A note's text split into the body and its front-matter values.
struct MarkdownSplit {
  std::string content;
  platform::foundation::Dictionary metadata;
};

class Note : public ZOQ::Entity<Note, "Note", Concerns::NoteFilesystem> {
 public:
  // "spark_file", "open_file".
  static const std::vector<std::string>& SPECIAL_TYPES();

  std::optional<std::string> file_ext() const override { return text("file_ext"); }
  void set_file_ext(const std::optional<std::string>& ext) override;
  bool is_note() const override { return true; }
  // The name (given or the note's own) followed by the extension: "Ideas.md".
  std::string filename(const std::optional<std::string>& name = std::nullopt) const override;
  std::optional<platform::foundation::Data> bookmark() const override { return data("bookmark"); }
  void set_bookmark(const std::optional<platform::foundation::Data>& data) override;

  std::shared_ptr<Note> alias_of() const { return related<Note>("alias_of"); }
  void set_alias_of(const std::shared_ptr<Note>& target);
  ZOQ::RelationshipSet<Note> aliases() { return relationship_set<Note>("aliases"); }
  // The alias notes of this note (never nothing).
  std::vector<std::shared_ptr<Note>> aliased_items();
  bool has_aliased_items();

  // Options: `parent` (required: std::invalid_argument "parent can't be a nil"), `name`,
  // `file_ext` (".md" when absent), `file_name` (sets both, replacing any given: "a.tar.gz" is
  // "a.tar" and ".gz", "README" has the empty extension), `bookmark`, `original_file` (a path
  // copied to the new note's place, whatever the other options say), `dont_create_file`, and any
  // attribute of the entity. The name is made unique among the parent's children; the note comes
  // last. An empty file is made at its path unless the note is an alias, something is already
  // there (it is adopted, never written over) or no file is wanted. With `original_file` the
  // note is a byte-for-byte copy of that regular file (a link: of the file it leads to), or
  // there is no note: when the copy cannot be made (missing, unreadable, a folder, something
  // already at the place) nothing enters the index, nothing is left at the place, the answer is
  // none and `error` (when given) says why. Saves and answers the note. std::invalid_argument for
  // a name that cannot be a file name (empty, ".", "..", holding NUL; "/" and ":" become "-").
  static std::shared_ptr<Note> create_item(platform::foundation::Dictionary options,
                                           std::string* error = nullptr);
  // The note used as the Spark File, when there is one.
  static std::shared_ptr<Note> spark_file();
  // The note of a file (or, `is_alias`, a link to one) a scan found in the parent's folder: what
  // `create_item` stores for that name, extension and place, without its checks and without
  // touching the disk. The scan has made sure that the name is acceptable and the file name free
  // among the parent's children, gives the position (the number of children so far) and the
  // entry's file reference as it examined it. The parent is what the scan holds of the
  // collection for all the nodes it makes there.
  static std::shared_ptr<Note> create_for_found_file(
      Concerns::FoundParent& parent, const std::string& name, const std::string& ext, bool is_alias,
      int64_t row_order, std::optional<platform::foundation::FileReference> reference);

  // A new alias note in the parent for the note this one stands for (following aliases to the
  // first note that is none), with its alias file written; saved. NodeFileError, with the alias
  // note removed again, when the alias file cannot be written (something the index does not know
  // stands at its place).
  std::shared_ptr<Note> create_alias(const std::shared_ptr<NoteCollection>& parent);

  // What the last read of the note's file found.
  enum class ContentState {
    Unread,      // nothing read or written yet
    Text,        // the kept text is the file's
    Missing,     // no path or no file: whatever was kept before stays
    NotText,     // the bytes are not UTF-8: the kept text is the file's bytes with U+FFFD for
                 // each maximal subpart that is not UTF-8, shown read-only, never saved over
    ReadFailed,  // the file could not be read (no permission, an I/O error)
  };

  // The note's text: the kept one, or the file at the real path read again when nothing is kept
  // or `refresh` is given (a missing file leaves the kept text as it is; a file that cannot be
  // read drops it; a file that is not UTF-8 is kept as its text to show, see `NotText`). A stale
  // rendered page is dropped. The empty text when none is kept.
  std::string content(bool refresh = false);
  ContentState content_state() const;
  // The modification time of the note's file when the kept text was read from it (taken before
  // the read) or written to it; nothing when no text is kept or the time is not known.
  std::optional<int64_t> content_modified_ns() const;
  // False while the last read found bytes that are not UTF-8 (or could not read the file): such
  // a note is shown read-only.
  bool is_content_editable() const;
  // Writes the text to the real path in place (guarded by a recovery copy), keeps it, drops the
  // rendered page and announces "ContentChanged" for the note, its target or its aliases. False,
  // with nothing kept and nothing announced, when there is no path, the write failed, or the file
  // holds bytes that are not text: that is decided from the file's bytes at the moment of
  // writing, whatever was read before (a refusal leaves the note `NotText`).
  bool set_content(std::string_view text);
  // The same, written only when the note's file is in the `expected` state (what the caller last
  // knew of it): the writer's whole answer, `changed` (nothing written) when another program has
  // changed the file since, and the file's state once written.
  platform::foundation::WriteResult set_content_if_unchanged(
      std::string_view text, const platform::foundation::FileState& expected);
  // The text without its front-matter block, and the front-matter values ("title",
  // "description", "fullwidth"); split once per text, outside the note's lock.
  std::string content_no_metadata(bool refresh = false);
  platform::foundation::Dictionary metatdata(bool refresh = false);

  // The editor's saved cursor offset, 0 when none is saved.
  int64_t last_cursor_location() const { return integer("cursor_location").value_or(0); }
  void set_cursor_location(std::optional<int64_t> location);
  // The line to show when the note is next displayed (kept in memory only).
  std::optional<int64_t> cursor_line_number() const { return cursor_line_number_; }
  void set_cursor_line_number(std::optional<int64_t> line) { cursor_line_number_ = line; }

  // ---- As a tree node: a note has no children.
  std::optional<std::vector<Concerns::NodePtr>> children() const { return std::nullopt; }
  std::vector<Concerns::NodePtr> descendents() const { return {}; }
  int64_t children_count() const { return 0; }
  bool has_children() const { return false; }
  // The alias notes of this note (never nothing).
  std::vector<std::shared_ptr<Note>> all_aliased_items() { return aliased_items(); }
  // An outside note may go; the Spark File and a note that alias notes stand for may not.
  bool is_trashable();
  // For an alias or outside note, whether the file it stands for is there and readable.
  bool is_aliased_original_exists() const;

  // Moves the files of the alias notes, then the note's own file, to the Trash, stops access to
  // an outside file, deletes the note and saves.
  bool move_to_trash();
  // Posts the notification for the note, then for the note it stands for, or else for each of
  // its alias notes.
  void notify_self_and_aliases_of_changes(const std::string& notification);

  // Drops the note's rendered page (called before the note leaves the index, whatever the cause).
  void prepare_for_deletion() override;

 protected:
  void discard_cached_content() override;

 private:
  platform::foundation::WriteResult write_content(std::string_view text,
                                                  const platform::foundation::FileState* expected);
  // The split of the kept text, made (outside the lock) when there is none.
  std::shared_ptr<const MarkdownSplit> split(bool refresh);

  // A scan makes every note of the library: a small lock, next to the state it guards.
  mutable platform::foundation::CompactMutex content_mutex_;
  ContentState content_state_ = ContentState::Unread;
  // Shared with splits in progress, so that they need neither the lock nor a copy; a change of
  // the text always puts another object here.
  std::shared_ptr<const std::string> content_;
  // The file's time of `content_` (0: not known).
  int64_t content_modified_ns_ = 0;
  std::shared_ptr<const MarkdownSplit> split_;
  std::optional<int64_t> cursor_line_number_;
};
