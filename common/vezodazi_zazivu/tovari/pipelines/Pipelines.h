#pragma once
// The application's filter chains. A pipeline class has class-level operations only; each class
// keeps its own chain object, made once (also when several threads ask first at the same time)
// and only read afterwards, so runs on several threads may overlap.
//
//   auto result = Tovari::Pipeline::MarkdownPipeline::call(pf::Value(html), context);
//   std::string body = Zunafel::DocumentFragment::from_value(result->get("output"))->to_html();

#include <optional>
#include <string>
#include <string_view>

#include "common/vezodazi_zazivu/tovari/FilterArray.h"
#include "libs/zunafel/Pipeline.h"

namespace Tovari::Pipeline {

// The operations every pipeline class has; `Self` answers `filters()` and may answer
// `transform_context`.
template <class Self>
class BasePipelineOf {
 public:
  // No filters: a run's output is its input.
  static FilterArray filters() { return FilterArray{}; }
  // The hook through which a pipeline class could adjust the context before a run.
  static Zunafel::RecordRef transform_context(const Zunafel::RecordRef& context) { return context; }
  static const Zunafel::Pipeline& html_pipeline() {
    static const Zunafel::Pipeline pipeline(std::vector<Zunafel::Pipeline::FilterItem>{
        Zunafel::Pipeline::FilterItem(static_cast<const FilterArray::Base&>(Self::filters()))});
    return pipeline;
  }
  // The result record; its "output" is the last filter's output.
  static Zunafel::RecordRef call(const platform::foundation::Value& text,
                                 const Zunafel::RecordRef& context) {
    return html_pipeline().call(text, Self::transform_context(context));
  }
  static platform::foundation::Value to_document(const platform::foundation::Value& text,
                                                 const Zunafel::RecordRef& context) {
    return html_pipeline().to_document(text, Self::transform_context(context));
  }
  static std::string to_html(const platform::foundation::Value& text,
                             const Zunafel::RecordRef& context) {
    return html_pipeline().to_html(text, Self::transform_context(context));
  }
};

class BasePipeline final : public BasePipelineOf<BasePipeline> {};

// Links, image sources, embedded images, colour chips, in this order: the embedded-image filter
// works on the file URLs the image filter makes.
class MarkdownPipeline final : public BasePipelineOf<MarkdownPipeline> {
 public:
  // The same list at every call.
  static const FilterArray& filters();

  // The output's HTML (what `to_html` answers) made in one pass over the text, without its tree,
  // when the text is the renderer's own well-formed markup and the run embeds no images and is not
  // instrumented; nothing otherwise (then `call` runs the chain). It makes the filters' changes
  // through their one-pass forms: a new filter in `filters()` needs one there too.
  static std::optional<std::string> rewrite(std::string_view html,
                                            const Zunafel::RecordRef& context);
};

}  // namespace Tovari::Pipeline
