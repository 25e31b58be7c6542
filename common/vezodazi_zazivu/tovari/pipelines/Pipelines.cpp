/*
 * Supplies the Markdown pipeline's filter list and a shortcut that gets the same changes from one
 * pass over the HTML text. The shortcut first checks that this run suits it, then fills a rewrite
 * description with one callback for attributes and one for colour chips, and hands both to the
 * platform's body rewriter. An empty answer leaves the work to the full chain.
 */
#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"

#include "common/vezodazi_zazivu/tovari/filters/LocalReferenceFilters.h"
#include "common/vezodazi_zazivu/tovari/filters/kelbor/ColorFilter.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "platform/html/Rewrite.h"

namespace Tovari::Pipeline {

const FilterArray& MarkdownPipeline::filters() {
  static const FilterArray list{
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalLinksFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalImagesFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::EmbeddedImageFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::Kelbor::ColorFilter>()};
  return list;
}

std::optional<std::string> MarkdownPipeline::rewrite(std::string_view html,
                                                     const Zunafel::RecordRef& context) {
  // The one-pass forms below stand for exactly these filters.
  static const FilterArray known{
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalLinksFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalImagesFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::EmbeddedImageFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::Kelbor::ColorFilter>()};
  // A filter added to or moved in `filters()` alone makes the lists differ, so every call then
  // answers nothing and the shortcut goes unused.
  if (filters() != known || html_pipeline().instrumentation_service()) return std::nullopt;
  const Zunafel::RecordRef run = transform_context(context);
  if (run->get("embed_local_images").truthy()) return std::nullopt;

  platform::html::BodyRewrite rewrite;
  const platform::foundation::Value& base = run->get("base_path");
  // With no base path the attribute callback stays unset.
  if (base.truthy()) {
    rewrite.attributes = [base_path = base.to_s()](
                             std::string_view tag,
                             std::vector<platform::html::Attribute>& attributes) {
      Filters::rewrite_local_references(tag, attributes, base_path);
    };
  }
  // The setting is read on each call, so a change takes effect at the next run.
  if (Preferences::is_markdown_kelbor()) {
    rewrite.collect_text_of = "code";
    rewrite.append = &Filters::Kelbor::ColorFilter::chip_markup_for;
  }
  return platform::html::rewrite_body(html, rewrite);
}

}  // namespace Tovari::Pipeline
