#pragma once
// Pages of the library's own notes and folders. The page assembly (`HtmlTemplate`) reads items
// through the small interface of RenderableItem.h; the adapters here give it the note library
// model's nodes, with their text and their rendered-page cache files:
//
//   NodePages::build_html(note);                       // the preview's page of a note
//   NodePages::build_folder_page(collection);          // a folder's children, two to a row
//   RenderOptions options{RenderFormat::Embedded, true, {}};
//   NodePages::build_html(note, options);              // the page of an HTML export
//
// An adapter is made per node and page build and holds the node (a `Concerns::NodePtr`), so it
// belongs to the thread its node's context belongs to: the preview builds pages on its own queue
// with nodes of a background context, the exports on the main thread with the main context's.
//
// Besides forwarding, the adapters keep three promises the page needs of the model:
// - a note that could not be read as text (bytes that are not UTF-8, a file that refuses to be
//   read) is not its text: the page shows it as not supported, never as an empty note;
// - the fragment of such a failed read is not cached (access may come back without the file
//   changing), and the page of an alias or outside note whose file is gone is never served from
//   a cache made while it was there;
// - a cache file is written even after the rendered-page cache was emptied (its folders are made
//   again).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"
#include "common/vezodazi_zazivu/models/Note.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"

// A note of the library as the page assembly reads it.
class RenderableNodeNote final : public RenderableNote {
 public:
  explicit RenderableNodeNote(std::shared_ptr<Note> note);

  const std::shared_ptr<Note>& node() const { return note_; }

  std::string name() const override;
  std::string object_id_string() const override;
  std::optional<std::string> absolute_path() const override;
  std::string file_ext() const override;
  std::optional<std::string> special_type() const override;
  bool is_alias() const override;
  bool is_open_file() const override;
  bool is_aliased_original_exists() const override;
  // Nothing when the file could not be read as text.
  std::optional<std::string> content(bool refresh = false) override;
  std::optional<std::string> content_no_metadata(bool refresh = false) override;
  bool is_content_text() const override;
  bool is_rendered_cache_exists() const override;
  bool is_rendered_cache_old() const override;
  std::optional<std::string> rendered_cache_contents() const override;
  bool save_rendered_cache_contents(std::string_view html) override;
  std::optional<int64_t> cache_stamp_ns() const override;
  void save_rendered_cache_contents_later(std::string html,
                                          std::optional<int64_t> stamp_ns) override;
  bool save_rendered_cache_in_order(std::string_view head, std::string_view fragment,
                                    std::optional<int64_t> stamp_ns) override;

 private:
  std::shared_ptr<Note> note_;
  // The file's time of the text last handed out.
  std::optional<int64_t> read_stamp_;
};

// A folder of the library as the page assembly reads it (a tile that links to it).
class RenderableNodeFolder final : public RenderableFolder {
 public:
  explicit RenderableNodeFolder(std::shared_ptr<NoteCollection> folder);

  const std::shared_ptr<NoteCollection>& node() const { return folder_; }

  std::string name() const override;
  std::string object_id_string() const override;
  std::optional<std::string> absolute_path() const override;

 private:
  std::shared_ptr<NoteCollection> folder_;
};

// Class-level operations only.
class NodePages {
 public:
  // The item of a note or a folder; null for null.
  static HtmlTemplate::ItemRef item(const Concerns::NodePtr& node);
  // The items of the nodes, in order (a null node stays a null item).
  static HtmlTemplate::ItemList items(const std::vector<Concerns::NodePtr>& nodes);

  // The page of one note (rendered by its file type) or one folder (its tile), with the `Local`
  // head, or the options' head (`body_class` is written into the given options).
  static std::string build_html(const Concerns::NodePtr& node);
  static std::string build_html(const Concerns::NodePtr& node, RenderOptions& options);
  // The page of a list of nodes, two to a row.
  static std::string build_html(const std::vector<Concerns::NodePtr>& nodes);
  static std::string build_html(const std::vector<Concerns::NodePtr>& nodes,
                                RenderOptions& options);
  // A folder's page: its child collections and notes in sidebar order, two to a row.
  static std::string build_folder_page(const std::shared_ptr<NoteCollection>& folder);
  static std::string build_folder_page(const std::shared_ptr<NoteCollection>& folder,
                                       RenderOptions& options);

  // The folder the web views load a page of the node (or list) against: the folder holding the
  // node, for a list its first node's; nothing for none or a node without a path.
  static std::optional<std::string> base_path(const Concerns::NodePtr& node);
  static std::optional<std::string> base_path(const std::vector<Concerns::NodePtr>& nodes);

  // Removes every rendered-page cache file of the library package (nothing without one). What
  // the page assembly runs when the settings the fragments were made under change.
  static void drop_rendered_caches();
};
