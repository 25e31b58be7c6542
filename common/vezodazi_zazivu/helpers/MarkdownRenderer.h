#pragma once
// Markdown text to an HTML fragment, through the one markdown-it engine of the process loaded with
// its eleven plugins in a fixed order and with fixed options. Before every conversion the math
// rules are switched on or off from the user's MathJax setting and the grid commands of the text
// are replaced by their markup, which the engine lets through as raw HTML.
//
// Pages are built on several threads at once (the preview's page-building queues, exports,
// printing). The shared renderer is built once, by the first caller, while later callers wait; a
// build that failed leaves no renderer behind and the next call builds again. The rule switch and
// the render run under the engine's lock as one step, so a conversion always uses the setting it
// read.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/vezodazi_zazivu/helpers/MarkdownItJS.h"
#include "platform/foundation/Value.h"
#include "platform/js/EngineMemory.h"

class MarkdownRenderer {
 public:
  // Script files, relative to the resources folder.
  static constexpr std::string_view MARKDOWN_IT_FILE = "js/markdown-it/markdown-it.min.8.3.1.js";
  static constexpr std::string_view MARKDOWN_IT_DEFLIST_FILE =
      "js/markdown-it/markdown-it-deflist.min.2.0.1.js";
  static constexpr std::string_view MARKDOWN_IT_FOOTNOTE_FILE =
      "js/markdown-it/markdown-it-footnote.min.3.0.1.js";
  static constexpr std::string_view MARKDOWN_IT_ABBR_FILE =
      "js/markdown-it/markdown-it-abbr.min.1.0.4.js";
  static constexpr std::string_view MARKDOWN_IT_SUB_FILE =
      "js/markdown-it/markdown-it-sub.min.1.0.0.js";
  static constexpr std::string_view MARKDOWN_IT_SUP_FILE =
      "js/markdown-it/markdown-it-sup.min.1.0.0.js";
  static constexpr std::string_view MARKDOWN_IT_INS_FILE =
      "js/markdown-it/markdown-it-ins.min.2.0.0.js";
  static constexpr std::string_view MARKDOWN_IT_MARK_FILE =
      "js/markdown-it/markdown-it-mark.min.2.0.0.js";
  static constexpr std::string_view MARKDOWN_IT_CHECKBOX_FILE =
      "js/markdown-it/markdown-it-checkbox.min.1.1.1.js";
  static constexpr std::string_view MARKDOWN_IT_MATHJAX_FILE =
      "js/markdown-it/markdown-it-mathjax.2.0.0.js";
  static constexpr std::string_view MARKDOWN_IT_LINENUMBERS_FILE =
      "js/markdown-it/markdown-it-inject-linenumbers.min.js";
  static constexpr std::string_view MARKDOWN_IT_ANCHOR_FILE =
      "js/markdown-it/markdown-it-anchor.min.4.0.0.js";
  // Our rewrite of linkify's fuzzy link search: the same links, found without the engine's slow
  // path for linkify's largest patterns.
  static constexpr std::string_view LINKIFY_PATTERNS_FILE = "js/markdown-it/linkify-patterns.js";
  // Our form of markdown-it's typographic replacements: the same text, without the engine's
  // interpreter for one of their patterns.
  static constexpr std::string_view TYPOGRAPHER_PATTERNS_FILE =
      "js/markdown-it/typographer-patterns.js";
  // Our forms of the footnote and checkbox plugins' core rules: the same tokens, in time that grows
  // with the note rather than with its square.
  static constexpr std::string_view PLUGIN_RULES_FILE = "js/markdown-it/plugin-rules.js";
  // Our form of markdown-it's normalisation of link addresses: the same addresses, plain ones
  // answered without the garbage of a parse and an encode each.
  static constexpr std::string_view LINK_NORMALIZE_FILE = "js/markdown-it/link-normalize.js";

  // markdown-it's options, in the order they are handed over.
  static platform::foundation::Dictionary markdown_it_options();
  static platform::foundation::Dictionary checkbox_options();
  static platform::foundation::Dictionary anchor_options();

  // The shared renderer. Set-up options: `new_instance` (build a new one and share it from now on)
  // and `disable_linenumbers` (leave the line-number plugin out); other keys are ignored, and so
  // are the options of every call after the first that built one. Throws what the build throws.
  static std::shared_ptr<MarkdownRenderer> instance(
      const platform::foundation::Dictionary& options = {});
  // Tests only: no renderer is shared any more, so the next `instance` call builds one.
  static void forget_shared_instance_for_testing();

  // A renderer with an engine of its own; throws platform::js::ScriptFileError when a script file
  // cannot be read.
  explicit MarkdownRenderer(const platform::foundation::Dictionary& options = {});

  // Texts from this size on leave a collection of the engine's garbage pending, so that the
  // memory their conversion took is given back once it is done. The collection never runs inside
  // a conversion: it runs on a queue of the renderer's own once no conversion has started or ended
  // for `kCollectionDelay` seconds and none is under way (a conversion that follows at once finds
  // the engine free), and hands the free memory of the engine and of the C allocator back.
  static constexpr size_t kLargeText = 1 << 20;
  static constexpr double kCollectionDelay = 0.05;

  // The HTML fragment of the text (nothing reads as ""). Conversion options: `include_wrapper`
  // wraps the fragment into "<html><head>" + `html_head` + "</head><body>" ... "</body></html>".
  std::string to_html(std::optional<std::string_view> text,
                      const platform::foundation::Dictionary& options = {});
  // The same for a text the caller hands over and needs no more: no copy of a long note stays on
  // our side while the engine renders it.
  std::string to_html_taking(std::string text,
                             const platform::foundation::Dictionary& options = {});

  // Runs the pending collection now, on this thread (nothing when none is pending): for callers
  // that need the memory back before going on, and for measurements.
  void collect_pending_garbage();
  // Whether a long text's collection has not run yet.
  bool is_collection_pending() const;

  // For tests and tools that inspect the engine (the next conversion switches the math rules
  // again, whatever the caller did to them).
  MarkdownItJS::Parser& markdownit() {
    math_rules_ = kUnknown;
    return *markdownit_;
  }

 private:
  static constexpr int kUnknown = -1;
  struct PendingCollection;
  // After a conversion: marks a collection pending after a long text, and puts it off.
  void note_conversion(bool large);

  // Shared with the collection's runs, which may outlive the renderer by one run.
  std::shared_ptr<MarkdownItJS::Parser> markdownit_;
  std::shared_ptr<PendingCollection> pending_;
  // Whether the math rules are on (1) or off (0) as the last conversion left them.
  std::atomic<int> math_rules_{kUnknown};
  std::unique_ptr<platform::js::IdleRelease> idle_collection_;
};
