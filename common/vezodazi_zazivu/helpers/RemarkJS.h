#pragma once
// The remark Markdown parser running in the embedded script engine, for the editor's syntax
// highlighter: `parse` answers the syntax tree (mdast) with the position of every node, offsets
// counted in UTF-16 code units of the text passed in.
//
// The twin of the markdown-it bridge: a virtual machine of its own (made first and held), one
// context in it, script files from the resources folder, the global processor `md` made by
// "var md = remark(<options>);" (evaluated after the remark file, in a second evaluation), and
// calls forwarded with engine values. Exceptions the scripts leave uncaught are logged as
// "Remark: " and the thrown value; no error reaches the caller.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/js/JavaScript.h"

namespace RemarkJS {

inline constexpr std::string_view REMARK_JS_FILE = "js/remark/remark.min.7.0.0.js";

class Parser {
 public:
  // Options: `file`, the remark script relative to the resources folder (default REMARK_JS_FILE);
  // every key, `file` included, also goes to `remark`. Throws platform::js::ScriptFileError when
  // the script cannot be read, and platform::foundation::JsonError for an option without a JSON
  // form (remark is then loaded but `md` is not made).
  explicit Parser(const platform::foundation::Dictionary& options = {});

  const std::shared_ptr<platform::js::Context>& context() const { return context_; }
  void set_context(std::shared_ptr<platform::js::Context> context) {
    context_ = std::move(context);
  }
  platform::js::VirtualMachine::Lock lock() const { return context_->lock(); }

  // md.parse(text, options): the tree as a dictionary, nil when the engine gives no object.
  platform::foundation::Value parse(std::string_view text,
                                    const platform::foundation::Dictionary& options = {});
  // md.process(text, options) and md.stringify(value, options), converted to text.
  std::string process(std::string_view text, const platform::foundation::Dictionary& options = {});
  std::string stringify(const platform::foundation::Value& value,
                        const platform::foundation::Dictionary& options = {});

  platform::js::Value use(std::string_view plugin_name,
                          const std::vector<platform::foundation::Value>& further = {});
  platform::js::Value load(std::string_view file);
  platform::js::Value run(std::string_view script);
  platform::js::Value initialize_javascript(const platform::foundation::Dictionary& options);

 private:
  platform::js::Value forward(std::string_view method, std::vector<platform::js::Value> args);

  std::shared_ptr<platform::js::VirtualMachine> machine_;
  std::shared_ptr<platform::js::Context> context_;
};

}  // namespace RemarkJS
