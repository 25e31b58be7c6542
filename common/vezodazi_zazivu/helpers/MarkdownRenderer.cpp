#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"

#include <mutex>

#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"
#include "common/vezodazi_zazivu/models/Preferences.h"

namespace pf = platform::foundation;

namespace {

std::mutex g_instance_mutex;
std::shared_ptr<MarkdownRenderer> g_instance;

const pf::Value& math_rules() {
  static const pf::Value rules(pf::Array{pf::Value("math"), pf::Value("texMath")});
  return rules;
}

}  // namespace

pf::Dictionary MarkdownRenderer::markdown_it_options() {
  return pf::Dictionary{{"file", pf::Value(MARKDOWN_IT_FILE)},
                        {"html", pf::Value(true)},
                        {"typographer", pf::Value(true)},
                        {"linkify", pf::Value(true)}};
}

pf::Dictionary MarkdownRenderer::checkbox_options() {
  return pf::Dictionary{{"divWrap", pf::Value(true)},
                        {"divClass", pf::Value("checkbox abc-checkbox abc-checkbox-success")}};
}

pf::Dictionary MarkdownRenderer::anchor_options() {
  return pf::Dictionary{{"permalink", pf::Value(false)},
                        {"permalinkClass", pf::Value("header-anchor")},
                        {"permalinkSymbol", pf::Value("\u00B6")},
                        {"permalinkBefore", pf::Value(false)}};
}

std::shared_ptr<MarkdownRenderer> MarkdownRenderer::instance(const pf::Dictionary& options) {
  std::lock_guard lock(g_instance_mutex);
  if (options.get("new_instance").truthy() || !g_instance)
    g_instance = std::make_shared<MarkdownRenderer>(options);
  return g_instance;
}

MarkdownRenderer::MarkdownRenderer(const pf::Dictionary& options)
    : markdownit_(std::make_unique<MarkdownItJS::Parser>(markdown_it_options())) {
  auto& md = *markdownit_;
  md.load(LINKIFY_PATTERNS_FILE);
  md.run("radodoraLinkifyPatterns.install(md.linkify);");
  md.load(TYPOGRAPHER_PATTERNS_FILE);
  md.run("radodoraTypographer.install(md);");
  md.load(MARKDOWN_IT_DEFLIST_FILE);
  md.use("markdownitDeflist");
  md.load(MARKDOWN_IT_FOOTNOTE_FILE);
  md.use("markdownitFootnote");
  md.load(MARKDOWN_IT_ABBR_FILE);
  md.use("markdownitAbbr");
  md.load(MARKDOWN_IT_SUB_FILE);
  md.use("markdownitSub");
  md.load(MARKDOWN_IT_SUP_FILE);
  md.use("markdownitSup");
  md.load(MARKDOWN_IT_INS_FILE);
  md.use("markdownitIns");
  md.load(MARKDOWN_IT_MARK_FILE);
  md.use("markdownitMark");
  md.load(MARKDOWN_IT_CHECKBOX_FILE);
  md.use("markdownitCheckbox", {pf::Value(checkbox_options())});
  // The MathJax global is a factory: calling it gives the plugin.
  md.load(MARKDOWN_IT_MATHJAX_FILE);
  md.run("md.use(markdownitMathjax());");
  if (!options.get("disable_linenumbers").truthy()) {
    md.load(MARKDOWN_IT_LINENUMBERS_FILE);
    md.use("markdownitInjectLinenumbers");
  }
  md.load(MARKDOWN_IT_ANCHOR_FILE);
  md.use("markdownitAnchor", {pf::Value(anchor_options())});
  md.load(PLUGIN_RULES_FILE);
  auto& ctx = *md.context();
  ctx.global("radodoraPluginRules")
      .invoke_method("install", {ctx.global("md"), ctx.make(pf::Value(checkbox_options()))});
}

std::string MarkdownRenderer::to_html(std::optional<std::string_view> text,
                                      const pf::Dictionary& options) {
  const bool math = Preferences::is_mathjax();
  std::string source(text.value_or(std::string_view()));
  MarkdownTransforms::Commands::replace_rows_now(source);
  MarkdownTransforms::Commands::replace_cols_now(source);

  std::string fragment;
  {
    // The rules stay as the last conversion left them; holding the engine across the switch and
    // the render keeps another thread's switch from falling in between.
    auto lock = markdownit_->lock();
    // Switching rules makes markdown-it compile its rule chains again at the next render: only a
    // change of the setting (or rules switched through `markdownit()`) switches them.
    const int wanted = math ? 1 : 0;
    if (math_rules_.exchange(wanted) != wanted) {
      if (math)
        markdownit_->enable(math_rules(), false);
      else
        markdownit_->disable(math_rules(), false);
    }
    fragment = markdownit_->to_html(source);
    // A long note leaves its tokens behind in the engine, several hundred bytes for each byte of
    // text; the engine would keep them until it next allocates that much.
    if (source.size() >= kLargeText) markdownit_->context()->collect_garbage();
  }

  if (!options.get("include_wrapper").truthy()) return fragment;
  return "<html><head>" + options.get("html_head").text().value_or("") + "</head><body>" +
         fragment + "</body></html>";
}
