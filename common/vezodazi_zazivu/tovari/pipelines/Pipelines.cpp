#include "common/vezodazi_zazivu/tovari/pipelines/Pipelines.h"

#include "common/vezodazi_zazivu/tovari/filters/LocalReferenceFilters.h"
#include "common/vezodazi_zazivu/tovari/filters/kelbor/ColorFilter.h"

namespace Tovari::Pipeline {

const FilterArray& MarkdownPipeline::filters() {
  static const FilterArray list{
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalLinksFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::RewriteLocalImagesFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::EmbeddedImageFilter>(),
      &Zunafel::Pipeline::filter_class<Filters::Kelbor::ColorFilter>()};
  return list;
}

}  // namespace Tovari::Pipeline
