#include "common/vezodazi_zazivu/helpers/MarkdownItJS.h"

#include "common/vezodazi_zazivu/helpers/ScriptResources.h"
#include "libs/kamuvet/core/Json.h"
#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace js = platform::js;

namespace MarkdownItJS {

Parser::Parser(const pf::Dictionary& options) : context_(js::Context::create()) {
  // Installed before any script runs, so that nothing the scripts throw goes unreported.
  context_->set_exception_handler([](js::Context&, const js::Value& exception) {
    pf::Log::nslog("MarkdownIt: " + exception.to_string());
  });
  pf::Dictionary merged{{"file", pf::Value("markdown-it.min.js")}};
  for (const auto& [key, value] : options)
    merged.set(key, value);
  initialize_javascript(merged);
}

js::Value Parser::initialize_javascript(const pf::Dictionary& options) {
  const std::string file = options.get("file").text().value_or("");
  std::string script = js::read_script_file(ScriptResources::path_for(file));
  const std::string statement =
      "var md = markdownit(" + KV::JSON::generate(pf::Value(options)) + ");";
  script += statement;
  return context_->evaluate_script(script, file);
}

js::Value Parser::md() const {
  return context_->global("md");
}

namespace {
// A call that threw answers undefined; its page text is empty rather than the word "undefined".
std::string text_of(const js::Value& result) {
  return result.is_undefined() ? std::string() : result.to_string();
}
}  // namespace

js::Value Parser::forward(std::string_view method, std::vector<js::Value> args) {
  auto lock = context_->lock();
  return md().invoke_method(method, args);
}

std::string Parser::render(std::string_view text, const pf::Dictionary& environment) {
  return render_taking(std::string(text), environment);
}

std::string Parser::render_taking(std::string&& text, const pf::Dictionary& environment) {
  auto lock = context_->lock();
  const bool long_text = text.size() >= kLongText;
  auto source = context_->take_string(std::move(text));
  const js::Value page =
      forward("render", {std::move(source), context_->make(pf::Value(environment))});
  if (page.is_undefined()) return {};
  return long_text ? page.to_long_string() : page.to_string();
}

std::string Parser::render_inline(std::string_view text, const pf::Dictionary& environment) {
  auto lock = context_->lock();
  return text_of(forward(
      "renderInline", {context_->make(pf::Value(text)), context_->make(pf::Value(environment))}));
}

pf::Array Parser::parse(std::string_view text) {
  auto lock = context_->lock();
  return forward("parse", {context_->make(pf::Value(text))}).to_array();
}

pf::Array Parser::parse_inline(std::string_view text, const pf::Dictionary& environment) {
  auto lock = context_->lock();
  return forward("parseInline",
                 {context_->make(pf::Value(text)), context_->make(pf::Value(environment))})
      .to_array();
}

js::Value Parser::use(std::string_view plugin_name, const std::vector<pf::Value>& further) {
  auto lock = context_->lock();
  std::vector<js::Value> args{context_->global(plugin_name)};
  for (const auto& v : further)
    args.push_back(context_->make(v));
  return forward("use", std::move(args));
}

js::Value Parser::enable(const pf::Value& list, bool ignore_invalid) {
  auto lock = context_->lock();
  return forward("enable", {context_->make(list), context_->make(pf::Value(ignore_invalid))});
}

js::Value Parser::disable(const pf::Value& list, bool ignore_invalid) {
  auto lock = context_->lock();
  return forward("disable", {context_->make(list), context_->make(pf::Value(ignore_invalid))});
}

js::Value Parser::load(std::string_view file) {
  const std::string script = js::read_script_file(ScriptResources::path_for(file));
  return context_->evaluate_script(script, file);
}

js::Value Parser::run(std::string_view script) {
  return context_->evaluate_script(script);
}

}  // namespace MarkdownItJS
