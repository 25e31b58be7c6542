#pragma once
// Developer descriptions of managed objects: the identity in display form and the multi-line
// dump of an object's identity, attributes and relationships, which the object's `log` and the
// query log print.
//
//   OID: "x-coredata://…/Note/p3"
//     name              : "Ideas"
//     row_order         : 2
//     note_collection   : "x-coredata://…/NoteCollection/p1"  aliases           : 0 (count)

#include <string>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"

namespace ZOQ {

namespace pf = platform::foundation;
namespace ps = platform::store;

// A value as dumps show it: a text between double quotes with backslashes, quotes and control
// characters escaped, nil, numbers in decimal, true and false, anything else by its description.
std::string display_form(const pf::Value& value);

// The text followed by blanks up to `width` characters; a longer text stays whole.
std::string filled(const std::string& text, size_t width);

// The object-ID URI in display form (between double quotes).
std::string oid_of(const ps::ManagedObject& object);

// "\nOID: " and the identity, a line break; one line per attribute (two blanks, the name filled
// to the longest name of the entity's attributes and relationships, " : ", the value's display
// form cut to 95 less that width characters); then every relationship on one line (the number
// of related objects and " (count)" for a to-many one, counted by a relationship query in the
// object's own context; the related object's identity or "nil" for a to-one one), and a final
// line break.
std::string dump_of(const ps::ManagedObject& object);

}  // namespace ZOQ
