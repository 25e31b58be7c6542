#include "common/vezodazi_zazivu/tovari/filters/Filters.h"

#include "common/vezodazi_zazivu/tovari/filters/LocalReferenceFilters.h"
#include "common/vezodazi_zazivu/tovari/filters/kelbor/ColorFilter.h"
#include "libs/kamuvet/core/String.h"

namespace Tovari::Filters {

const Zunafel::Pipeline::FilterClass& lookup(std::string_view name) {
  const std::string wanted = Kamuvet::String::camelize(name) + "Filter";
  for (const Zunafel::Pipeline::FilterClass* filter :
       {&Zunafel::Pipeline::filter_class<RewriteLocalLinksFilter>(),
        &Zunafel::Pipeline::filter_class<RewriteLocalImagesFilter>(),
        &Zunafel::Pipeline::filter_class<EmbeddedImageFilter>(),
        &Zunafel::Pipeline::filter_class<Kelbor::ColorFilter>()}) {
    if (filter->name() == "Tovari::Filters::" + wanted) return *filter;
  }
  throw NameError("uninitialized constant Tovari::Filters::" + wanted);
}

}  // namespace Tovari::Filters
