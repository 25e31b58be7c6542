#include "libs/zoq/zoq/Description.h"

#include <algorithm>

#include "libs/roridurov/cocoa/Description.h"
#include "libs/zoq/zoq/Relationship.h"
#include "platform/foundation/TextRanges.h"

namespace ZOQ {

std::string filled(const std::string& text, size_t width) {
  const size_t length = pf::text::character_count(text);
  return length < width ? text + std::string(width - length, ' ') : text;
}

std::string display_form(const pf::Value& value) {
  return RoridUrov::inspect_text(value);
}

std::string oid_of(const ps::ManagedObject& object) {
  return display_form(pf::Value(object.object_id().uri_representation()));
}

std::string dump_of(const ps::ManagedObject& object) {
  const ps::EntityDescription& entity = object.entity();
  size_t width = 0;
  for (const auto& a : entity.attributes())
    width = std::max(width, pf::text::character_count(a.name));
  for (const auto& r : entity.relationships())
    width = std::max(width, pf::text::character_count(r.name));
  // Names are identifiers of at most 64 characters, so some room is always left for values.
  const size_t room = width < 95 ? 95 - width : 0;

  std::string text = "\nOID: " + oid_of(object) + "\n";
  for (const auto& a : entity.attributes())
    text += "  " + filled(a.name, width) + " : " +
            std::string(pf::text::first_characters(display_form(object.value(a.name)), room)) +
            "\n";
  const auto self = std::const_pointer_cast<ps::ManagedObject>(
      std::static_pointer_cast<const ps::ManagedObject>(object.shared_from_this()));
  const auto context = object.managed_object_context();
  for (const auto& r : entity.relationships()) {
    text += "  " + filled(r.name, width) + " : ";
    if (r.to_many) {
      // Counted by the store through the inverse (every to-many relationship has one).
      const int64_t n = r.inverse ? ZOQRelationshipQuery(self, r.name, {}, context).count()
                                  : static_cast<int64_t>(object.to_many(r.name).size());
      text += std::to_string(n) + " (count)";
    } else {
      // The object's own reference: the same object a query through the inverse would find,
      // and a to-one relationship without inverse (a source's root collection) has one too.
      const auto other = object.to_one(r.name);
      text += other ? oid_of(*other) : "nil";
    }
  }
  return text + "\n";
}

}  // namespace ZOQ
