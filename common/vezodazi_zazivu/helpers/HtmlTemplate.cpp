#include "common/vezodazi_zazivu/helpers/HtmlTemplate.h"

#include <list>
#include <memory>
#include <mutex>

#include "common/vezodazi_zazivu/categories/PathConversions.h"
#include "common/vezodazi_zazivu/helpers/MarkdownRenderer.h"
#include "common/vezodazi_zazivu/helpers/html_renderers/BootstrapContainer.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"
#include "libs/kamuvet/core/App.h"
#include "libs/zunafel/DocumentFragment.h"
#include "platform/foundation/Memory.h"
#include "platform/html/Parser.h"
#include "platform/html/Serializer.h"

namespace pf = platform::foundation;
using HtmlRenderers::NoteRecord;

namespace {

// Guards the settings the cache files were made under, the hook that drops them, and every write
// of a fragment into a cache file (so none made under old settings lands after a drop).
struct CacheState {
  std::mutex mutex;
  std::function<void()> drop_all;
  std::optional<std::string> made_under;
  Kamuvet::NotificationCenter::Token observer;
};

CacheState& cache_state() {
  static CacheState state;
  return state;
}

// The first line of a cache file: the settings its fragment was made under.
std::string rendered_cache_mark(std::string_view settings) {
  return "<!-- rendered under " + std::string(settings) + " -->\n";
}

// The filter chain's runs over bodies it has seen, for pages that embed nothing: those runs depend
// only on the body, the base folder and the Kelbor setting, so the same inputs give the same
// output, and a page shown again (the preview switching back to a note) need not parse its body
// again. Pages that embed local images read files and always run the chain. The newest runs are
// kept, within bounds on their number and size. A run's output is shared with the pages built from
// it rather than copied: most bodies are never seen again (a note's task boxes are numbered anew at
// every render), and a copy of each would cost a long page's build a good part of the chain's time.
using FilteredText = std::shared_ptr<const std::string>;

class FilteredBodies {
 public:
  FilteredText find(const std::string& body, const std::optional<std::string>& base, bool kelbor) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->kelbor == kelbor && it->base == base && it->body == body) {
        entries_.splice(entries_.begin(), entries_, it);
        return entries_.front().output;
      }
    }
    return nullptr;
  }
  void store(std::string body, std::optional<std::string> base, bool kelbor, FilteredText output) {
    const size_t size = body.size() + output->size();
    if (size > kMaxBytes / 4) return;
    std::lock_guard lock(mutex_);
    bytes_ += size;
    entries_.push_front(Entry{std::move(body), std::move(base), kelbor, std::move(output)});
    while (bytes_ > kMaxBytes || entries_.size() > kMaxEntries) {
      bytes_ -= entries_.back().body.size() + entries_.back().output->size();
      entries_.pop_back();
    }
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    bytes_ = 0;
  }

 private:
  static constexpr size_t kMaxBytes = 32u << 20;
  static constexpr size_t kMaxEntries = 16;
  struct Entry {
    std::string body;
    std::optional<std::string> base;
    bool kelbor;
    FilteredText output;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;
  size_t bytes_ = 0;
};

FilteredBodies& filtered_bodies() {
  static FilteredBodies memo;
  return memo;
}

FilteredText run_filter_chain(std::string body, const std::optional<std::string>& base,
                              std::optional<bool> embed_local_images) {
  const bool embeds = embed_local_images.value_or(false);
  const bool kelbor = Preferences::is_markdown_kelbor();
  if (!embeds)
    if (auto known = filtered_bodies().find(body, base, kelbor)) return known;
  auto context = Zunafel::KeyedRecord::create();
  context->set("base_path", base ? pf::Value(*base) : pf::Value());
  context->set("embed_local_images",
               embed_local_images ? pf::Value(*embed_local_images) : pf::Value());
  // The renderer's own markup is filtered in one pass; anything else is parsed into a tree.
  std::string filtered;
  if (auto rewritten = Tovari::Pipeline::MarkdownPipeline::rewrite(body, context)) {
    filtered = std::move(*rewritten);
  } else {
    const auto result = Tovari::Pipeline::MarkdownPipeline::call(pf::Value(body), context);
    const pf::Value& output = result->get("output");
    const auto fragment = Zunafel::DocumentFragment::from_value(output);
    filtered = fragment ? fragment->to_html() : output.to_s();
  }
  auto output = std::make_shared<const std::string>(std::move(filtered));
  // The chain read the setting itself: keep the run only when that read cannot have differed.
  if (!embeds && Preferences::is_markdown_kelbor() == kelbor)
    filtered_bodies().store(std::move(body), base, kelbor, output);
  return output;
}

std::string object_url_for(const RenderableItem& item, const RenderOptions& options) {
  return options.format == RenderFormat::Local ? item.object_id_string() : std::string();
}

std::string markdown_fragment(std::optional<std::string_view> text) {
  return MarkdownRenderer::instance()->to_html(text);
}

std::string markdown_fragment_taking(std::string text) {
  return MarkdownRenderer::instance()->to_html_taking(std::move(text));
}

NoteRecord note_record(RenderableNote& note, const RenderOptions& options) {
  NoteRecord record;
  record.object_url = object_url_for(note, options);
  const HtmlTemplate::RenderType type = HtmlTemplate::render_type(note.file_ext());
  // A cache file made under other settings (the observer that drops them all may not have run
  // yet) is as stale as one older than the note.
  std::optional<std::string> cached;
  if (note.is_rendered_cache_exists() && !note.is_rendered_cache_old()) {
    if (const auto text = note.rendered_cache_contents())
      cached = HtmlTemplate::fragment_from_rendered_cache(*text);
  }
  if (cached) {
    record.content = std::move(*cached);
  } else {
    const std::string made_under = HtmlTemplate::rendering_settings();
    record.content = HtmlTemplate::render_for_extension(type, note);
    const std::optional<int64_t> stamp = note.cache_stamp_ns();
    auto& state = cache_state();
    std::lock_guard lock(state.mutex);
    // Settings that changed while rendering, or that the cache files have not been dropped for
    // yet, make this fragment stale already: it stays out of the cache.
    const bool current = HtmlTemplate::rendering_settings() == made_under &&
                         (!state.drop_all || state.made_under == made_under);
    // The page does not wait for the cache file: its write lands on the cache writes' queue. A
    // long fragment is written as it stands and waited for instead: a copy on the queue would be
    // held beside the copies the page is made of, at the build's highest memory.
    if (current && record.content.size() >= MarkdownRenderer::kLargeText)
      note.save_rendered_cache_in_order(rendered_cache_mark(made_under), record.content, stamp);
    else if (current)
      note.save_rendered_cache_contents_later(
          HtmlTemplate::rendered_cache_text(record.content, made_under), stamp);
  }
  record.name = note.name();
  record.note_class = std::string(HtmlTemplate::render_type_name(type)) + "_note " +
                      note.special_type().value_or(std::string());
  return record;
}

}  // namespace

std::string_view HtmlTemplate::render_type_name(RenderType type) {
  switch (type) {
    case RenderType::Markdown:
      return "markdown";
    case RenderType::Image:
      return "image";
    case RenderType::Code:
      return "code";
    case RenderType::None:
      break;
  }
  return "none";
}

std::string HtmlTemplate::build_html(const Subject& item) {
  RenderOptions options = RenderOptions::defaults();
  return build_html(item, options);
}

std::string HtmlTemplate::build_html(const Subject& item, RenderOptions& options) {
  std::string body;
  const auto* list = std::get_if<ItemList>(&item);
  if (list) {
    for (size_t i = 0; i < list->size(); i += 2) {
      const auto left = build_note_html((*list)[i], options);
      const auto right = i + 1 < list->size() ? build_note_html((*list)[i + 1], options)
                                              : std::optional<NoteRecord>();
      body += HtmlRenderers::TwoNoteRow::render(left.value_or(NoteRecord{}), right);
    }
  } else if (const auto* text = std::get_if<std::string>(&item)) {
    // One note's row is the whole body: taken as it is made, not copied into it.
    body = HtmlRenderers::OneNoteRow::render(build_note_html(*text, options));
  } else {
    const auto& single = std::get<ItemRef>(item);
    body =
        HtmlRenderers::OneNoteRow::render(build_note_html(single, options).value_or(NoteRecord{}));
  }

  std::optional<std::string> base;
  if (list)
    base = base_path(*list);
  else if (const auto* single = std::get_if<ItemRef>(&item))
    base = base_path(*single);
  std::string body_class;
  if (list) body_class += "multi_note ";
  if (Preferences::is_preview_noscroll()) body_class += "preview_noscroll ";
  options.body_class = std::move(body_class);
  // A long page's text is copied from step to step (fragment, body, filtered body, page), each
  // copy a little longer than the one before, so none fits in the memory the one before it left
  // with the allocator; handed back at each step, that memory is not added to the build's highest,
  // which comes while the engine still holds the render's garbage.
  const bool long_page = body.size() >= MarkdownRenderer::kLargeText;
  if (long_page) pf::Memory::release_free_memory();
  std::string page;
  {
    const FilteredText filtered =
        run_filter_chain(std::move(body), base, options.embed_local_images);
    if (long_page) pf::Memory::release_free_memory();
    page = html_template(*filtered, options);
  }
  // The copies a long page's text went through are gone: their memory goes back to the system
  // rather than staying with the allocator.
  if (page.size() >= MarkdownRenderer::kLargeText) pf::Memory::release_free_memory();
  return page;
}

std::optional<std::string> HtmlTemplate::base_path(const ItemRef& item) {
  if (!item) return std::nullopt;
  const auto path = item->absolute_path();
  if (!path) return std::nullopt;
  return Categories::parent_path(*path);
}

std::optional<std::string> HtmlTemplate::base_path(const ItemList& items) {
  if (items.empty()) return std::nullopt;
  return base_path(items.front());
}

std::optional<NoteRecord> HtmlTemplate::build_note_html(const ItemRef& item,
                                                        const RenderOptions& options) {
  if (!item) return std::nullopt;
  if (auto* folder = dynamic_cast<RenderableFolder*>(item.get())) {
    NoteRecord record;
    record.object_url = object_url_for(*folder, options);
    record.name = folder->name();
    record.content = HtmlRenderers::FolderBlock::render(record.name, *record.object_url);
    record.note_class = "folder_note";
    return record;
  }
  if (auto* note = dynamic_cast<RenderableNote*>(item.get())) return note_record(*note, options);
  return std::nullopt;
}

NoteRecord HtmlTemplate::build_note_html(std::string_view markdown, const RenderOptions&) {
  NoteRecord record;
  record.name = "Preview";
  record.content = markdown_fragment(markdown);
  record.note_class = std::string(render_type_name(render_type(".md"))) + "_note";
  return record;
}

std::string HtmlTemplate::render_for_extension(RenderType type, RenderableNote& note) {
  if ((note.is_alias() || note.is_open_file()) && !note.is_aliased_original_exists()) {
    return HtmlRenderers::Error::render("The file <em>" + platform::html::escape_text(note.name()) +
                                        "</em> no longer points to a valid file and is unreadable");
  }
  // A file that could not be read as text is not an empty note: showing it empty would invite
  // the user to write over it.
  const auto not_text = [&note] {
    return HtmlRenderers::Error::render("The file <em>" + platform::html::escape_text(note.name()) +
                                        "</em> could not be read as text and is not supported");
  };
  // Bytes that are not UTF-8 are shown as a browser shows them (U+FFFD where they are not), under
  // a notice: the note is read-only.
  const auto not_utf8 = [&note] {
    return HtmlRenderers::Error::render(
        "The file <em>" + platform::html::escape_text(note.name()) +
        "</em> is not UTF-8 text: it is shown read-only, with \xEF\xBF\xBD where its bytes are "
        "not UTF-8, and never saved");
  };
  switch (type) {
    case RenderType::Markdown: {
      auto text = note.content_no_metadata(true);
      if (note.is_content_text())
        return markdown_fragment_taking(text ? std::move(*text) : std::string());
      if (!text) return not_text();
      return not_utf8() + markdown_fragment_taking(std::move(*text));
    }
    case RenderType::Code: {
      const auto text = note.content();
      if (note.is_content_text())
        return HtmlRenderers::Code::render(note.file_ext(), text.value_or(std::string()));
      if (!text) return not_text();
      return not_utf8() + HtmlRenderers::Code::render(note.file_ext(), *text);
    }
    case RenderType::Image:
      return HtmlRenderers::Image::render(note.absolute_path().value_or(std::string()),
                                          note.name());
    case RenderType::None:
      break;
  }
  return "Not Supported Yet";
}

HtmlTemplate::RenderType HtmlTemplate::render_type(std::string_view extension) {
  if (extension == ".md" || extension == ".markdown" || extension == ".txt")
    return RenderType::Markdown;
  if (extension == ".jpg" || extension == ".png" || extension == ".gif") return RenderType::Image;
  if (HtmlRenderers::Code::valid_code_extension(std::string(extension))) return RenderType::Code;
  return RenderType::None;
}

std::string HtmlTemplate::html_template(std::string_view content) {
  return HtmlRenderers::BootstrapContainer::render(content);
}

std::string HtmlTemplate::html_template(std::string_view content, const RenderOptions& options) {
  return HtmlRenderers::BootstrapContainer::render(content, options);
}

// ---- pages on paper
// -------------------------------------------------------------

namespace {

// Where the page container puts the body's content, and its root element.
constexpr std::string_view kContentStart = "<div class=\"col-sm\" id=\"content_body\">\n          ";
constexpr std::string_view kContentEnd =
    "\n        </div>\n      </div>\n    </div>\n  </body>\n</html>\n";
constexpr std::string_view kRoot = "<html lang=\"en\">";
constexpr std::string_view kStandaloneRoot = "<html lang=\"en\" class=\"standalone_page\">";

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != prefix[i]) return false;
  }
  return true;
}

bool has_object_link(std::string_view text) {
  for (size_t at = text.find(':'); at != std::string_view::npos; at = text.find(':', at + 1))
    if (at >= 10 && starts_with_ignoring_case(text.substr(at - 10), "x-coredata:")) return true;
  return false;
}

// A link that only the application can follow: an item command (its object link left out in
// the exported formats) or an object link.
bool is_application_link(std::string_view href) {
  return href.find("?cmd=") != std::string_view::npos ||
         starts_with_ignoring_case(href, "x-coredata:");
}

}  // namespace

std::string HtmlTemplate::standalone_page(std::string page) {
  if (const size_t root = page.find(kRoot); root != std::string::npos)
    page.replace(root, kRoot.size(), kStandaloneRoot);
  const size_t body = page.find("<body ");
  const size_t start = body == std::string::npos ? body : page.find(kContentStart, body);
  if (start == std::string::npos || page.size() < kContentEnd.size() ||
      page.compare(page.size() - kContentEnd.size(), kContentEnd.size(), kContentEnd) != 0)
    return page;
  const size_t begin = start + kContentStart.size();
  const size_t end = page.size() - kContentEnd.size();
  if (end < begin) return page;
  const std::string_view content(page.data() + begin, end - begin);
  if (content.find("?cmd=") == std::string_view::npos && !has_object_link(content)) return page;
  // The content is the filter chain's serialisation of a body: parsed and written again it comes
  // out the same, apart from what changes here.
  const auto document = platform::html::parse_document(content);
  const auto content_root = document->body();
  if (!content_root) return page;
  for (const auto& edit : content_root->select(".note_title_edit"))
    edit->remove();
  for (const auto& link : content_root->select("a[href]")) {
    if (!is_application_link(link->attribute("href").value_or(""))) continue;
    const auto parent = link->parent();
    if (!parent) continue;
    const platform::html::NodeList children = link->children();
    for (const auto& child : children)
      parent->insert_before(child, link);
    link->remove();
  }
  page.replace(begin, end - begin, platform::html::serialize_inner(*content_root));
  return page;
}

// ---- cached fragments
// ----------------------------------------------------------------------------

std::string HtmlTemplate::rendering_settings() {
  return Preferences::is_mathjax() ? "mathjax=1" : "mathjax=0";
}

std::string HtmlTemplate::rendered_cache_text(std::string_view fragment,
                                              std::string_view settings) {
  return rendered_cache_mark(settings) + std::string(fragment);
}

std::optional<std::string> HtmlTemplate::fragment_from_rendered_cache(std::string_view text) {
  const std::string mark = rendered_cache_mark(rendering_settings());
  if (text.substr(0, mark.size()) != mark) return std::nullopt;
  return std::string(text.substr(mark.size()));
}

void HtmlTemplate::set_rendered_cache_dropper(std::function<void()> drop_all) {
  auto& state = cache_state();
  std::lock_guard lock(state.mutex);
  state.drop_all = std::move(drop_all);
  // The cache folder starts empty at every launch, when the model registers this.
  if (!state.made_under) state.made_under = rendering_settings();
  if (state.drop_all && !state.observer) {
    state.observer = App::notification_center().observe(
        "RefreshHtmlViews", [](const pf::Notification&) { rendering_settings_may_have_changed(); });
  }
}

bool HtmlTemplate::rendering_settings_may_have_changed() {
  auto& state = cache_state();
  std::lock_guard lock(state.mutex);
  const std::string now = rendering_settings();
  if (state.made_under == now) return false;
  state.made_under = now;
  if (state.drop_all) state.drop_all();
  return true;
}

void HtmlTemplate::reset_for_testing() {
  auto& state = cache_state();
  std::lock_guard lock(state.mutex);
  if (state.observer) App::notification_center().unobserve(state.observer);
  state.observer = nullptr;
  state.drop_all = nullptr;
  state.made_under.reset();
  filtered_bodies().clear();
}
