#pragma once
// The markdown-it library running in the embedded script engine. The bridge knows nothing of
// Markdown: it starts a context with an engine of its own, evaluates script files from the
// application's resources folder, creates the global parser object `md` from the global
// constructor `markdownit`, and forwards calls to `md` with their arguments handed over as engine
// values (never written into script text).
//
// An exception the scripts leave uncaught is logged as "MarkdownIt: " and the thrown value, and
// the call answers what the engine gave back (`undefined`), so `render` always answers a string.
// Each call holds the engine whole; `lock()` holds it across several calls.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/js/JavaScript.h"

namespace MarkdownItJS {

class Parser {
 public:
  // Options: `file`, the markdown-it script relative to the resources folder (default
  // "markdown-it.min.js"); every key, `file` included, also goes to `markdownit` as its options.
  // Throws platform::js::ScriptFileError when the script cannot be read, and
  // platform::foundation::JsonError for an option without a JSON form.
  explicit Parser(const platform::foundation::Dictionary& options = {});

  const std::shared_ptr<platform::js::Context>& context() const { return context_; }
  void set_context(std::shared_ptr<platform::js::Context> context) {
    context_ = std::move(context);
  }
  platform::js::VirtualMachine::Lock lock() const { return context_->lock(); }

  // md.render(text, env); `to_html` is the same call. Without an environment each call gets a new
  // empty one.
  std::string render(std::string_view text,
                     const platform::foundation::Dictionary& environment = {});
  std::string to_html(std::string_view text,
                      const platform::foundation::Dictionary& environment = {}) {
    return render(text, environment);
  }
  // The same render for a text handed over: its copy on our side is let go before markdown-it runs,
  // so that a long note is not held twice through the render. A text of `kLongText` bytes or more
  // is parsed, then its tokens rendered `kRangeTokens` at a time, each range's text taken out of
  // the engine on a small stack (`Value::to_long_string`), with the engine's young garbage
  // collected after the parse and after every `kYoungGarbageText` bytes of page: the same page,
  // which the engine never holds whole.
  std::string render_taking(std::string&& text,
                            const platform::foundation::Dictionary& environment = {});
  static constexpr size_t kLongText = 1 << 20;
  static constexpr int64_t kRangeTokens = 4096;
  static constexpr size_t kYoungGarbageText = 1 << 20;
  std::string render_inline(std::string_view text,
                            const platform::foundation::Dictionary& environment = {});
  // md.parse(text): the token list.
  platform::foundation::Array parse(std::string_view text);
  platform::foundation::Array parse_inline(
      std::string_view text, const platform::foundation::Dictionary& environment = {});

  // md.use(<the global so named>, further...); an absent global goes as undefined.
  platform::js::Value use(std::string_view plugin_name,
                          const std::vector<platform::foundation::Value>& further = {});
  // md.enable(list, ignore_invalid) and md.disable(list, ignore_invalid); the list is a rule name
  // or an array of them.
  platform::js::Value enable(const platform::foundation::Value& list, bool ignore_invalid);
  platform::js::Value disable(const platform::foundation::Value& list, bool ignore_invalid);

  // Evaluates a script file of the resources folder (throws ScriptFileError when unreadable,
  // evaluating nothing) or a script text.
  platform::js::Value load(std::string_view file);
  platform::js::Value run(std::string_view script);

  // Evaluates the markdown-it file followed directly by "var md = markdownit(<options>);" as one
  // script; the constructor calls it.
  platform::js::Value initialize_javascript(const platform::foundation::Dictionary& options);

 private:
  std::string render_long(std::string&& text, const platform::foundation::Dictionary& environment);
  platform::js::Value md() const;
  platform::js::Value forward(std::string_view method, std::vector<platform::js::Value> args);

  std::shared_ptr<platform::js::Context> context_;
};

}  // namespace MarkdownItJS
