#include "common/vezodazi_zazivu/models/Note.h"

#include "common/vezodazi_zazivu/categories/Coercions.h"
#include "common/vezodazi_zazivu/categories/Logging.h"
#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/CollectionSource.h"
#include "common/vezodazi_zazivu/models/Database.h"
#include "common/vezodazi_zazivu/models/NoteCollection.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/FileOperations.h"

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

std::shared_ptr<Note> Note::create_item(pf::Dictionary options) {
  auto parent = options.get("parent").object_as<NoteCollection>();
  options.erase("parent");
  if (!parent) throw std::invalid_argument("parent can't be a nil");
  const bool dont_create_file = Categories::to_bool(options.get("dont_create_file"));
  options.erase("dont_create_file");
  const pf::Value original_file = options.get("original_file");
  options.erase("original_file");
  if (options.get("file_ext").is_nil()) options.set("file_ext", pf::Value(".md"));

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

  const auto path = note->absolute_path();
  if (path && !note->is_alias() && !dont_create_file) {
    if (original_file.is_string()) {
      FileSystem::copy_item(Location(original_file.as_string()), Location(*path));
    } else if (!pf::FileOperations::item_exists(*path)) {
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

std::shared_ptr<Note> Note::create_alias(const std::shared_ptr<NoteCollection>& parent) {
  auto target = std::static_pointer_cast<Note>(self());
  while (target->is_alias()) {
    auto next = target->alias_of();
    if (!next) break;
    target = next;
  }
  auto alias = create_item(pf::Dictionary{{"name", pf::Value(target->name().value_or(""))},
                                          {"file_ext", pf::Value(target->file_ext().value_or(""))},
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

std::string Note::content() {
  if (!content_) {
    if (const auto path = real_path()) {
      FileContent read = FileSystem::read_file(Location(*path));
      if (read.is_text()) content_ = std::move(read.text);
    }
  }
  if (is_rendered_cache_old() == std::optional<bool>(true)) delete_rendered_cache_contents();
  return content_.value_or("");
}

bool Note::set_content(std::string_view text) {
  const auto path = real_path();
  if (!path || !FileSystem::write_file(*path, text)) return false;
  content_ = std::string(text);
  delete_rendered_cache_contents();
  notify_self_and_aliases_of_changes("ContentChanged");
  return true;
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
