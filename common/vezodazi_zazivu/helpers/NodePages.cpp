/*
 * Wraps notes and folders of the model into the items HtmlTemplate builds pages from, and passes
 * single nodes, lists or a folder's children on to it. The note wrapper mostly forwards, but adds
 * two rules: after a failed read there is no content, and no page is saved to the cache. It also
 * keeps the modification stamp of its last read, so content has to be read before the stamp or the
 * read state says anything about the page being built.
 */
#include "common/vezodazi_zazivu/helpers/NodePages.h"

#include <utility>

#include "common/vezodazi_zazivu/models/DocumentPackage.h"

using Concerns::NodePtr;

namespace {

// What the last read of the note's file left: its text, or nothing to show as text.
bool read_as_text(const Note& note) {
  return note.is_content_editable();
}

// Whether the last read left a text to show: the file's, or that of a file that is not UTF-8
// (replacement characters where it is not).
bool read_something_to_show(const Note& note) {
  return note.content_state() != Note::ContentState::ReadFailed;
}

}  // namespace

// ---- Notes ------------------------------------------------------------------------------------

RenderableNodeNote::RenderableNodeNote(std::shared_ptr<Note> note) : note_(std::move(note)) {}

std::string RenderableNodeNote::name() const {
  // A note without a name reads as the empty string, as does a missing extension below.
  return note_->name().value_or(std::string());
}

std::string RenderableNodeNote::object_id_string() const {
  return note_->object_id_string();
}

std::optional<std::string> RenderableNodeNote::absolute_path() const {
  return note_->absolute_path();
}

std::string RenderableNodeNote::file_ext() const {
  return note_->file_ext().value_or(std::string());
}

std::optional<std::string> RenderableNodeNote::special_type() const {
  return note_->special_type();
}

bool RenderableNodeNote::is_alias() const {
  return note_->is_alias();
}

bool RenderableNodeNote::is_open_file() const {
  return note_->is_open_file();
}

bool RenderableNodeNote::is_aliased_original_exists() const {
  return note_->is_aliased_original_exists();
}

// The read comes first because the stamp and the state asked for afterwards describe the latest
// read; asked earlier, they would belong to the one before.
std::optional<std::string> RenderableNodeNote::content(bool refresh) {
  std::string text = note_->content(refresh);
  read_stamp_ = note_->content_modified_ns();
  // Keeps a failed read apart from an empty file: the first gives nothing, the second an empty
  // string. The stamp has been stored in both cases.
  if (!read_something_to_show(*note_)) return std::nullopt;
  return text;
}

// Follows the same order as content() and writes the same stamp, so whichever of the two ran last
// decides what cache_stamp_ns() returns.
std::optional<std::string> RenderableNodeNote::content_no_metadata(bool refresh) {
  std::string text = note_->content_no_metadata(refresh);
  read_stamp_ = note_->content_modified_ns();
  if (!read_something_to_show(*note_)) return std::nullopt;
  return text;
}

bool RenderableNodeNote::is_content_text() const {
  return read_as_text(*note_);
}

bool RenderableNodeNote::is_rendered_cache_exists() const {
  return note_->is_rendered_cache_exists();
}

bool RenderableNodeNote::is_rendered_cache_old() const {
  // The note's own answer is final, whether true or false. Only when it has none does the rule
  // below decide.
  if (const auto old = note_->is_rendered_cache_old()) return *old;
  // No real path: the note leads nowhere. An alias or outside note whose file is gone shows the
  // alert, not a page cached while the file was there; any other note keeps its cache.
  return note_->is_alias() || note_->is_open_file();
}

std::optional<std::string> RenderableNodeNote::rendered_cache_contents() const {
  return note_->rendered_cache_contents();
}

// Relies on the state the last read left and does not read the file again. After a failed read the
// answer is false and the note is not asked to save.
bool RenderableNodeNote::save_rendered_cache_contents(std::string_view html) {
  // Access to a file may come back without the file changing, which the cache could not tell.
  if (note_->content_state() == Note::ContentState::ReadFailed) return false;
  return note_->save_rendered_cache_contents(html);
}

// The stamp as it was at the read, not the file's present one: a change made while the page is
// being built does not alter it.
std::optional<int64_t> RenderableNodeNote::cache_stamp_ns() const {
  return read_stamp_;
}

// The failed-read test happens at the call, before the page text is handed over. With no return
// value, the caller does not learn that the page was dropped.
void RenderableNodeNote::save_rendered_cache_contents_later(std::string html,
                                                            std::optional<int64_t> stamp_ns) {
  if (note_->content_state() == Note::ContentState::ReadFailed) return;
  note_->save_rendered_cache_contents_later(std::move(html), stamp_ns);
}

// Takes the page as two pieces under the same failed-read rule; false can therefore mean that the
// note was never asked.
bool RenderableNodeNote::save_rendered_cache_in_order(std::string_view head,
                                                      std::string_view fragment,
                                                      std::optional<int64_t> stamp_ns) {
  if (note_->content_state() == Note::ContentState::ReadFailed) return false;
  return note_->save_rendered_cache_in_order(head, fragment, stamp_ns);
}

// ---- Folders ----------------------------------------------------------------------------------

RenderableNodeFolder::RenderableNodeFolder(std::shared_ptr<NoteCollection> folder)
    : folder_(std::move(folder)) {}

// The folder getters only forward, with no read state or stamp to keep; a folder without a name
// reads as the empty string.
std::string RenderableNodeFolder::name() const {
  return folder_->name().value_or(std::string());
}

std::string RenderableNodeFolder::object_id_string() const {
  return folder_->object_id_string();
}

std::optional<std::string> RenderableNodeFolder::absolute_path() const {
  return folder_->absolute_path();
}

// ---- Pages ------------------------------------------------------------------------------------

HtmlTemplate::ItemRef NodePages::item(const NodePtr& node) {
  // The casts try the note first, then the folder. A null node fails both and, like a node of
  // another kind, gives a null item. The item shares ownership, so the node lives at least as long
  // as its wrapper.
  if (auto note = std::dynamic_pointer_cast<Note>(node))
    return std::make_shared<RenderableNodeNote>(std::move(note));
  if (auto folder = std::dynamic_pointer_cast<NoteCollection>(node))
    return std::make_shared<RenderableNodeFolder>(std::move(folder));
  return nullptr;
}

HtmlTemplate::ItemList NodePages::items(const std::vector<NodePtr>& nodes) {
  HtmlTemplate::ItemList out;
  out.reserve(nodes.size());
  // Null items are kept, so the result has the length and order of `nodes`.
  for (const auto& node : nodes)
    out.push_back(item(node));
  return out;
}

// Each call wraps the node anew, so no stamp of an earlier page's read carries over.
std::string NodePages::build_html(const NodePtr& node) {
  return HtmlTemplate::build_html(item(node));
}

// The options go on by reference, so whatever HtmlTemplate writes into them reaches the caller.
std::string NodePages::build_html(const NodePtr& node, RenderOptions& options) {
  return HtmlTemplate::build_html(item(node), options);
}

std::string NodePages::build_html(const std::vector<NodePtr>& nodes) {
  return HtmlTemplate::build_html(items(nodes));
}

std::string NodePages::build_html(const std::vector<NodePtr>& nodes, RenderOptions& options) {
  return HtmlTemplate::build_html(items(nodes), options);
}

std::string NodePages::build_folder_page(const std::shared_ptr<NoteCollection>& folder) {
  // A named variable is needed because the other overload takes a non-const reference, which
  // cannot bind to a temporary. Changes made to it end with this call.
  RenderOptions options = RenderOptions::defaults();
  return build_folder_page(folder, options);
}

std::string NodePages::build_folder_page(const std::shared_ptr<NoteCollection>& folder,
                                         RenderOptions& options) {
  // A null folder is treated like one without children: the page is built from an empty list.
  return build_html(folder ? folder->children() : std::vector<NodePtr>(), options);
}

std::optional<std::string> NodePages::base_path(const NodePtr& node) {
  return HtmlTemplate::base_path(item(node));
}

std::optional<std::string> NodePages::base_path(const std::vector<NodePtr>& nodes) {
  // The first node alone decides the base path of a list. The test has to come before front(),
  // which is undefined on an empty vector.
  if (nodes.empty()) return std::nullopt;
  return base_path(nodes.front());
}

void NodePages::drop_rendered_caches() {
  // Without a current package there is nothing to clear and the call does nothing.
  if (auto* package = DocumentPackage::current()) package->clear_cache();
}
