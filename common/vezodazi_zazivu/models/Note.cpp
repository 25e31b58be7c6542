#include "common/vezodazi_zazivu/models/Note.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/helpers/MarkdownFrontMatter.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
using Categories::Location;

const std::vector<std::string>& Note::SPECIAL_TYPES() {
  static const std::vector<std::string> types{"spark_file", "open_file"};
  return types;
}

void Note::set_file_ext(const std::optional<std::string>& ext) {
  set_value("file_ext", ext ? pf::Value(*ext) : pf::Value());
}

std::string Note::filename(const std::optional<std::string>& name) const {
  return (name ? *name : this->name().value_or("")) + file_ext().value_or("");
}

void Note::set_bookmark(const std::optional<pf::Data>& data) {
  set_value("bookmark", data ? pf::Value(*data) : pf::Value());
}

void Note::set_alias_of(const std::shared_ptr<Note>& target) {
  set_to_one("alias_of", target);
}

std::vector<std::shared_ptr<Note>> Note::aliased_items() {
  auto set = aliases();
  if (set.count() > 0) return set.array();
  return {};
}

bool Note::has_aliased_items() {
  return aliases().count() > 0;
}

namespace {

// "Plan.markdown" is "Plan" and ".markdown"; "a.tar.gz" "a.tar" and ".gz"; "README" and ".env"
// have no extension (a leading dot begins none).
std::pair<std::string, std::string> split_file_name(const std::string& file_name) {
  const std::string name = Categories::last_path_component(file_name);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

// Copies the file (a link: the file it leads to) to the new note's place; answers why it could
// not, or nothing. Only a regular file is copied: a folder, a fifo or a device is refused before
// anything is opened.
std::string copy_original(const std::string& original, const std::optional<std::string>& place) {
  if (!place) return "the new note has no place on disk";
  struct stat st {};
  if (::stat(original.c_str(), &st) != 0)
    return "\"" + original + "\" cannot be read: " + std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "\"" + original + "\" is a folder, not a file";
  if (!S_ISREG(st.st_mode)) return "\"" + original + "\" is not a regular file";
  char resolved[PATH_MAX];
  const std::string from = ::realpath(original.c_str(), resolved) ? resolved : original;
  const auto copied = pf::FileOperations::copy(from, *place);
  if (!copied) return copied.error;
  return {};
}

}  // namespace

std::shared_ptr<Note> Note::spark_file() {
  return where(pf::Dictionary{{"special_type", "spark_file"}}).first();
}

std::shared_ptr<Note> Note::create_item(pf::Dictionary options, std::string* error) {
  auto parent = options.get("parent").object_as<NoteCollection>();
  options.erase("parent");
  if (!parent) throw std::invalid_argument("parent can't be a nil");
  const bool dont_create_file = Categories::to_bool(options.get("dont_create_file"));
  options.erase("dont_create_file");
  const pf::Value original_file = options.get("original_file");
  options.erase("original_file");
  const pf::Value file_name = options.get("file_name");
  options.erase("file_name");
  if (file_name.is_string()) {
    auto [name, ext] = split_file_name(file_name.as_string());
    options.set("name", pf::Value(name));
    options.set("file_ext", pf::Value(ext));
  }
  if (options.get("file_ext").is_nil()) options.set("file_ext", pf::Value(".md"));
  if (options.get("is_alias").is_nil()) options.set("is_alias", false);

  const pf::Value& given_ext = options.get("file_ext");
  if (!given_ext.is_string() || given_ext.as_string().find('/') != std::string::npos ||
      given_ext.as_string().find('\0') != std::string::npos)
    throw std::invalid_argument("Note.create_item: " + given_ext.inspect() +
                                " can't be a file extension");
  const std::string ext = given_ext.as_string();
  const pf::Value& given_name = options.get("name");
  const std::string name =
      replace_filename_invalid_chars(given_name.is_string() ? given_name.as_string() : "");
  if (!is_acceptable_filename(name) || !is_acceptable_filename(name + ext))
    throw std::invalid_argument("Note.create_item: " + given_name.inspect() +
                                " can't be a file name");
  options.set("name", pf::Value(unique_name(parent, name, ext)));
  options.set("row_order", pf::Value(parent->children_count()));

  auto note = Note::create(options);
  note->set_note_collection(parent);
  note->set_to_one("collection_source", parent->collection_source());

  if (original_file.is_string()) {
    // A note made from a file is that file's copy or nothing: when the copy cannot be made, the
    // note goes again and nothing is left at its place (an item already there stays as it was).
    const std::string why = copy_original(original_file.as_string(), note->absolute_path());
    if (!why.empty()) {
      Categories::log("Note.create_item: " + why);
      note->destroy();
      Database::save_now();
      if (error) *error = why;
      return nullptr;
    }
  } else if (const auto path = note->absolute_path()) {
    const bool want_empty_file = !note->is_alias() && !dont_create_file;
    if (want_empty_file && !pf::FileOperations::item_exists(*path)) {
      // Made exclusively: an item that appears meanwhile is adopted, never written over.
      const auto made = pf::FileOperations::create_file(*path);
      if (!made && !pf::FileOperations::item_exists(*path))
        Categories::log("Note.create_item: " + made.error);
    }
  }
  note->prep_object();
  Database::save_now();
  return note;
}

std::shared_ptr<Note> Note::create_for_found_file(Concerns::FoundParent& parent,
                                                  const std::string& name, const std::string& ext,
                                                  bool is_alias, int64_t row_order,
                                                  std::optional<pf::FileReference> reference) {
  // The entries create_item's record ends up with, in its order.
  static const ZOQ::AttributeWriters writers{"name", "file_ext", "is_alias", "row_order"};
  auto note = parent.make<Note>(
      writers, {pf::Value(name), pf::Value(ext), pf::Value(is_alias), pf::Value(row_order)});
  note->place_found_object(std::move(reference));
  return note;
}

std::shared_ptr<Note> Note::create_alias(const std::shared_ptr<NoteCollection>& parent) {
  auto target = std::static_pointer_cast<Note>(self());
  while (target->is_alias()) {
    auto next = target->alias_of();
    if (!next) break;
    target = next;
  }
  // Named after the note it was made from (an alias of an alias keeps the alias's name).
  auto alias = create_item(pf::Dictionary{{"name", pf::Value(name().value_or(""))},
                                          {"file_ext", pf::Value(file_ext().value_or(""))},
                                          {"parent", pf::Value(parent)},
                                          {"is_alias", true}});
  alias->set_alias_of(target);
  if (!alias->symlink_to(target)) {
    // A name free in the index may be taken on disk: the alias note must not stand for that file.
    const std::string where = alias->absolute_path().value_or(alias->relative_path());
    alias->destroy();
    Database::save_now();
    throw NodeFileError("Cannot write the alias file " + where);
  }
  Database::save_now();
  return alias;
}

std::string Note::content(bool refresh) {
  bool read;
  {
    std::lock_guard lock(content_mutex_);
    read = refresh || !content_;
  }
  if (read) {
    // The path is worked out outside the note's lock: it reads the store.
    const auto path = real_path();
    if (path && pf::FileOperations::exists(*path)) {
      // Taken before the read: a change after it shows as a later time.
      const auto modified = pf::FileOperations::modification_time_ns(*path);
      FileContent file = FileSystem::read_file(Location(*path));
      if (file.kind == FileContent::Kind::Unreadable ||
          file.kind == FileContent::Kind::PermissionError)
        pf::Log::nslog("FileSystem.read_file: Permission denied: " + *path);
      std::lock_guard lock(content_mutex_);
      switch (file.kind) {
        case FileContent::Kind::Text:
          content_ = std::make_shared<const std::string>(std::move(file.text));
          content_modified_ns_ = modified.value_or(0);
          content_state_ = ContentState::Text;
          break;
        case FileContent::Kind::Missing:  // gone between the test and the read
          content_state_ = ContentState::Missing;
          break;
        case FileContent::Kind::NotText:
          // Kept to be shown (read-only) as browsers show such bytes; never written back.
          content_ = std::make_shared<const std::string>(std::move(file.text));
          content_modified_ns_ = modified.value_or(0);
          content_state_ = ContentState::NotText;
          break;
        default:
          content_.reset();
          content_state_ = ContentState::ReadFailed;
          break;
      }
      split_.reset();
    } else {
      std::lock_guard lock(content_mutex_);
      content_state_ = ContentState::Missing;
    }
  }
  bool kept;
  {
    std::lock_guard lock(content_mutex_);
    kept = content_ != nullptr;
  }
  if (!kept || is_rendered_cache_old() == std::optional<bool>(true))
    delete_rendered_cache_contents();
  std::lock_guard lock(content_mutex_);
  return content_ ? *content_ : std::string();
}

Note::ContentState Note::content_state() const {
  std::lock_guard lock(content_mutex_);
  return content_state_;
}

std::optional<int64_t> Note::content_modified_ns() const {
  std::lock_guard lock(content_mutex_);
  if (!content_ || !content_modified_ns_) return std::nullopt;
  return content_modified_ns_;
}

bool Note::is_content_editable() const {
  const ContentState state = content_state();
  return state != ContentState::NotText && state != ContentState::ReadFailed;
}

bool Note::set_content(std::string_view text) {
  return write_content(text, nullptr).ok;
}

pf::WriteResult Note::set_content_if_unchanged(std::string_view text,
                                               const pf::FileState& expected) {
  return write_content(text, &expected);
}

pf::WriteResult Note::write_content(std::string_view text, const pf::FileState* expected) {
  const auto path = real_path();
  if (!path) return pf::WriteResult::failure("The note has no file");
  // The writer looks at the file's bytes as it writes: what was read before may be out of date
  // either way (a refresh forgets it; another program may have changed the file since).
  auto written = FileSystem::save_in_place(*path, text, expected);
  if (!written) {
    if (written.not_text) {
      std::lock_guard lock(content_mutex_);
      content_.reset();
      split_.reset();
      content_state_ = ContentState::NotText;
    }
    return written;
  }
  {
    std::lock_guard lock(content_mutex_);
    content_ = std::make_shared<const std::string>(text);
    content_modified_ns_ = written.state ? written.state->modified_ns : 0;
    content_state_ = ContentState::Text;
    split_.reset();
  }
  delete_rendered_cache_contents();
  notify_self_and_aliases_of_changes("ContentChanged");
  return written;
}

std::shared_ptr<const MarkdownSplit> Note::split(bool refresh) {
  content(refresh);
  std::shared_ptr<const std::string> text;
  {
    std::lock_guard lock(content_mutex_);
    if (split_) return split_;
    text = content_;
  }
  // A long note takes a while to split: readers and the editor's saves do not wait for it.
  auto r =
      MarkdownTransforms::FrontMatter::content_with_metadata(text ? *text : std::string_view());
  auto made = std::make_shared<const MarkdownSplit>(
      MarkdownSplit{std::move(r.content), std::move(r.metadata)});
  std::lock_guard lock(content_mutex_);
  // Kept only when the text did not change meanwhile.
  if (content_ == text && !split_) split_ = made;
  return made;
}

std::string Note::content_no_metadata(bool refresh) {
  return split(refresh)->content;
}

pf::Dictionary Note::metatdata(bool refresh) {
  return split(refresh)->metadata;
}

void Note::discard_cached_content() {
  std::lock_guard lock(content_mutex_);
  content_.reset();
  split_.reset();
  content_state_ = ContentState::Unread;
}

void Note::set_cursor_location(std::optional<int64_t> location) {
  set_value("cursor_location", location ? pf::Value(*location) : pf::Value());
}

bool Note::is_trashable() {
  if (is_open_file()) return true;
  const auto kind = special_type();
  if (kind &&
      std::find(SPECIAL_TYPES().begin(), SPECIAL_TYPES().end(), *kind) != SPECIAL_TYPES().end())
    return false;
  return !has_aliased_items();
}

bool Note::is_aliased_original_exists() const {
  if (!is_alias() && !is_open_file()) return false;
  const auto path = real_path();
  return path && pf::FileOperations::exists(*path) && pf::FileOperations::is_readable(*path);
}

void Note::prepare_for_deletion() {
  delete_rendered_cache_contents();
}

bool Note::move_to_trash() {
  for (const auto& alias : aliased_items())
    if (const auto path = alias->absolute_path()) FileSystem::trash_file(Location(*path));
  if (const auto path = absolute_path()) FileSystem::trash_file(Location(*path));
  disable_access();
  destroy();
  return Database::save_now();
}

void Note::notify_self_and_aliases_of_changes(const std::string& notification) {
  auto& center = App::notification_center();
  center.post(notification, pf::Value(self()));
  if (auto target = alias_of()) {
    center.post(notification, pf::Value(target));
    return;
  }
  for (const auto& alias : aliased_items())
    center.post(notification, pf::Value(alias));
}
