#include "common/vezodazi_zazivu/helpers/MarkdownItJS.h"

#include <algorithm>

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

namespace {

// The page text of the tokens from `from` up to `to`, exactly as markdown-it 8.3.1's renderer
// writes those tokens in its render of the whole list (`Renderer.prototype.render`, whose loop
// this is: each token's rule sees the whole list, so the pieces of consecutive ranges join into
// the page of the whole). After a markdown-it upgrade, compare it with the new loop.
constexpr std::string_view kRenderRangeScript = R"(
var radodoraRenderRange = function (md, tokens, from, to, env) {
  var renderer = md.renderer, options = md.options, rules = renderer.rules, result = "", i, type;
  for (i = from; i < to; i++) {
    type = tokens[i].type;
    if (type === "inline") {
      result += renderer.renderInline(tokens[i].children, options, env);
    } else if (typeof rules[type] !== "undefined") {
      result += rules[tokens[i].type](tokens, i, options, env, renderer);
    } else {
      result += renderer.renderToken(tokens, i, options, env);
    }
  }
  return result;
};
)";

}  // namespace

js::Value Parser::initialize_javascript(const pf::Dictionary& options) {
  const std::string file = options.get("file").text().value_or("");
  std::string script = js::read_script_file(ScriptResources::path_for(file));
  const std::string statement =
      "var md = markdownit(" + KV::JSON::generate(pf::Value(options)) + ");";
  script += statement;
  script += kRenderRangeScript;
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
  if (text.size() >= kLongText) return render_long(std::move(text), environment);
  auto source = context_->take_string(std::move(text));
  const js::Value page =
      forward("render", {std::move(source), context_->make(pf::Value(environment))});
  if (page.is_undefined()) return {};
  return page.to_string();
}

// md.render(text, env) is md.renderer.render(md.parse(text, env), md.options, env); here the
// render runs a range of tokens at a time, each range's text leaving the engine as it is made, and
// the garbage of the parse and of the ranges is collected as it goes. The engine collects by
// itself only once it has allocated about twice what it held after its last full collection: the
// tokens of a long note, so that the parse's and the render's garbage came on top of them, and the
// page's text was held whole in the engine, as pieces joined and again made flat.
std::string Parser::render_long(std::string&& text, const pf::Dictionary& environment) {
  const size_t size = text.size();
  const js::Value env = context_->make(pf::Value(environment));
  js::Value tokens;
  {
    auto source = context_->take_string(std::move(text));
    tokens = forward("parse", {std::move(source), env});
  }
  if (!tokens.is_object()) return {};
  const double length = tokens.property("length").to_number();
  if (!(length >= 0)) return {};  // not a list of tokens (NaN included)
  const auto count = static_cast<int64_t>(length);
  context_->collect_young_garbage();
  const js::Value render_range = context_->global("radodoraRenderRange");
  const js::Value markdown_it = md();
  std::string page;
  page.reserve(size * 3);  // only the part written is ever resident
  size_t collected_at = 0;
  for (int64_t from = 0; from < count; from += kRangeTokens) {
    const int64_t to = std::min<int64_t>(count, from + kRangeTokens);
    const js::Value piece = render_range.call(
        {markdown_it, tokens, context_->make(pf::Value(from)), context_->make(pf::Value(to)), env});
    if (!piece.is_string()) return {};
    page += piece.to_long_string();
    if (page.size() - collected_at >= kYoungGarbageText) {
      context_->collect_young_garbage();
      collected_at = page.size();
    }
  }
  return page;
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
