#pragma once
// Page assembly: whatever a view, an export or a print job shows becomes one complete HTML page.
//
//   HtmlTemplate::build_html(HtmlTemplate::ItemRef(note));           // the preview's page
//   RenderOptions options{RenderFormat::Embedded, true, {}};
//   HtmlTemplate::build_html(HtmlTemplate::ItemList{a, b, c}, options);  // a folder page, exported
//
// Each item becomes a record (a note rendered by its file type, through its rendered-HTML cache; a
// folder as a tile; Markdown text rendered as it stands); one item fills a single-note block, a
// list is laid out two to a row. The joined body runs once through the filter chain, with the
// item's folder as the base of relative references, and the page container wraps it.
//
// Everything runs on the calling thread; nothing here catches what the renderer, the filters or
// the note model throw. The filter chain's output for a body is remembered (a few recent bodies,
// bounded in size) for pages that embed nothing, since it depends only on the body, the base
// folder and the Kelbor setting: a page shown again is not parsed again.
//
// A cached fragment holds what the renderer made under the settings of that moment (the math
// rules), and the cache file says which they were: a file made under other settings is stale.
// When "RefreshHtmlViews" announces that those settings changed, every cache file is dropped
// through the hook the note model registers, and a fragment rendered under the old settings is
// not written back afterwards.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/vezodazi_zazivu/helpers/RenderOptions.h"
#include "common/vezodazi_zazivu/helpers/RenderableItem.h"
#include "common/vezodazi_zazivu/helpers/html_renderers/ItemBlocks.h"

class HtmlTemplate {
 public:
  using ItemRef = std::shared_ptr<RenderableItem>;
  using ItemList = std::vector<ItemRef>;
  // One note or folder (null: nothing), a list of them (a folder's children, in order), or a text
  // of Markdown.
  using Subject = std::variant<ItemRef, ItemList, std::string>;

  enum class RenderType { Markdown, Image, Code, None };
  // "markdown", "image", "code", "none": the first word of a note's classes.
  static std::string_view render_type_name(RenderType type);

  // The page with the `Local` head.
  static std::string build_html(const Subject& item);
  // The page with the options' head; `body_class` is written into the given options.
  static std::string build_html(const Subject& item, RenderOptions& options);

  // The folder that holds the item (for a list: its first item); nothing for an empty list or an
  // item without a path. The web views load the page with this folder as its base.
  static std::optional<std::string> base_path(const ItemRef& item);
  static std::optional<std::string> base_path(const ItemList& items);

  // The record of one item; nothing for nothing.
  static std::optional<HtmlRenderers::NoteRecord> build_note_html(const ItemRef& item,
                                                                  const RenderOptions& options);
  static HtmlRenderers::NoteRecord build_note_html(std::string_view markdown,
                                                   const RenderOptions& options);
  // The note's fragment by its type: Markdown read afresh without front matter, code as kept by
  // the model, an image block, or "Not Supported Yet"; an alert when an alias or outside file no
  // longer reaches its file, or when a Markdown or code note could not be read as text.
  static std::string render_for_extension(RenderType type, RenderableNote& note);
  // By exact, case-sensitive comparison of the extension (with its dot).
  static RenderType render_type(std::string_view extension);
  // The page container's page for the body.
  static std::string html_template(std::string_view content);
  static std::string html_template(std::string_view content, const RenderOptions& options);

  // The page as it goes on paper (the off-screen page of prints and of the PDF export), where
  // nothing scrolls or can be clicked: its root element carries the class "standalone_page",
  // under which the page style sheet shows each tile of a folder page whole, and the links to the
  // application's own commands (the tiles' "Edit", the titles and folder tiles that show an item,
  // any object link) are gone, their text kept. Everything else stays byte for byte. The HTML
  // exports, the web archive and shared pages are the pages as built.
  static std::string standalone_page(std::string page);

  // --- the cached fragments and the settings behind them ---
  // The note model registers how every rendered-cache file is removed; from then on
  // "RefreshHtmlViews" is observed (on the main thread). An empty hook stops the dropping.
  static void set_rendered_cache_dropper(std::function<void()> drop_all);
  // What the observer runs: when the settings a fragment depends on differ from those the cache
  // files were made under, drops them all. Answers whether it dropped.
  static bool rendering_settings_may_have_changed();
  // The settings a note's fragment depends on, as one comparable text.
  static std::string rendering_settings();
  // A cache file keeps the settings its fragment was made under, in a first line of its own:
  // the text written for a fragment, and the fragment read back from such a text (nothing when
  // it was made under other settings than the current ones, or carries no mark).
  static std::string rendered_cache_text(std::string_view fragment, std::string_view settings);
  static std::optional<std::string> fragment_from_rendered_cache(std::string_view text);

  static void reset_for_testing();
};
