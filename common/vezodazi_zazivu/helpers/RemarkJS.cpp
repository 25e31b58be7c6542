/*
 * Loads the remark script into an engine context and passes calls on to the global processor `md`
 * there. The constructor sets up the context, then evaluates the script and makes `md`. Parsing,
 * processing, stringifying and plugin calls all go through `forward`, which looks `md` up by name
 * at each call, so initializing again replaces the processor for later calls.
 */
#include "common/vezodazi_zazivu/helpers/RemarkJS.h"

#include "common/vezodazi_zazivu/helpers/ScriptResources.h"
#include "libs/kamuvet/core/Json.h"
#include "libs/kamuvet/core/Kamuvet.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace pf = platform::foundation;
namespace js = platform::js;

namespace RemarkJS {

Parser::Parser(const pf::Dictionary& options)
    : machine_(js::VirtualMachine::create()), context_(js::Context::create(machine_)) {
  // Set before any script runs, so errors thrown while remark loads are logged too.
  context_->set_exception_handler([](js::Context&, const js::Value& exception) {
    pf::Log::nslog("Remark: " + exception.to_string());
  });
  // The default goes in first, so a caller's own `file` replaces it. Only the constructor adds it:
  // a direct call of `initialize_javascript` has to pass `file` itself.
  pf::Dictionary merged{{"file", pf::Value(REMARK_JS_FILE)}};
  for (const auto& [key, value] : options)
    merged.set(key, value);
  initialize_javascript(merged);
}

js::Value Parser::initialize_javascript(const pf::Dictionary& options) {
  const std::string file = options.get("file").text().value_or("");
  const std::string script = js::read_script_file(ScriptResources::path_for(file));
  context_->evaluate_script(script, file);
  return context_->evaluate_script("var md = remark(" + KV::JSON::generate(pf::Value(options)) +
                                   ");");
}

js::Value Parser::forward(std::string_view method, std::vector<js::Value> args) {
  // The public methods already hold this lock when they get here, so it must let the same thread
  // take it again.
  auto lock = context_->lock();
  return context_->global("md").invoke_method(method, args);
}

pf::Value Parser::parse(std::string_view text, const pf::Dictionary& options) {
  auto lock = context_->lock();
  const js::Value tree =
      forward("parse", {context_->make(pf::Value(text)), context_->make(pf::Value(options))});
  // An array also counts as an object in the engine, hence the second test.
  if (!tree.is_object() || tree.is_array()) return pf::Value();
  // A syntax tree is plain data: its JSON text converts several times faster than a walk of the
  // tree through the engine's interface. A tree JSON cannot carry takes the walk.
  if (auto json = tree.to_json()) {
    try {
      pf::Value value = pf::Json::parse(*json);
      if (value.is_dictionary()) return value;
    } catch (const pf::JsonError&) {
    }
  }
  return tree.to_dictionary();
}

std::string Parser::process(std::string_view text, const pf::Dictionary& options) {
  auto lock = context_->lock();
  return forward("process", {context_->make(pf::Value(text)), context_->make(pf::Value(options))})
      .to_string();
}

std::string Parser::stringify(const pf::Value& value, const pf::Dictionary& options) {
  auto lock = context_->lock();
  return forward("stringify", {context_->make(value), context_->make(pf::Value(options))})
      .to_string();
}

js::Value Parser::use(std::string_view plugin_name, const std::vector<pf::Value>& further) {
  auto lock = context_->lock();
  // The plugin is taken from the context's globals, so its script has to be loaded first. A name
  // `p` with further values 1 and 2 becomes md.use(p, 1, 2).
  std::vector<js::Value> args{context_->global(plugin_name)};
  for (const auto& v : further)
    args.push_back(context_->make(v));
  return forward("use", std::move(args));
}

js::Value Parser::load(std::string_view file) {
  const std::string script = js::read_script_file(ScriptResources::path_for(file));
  return context_->evaluate_script(script, file);
}

js::Value Parser::run(std::string_view script) {
  return context_->evaluate_script(script);
}

}  // namespace RemarkJS
