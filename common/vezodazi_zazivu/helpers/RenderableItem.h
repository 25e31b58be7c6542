#pragma once
// What the page assembly reads of the library's nodes. The note library model implements these on
// its note and folder classes (alongside its store classes); the renderer never reaches the store
// itself. Calls come from the thread that builds the page (the preview's page-building queue,
// the main thread for exports), with nodes that may be read on that thread.

#include <optional>
#include <string>
#include <string_view>

class RenderableItem {
 public:
  virtual ~RenderableItem() = default;

  // The file or folder name as the library shows it (a note's without its extension).
  virtual std::string name() const = 0;
  // The node's object-ID URI: its identity in pages, links and the saved selection.
  virtual std::string object_id_string() const = 0;
  // The absolute path on disk, built from the tree; nothing for a node without a source.
  virtual std::optional<std::string> absolute_path() const = 0;

 protected:
  RenderableItem() = default;
};

// A folder: shown as a tile that links to it.
class RenderableFolder : public RenderableItem {};

// A note, with its text and its rendered-HTML cache file (one note's fragment before rows,
// filters and page, so one file serves every format).
class RenderableNote : public RenderableItem {
 public:
  // The extension with its dot, in the letter case of the file on disk (".md").
  virtual std::string file_ext() const = 0;
  // "spark_file", "open_file", or nothing for an ordinary note.
  virtual std::optional<std::string> special_type() const = 0;
  virtual bool is_alias() const = 0;
  virtual bool is_open_file() const = 0;
  // For an alias or an outside file: whether its resolved path exists and is readable. False for
  // every other note.
  virtual bool is_aliased_original_exists() const = 0;

  // The text as the model keeps it (read on first use); with `refresh`, read again from disk
  // (nothing when that read fails; a file that is not UTF-8 answers its text to show, with U+FFFD
  // where it is not). A refresh, or a first read, drops a cache file older than the note file.
  virtual std::optional<std::string> content(bool refresh = false) = 0;
  // The same text without its front-matter block.
  virtual std::optional<std::string> content_no_metadata(bool refresh = false) = 0;
  // False when the last read found no text: bytes that are not UTF-8 (shown under a notice that
  // says so), or a file that could not be read (shown as not supported, never as an empty note).
  virtual bool is_content_text() const { return true; }

  virtual bool is_rendered_cache_exists() const = 0;
  // True when there is no cache file or the note file is newer; false when the note has no path.
  virtual bool is_rendered_cache_old() const = 0;
  // The cache file's text; the empty text when it has gone (logged), nothing when reading is
  // refused.
  virtual std::optional<std::string> rendered_cache_contents() const = 0;
  // Replaces the cache file's text; false (logged) when nothing was written.
  virtual bool save_rendered_cache_contents(std::string_view html) = 0;
  // The modification time of the note file when the text this object last handed out was read
  // from it (taken before the read); nothing when unknown. The cache file made from that text
  // carries it, so that any change of the note after that read makes the cache stale, even one
  // that comes before the cache file is written.
  virtual std::optional<int64_t> cache_stamp_ns() const { return std::nullopt; }
  // The same without waiting for the write (a page build hands its fragment back first), the file
  // given `stamp_ns` as its time when known; by default written at once.
  virtual void save_rendered_cache_contents_later(std::string html,
                                                  std::optional<int64_t> stamp_ns) {
    (void)stamp_ns;
    save_rendered_cache_contents(html);
  }
  // The cache file's text given as its head and its fragment, written after the writes queued
  // before it and waited for: a long page's fragment is written as it stands, neither copied nor
  // kept while the page is put together. By default joined and written at once.
  virtual bool save_rendered_cache_in_order(std::string_view head, std::string_view fragment,
                                            std::optional<int64_t> stamp_ns) {
    (void)stamp_ns;
    return save_rendered_cache_contents(std::string(head) + std::string(fragment));
  }
};
