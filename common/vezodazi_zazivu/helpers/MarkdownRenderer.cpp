#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"

#include <mutex>

#include "common/vezodazi_zazivu/helpers/MarkdownCommands.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/foundation/Memory.h"

namespace pf = platform::foundation;

namespace {

std::mutex g_instance_mutex;
std::shared_ptr<MarkdownRenderer> g_instance;

const pf::Value& math_rules() {
  static const pf::Value rules(pf::Array{pf::Value("math"), pf::Value("texMath")});
  return rules;
}

}  // namespace

// What the collection's runs need: the engine's parser (held weakly, so that a renderer let go
// takes its engine along; a run holds it while it works), and whether a long text left its
// garbage behind.
struct MarkdownRenderer::PendingCollection {
  std::weak_ptr<MarkdownItJS::Parser> parser;
  std::atomic<bool> pending{false};
  // Conversions started and not yet ended.
  std::atomic<int> converting{0};

  // `waiting_for_idle`: the idle timer's run, which leaves the engine to any conversion under way
  // or waiting (whose end arms the timer again).
  void collect(bool waiting_for_idle) {
    if (!pending.load()) return;
    if (waiting_for_idle && converting.load() > 0) return;
    const auto md = parser.lock();
    if (!md) return;
    {
      auto lock = md->lock();
      // Another thread's call may have run it while this one waited for the engine.
      if (!pending.exchange(false)) return;
      md->context()->collect_garbage();
    }
    // The copies of the long text made around the conversion (the caller's page among them) are
    // gone by now: their memory goes back too.
    pf::Memory::release_free_memory();
  }
};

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

void MarkdownRenderer::forget_shared_instance_for_testing() {
  std::lock_guard lock(g_instance_mutex);
  g_instance.reset();
}

MarkdownRenderer::MarkdownRenderer(const pf::Dictionary& options)
    : markdownit_(std::make_shared<MarkdownItJS::Parser>(markdown_it_options())),
      pending_(std::make_shared<PendingCollection>()) {
  pending_->parser = markdownit_;
  idle_collection_ = std::make_unique<platform::js::IdleRelease>(
      [pending = pending_] { pending->collect(true); }, kCollectionDelay);
  auto& md = *markdownit_;
  md.load(LINKIFY_PATTERNS_FILE);
  md.run("radodoraLinkifyPatterns.install(md.linkify);");
  md.load(TYPOGRAPHER_PATTERNS_FILE);
  md.run("radodoraTypographer.install(md);");
  md.load(LINK_NORMALIZE_FILE);
  md.run("radodoraLinkNormalize.install(md);");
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
  return to_html_taking(std::string(text.value_or(std::string_view())), options);
}

std::string MarkdownRenderer::to_html_taking(std::string source, const pf::Dictionary& options) {
  const bool math = Preferences::is_mathjax();
  MarkdownTransforms::Commands::replace_rows_now(source);
  MarkdownTransforms::Commands::replace_cols_now(source);

  std::string fragment;
  {
    // Counted from before the wait for the engine, so that a pending collection leaves the engine
    // to this conversion; a conversion that throws is counted out all the same.
    struct Converting {
      MarkdownRenderer& renderer;
      bool large = false;
      explicit Converting(MarkdownRenderer& r) : renderer(r) {
        renderer.pending_->converting.fetch_add(1);
        renderer.note_conversion(false);
      }
      ~Converting() {
        renderer.pending_->converting.fetch_sub(1);
        renderer.note_conversion(large);
      }
    } converting(*this);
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
    // A long note leaves its tokens behind in the engine, several hundred bytes for each byte of
    // text; the engine would keep them until it next allocates that much.
    const bool large = source.size() >= kLargeText;
    // The engine keeps its own copy of the text through the render; ours goes before it.
    fragment = markdownit_->render_taking(std::move(source));
    converting.large = large;
  }

  if (!options.get("include_wrapper").truthy()) return fragment;
  return "<html><head>" + options.get("html_head").text().value_or("") + "</head><body>" +
         fragment + "</body></html>";
}

void MarkdownRenderer::note_conversion(bool large) {
  if (large) pending_->pending.store(true);
  // Every start and end of a conversion puts the collection off; only a pending one is armed.
  if (pending_->pending.load()) idle_collection_->note_use();
}

void MarkdownRenderer::collect_pending_garbage() {
  pending_->collect(false);
}

bool MarkdownRenderer::is_collection_pending() const {
  return pending_->pending.load();
}
