#pragma once
// A note: one Markdown file of the library, or an alias note standing for another note's file,
// or the note of a file opened from outside the library. This holds what the library tree needs
// of a note (its fields, creation, aliases, its text as last read and written, the trash); the
// rest of the note's behaviour is added with the notes' content.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/models/concerns/NoteFilesystem.h"

class NoteCollection;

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
  // `file_ext` (".md" when absent), `bookmark`, `original_file` (a path or URL copied to the new
  // note's place), `dont_create_file`, and any attribute of the entity. The name is made unique
  // among the parent's children; the note comes last. An empty file is made at its path unless the
  // note is an alias, something is already there (it is adopted, never written over) or no file
  // is wanted. Saves and answers the note. std::invalid_argument for a name that cannot be a
  // file name (empty, ".", "..", holding NUL; "/" and ":" become "-").
  static std::shared_ptr<Note> create_item(platform::foundation::Dictionary options);

  // A new alias note in the parent for the note this one stands for (following aliases to the
  // first note that is none), with its alias file written; saved. NodeFileError, with the alias
  // note removed again, when the alias file cannot be written (something the index does not know
  // stands at its place).
  std::shared_ptr<Note> create_alias(const std::shared_ptr<NoteCollection>& parent);

  // The text as last read from the note's real path (read when not kept); a stale rendered
  // page is dropped. Text that is not UTF-8 is never kept (it reads as the empty text).
  std::string content();
  // Writes the text to the real path in place (guarded by a recovery copy), keeps it, drops the
  // rendered page and announces "ContentChanged". False when the write failed (nothing kept).
  bool set_content(std::string_view text);

  // Moves the files of the alias notes, then the note's own file, to the Trash, stops access to
  // an outside file, deletes the note and saves.
  bool move_to_trash();
  // Posts the notification for the note, then for the note it stands for, or else for each of
  // its alias notes.
  void notify_self_and_aliases_of_changes(const std::string& notification);

 protected:
  void discard_cached_content() override { content_.reset(); }

 private:
  std::optional<std::string> content_;
};
