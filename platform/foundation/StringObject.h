#pragma once
// A text object ("NSString" in the class registry): characters (UTF-8) held by an object with an
// identity of its own, for the operations that keep something per object rather than per text
// (they attach it as associated data). Texts are plain std::string everywhere else; a caller
// makes a text object only where that identity matters. Its characters may change.

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"

namespace platform::foundation {

class StringObject : public Object {
 public:
  StringObject() = default;
  explicit StringObject(std::string text) : text_(std::move(text)) {}
  static std::shared_ptr<StringObject> make(std::string text) {
    return std::make_shared<StringObject>(std::move(text));
  }

  const std::string& string() const { return text_; }
  // The characters become the text.
  void set_string(std::string text) { text_ = std::move(text); }
  void append_string(std::string_view text) { text_ += text; }

  static ClassInfo& klass();
  ClassInfo& object_class() const override { return klass(); }
  std::string description() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace platform::foundation
