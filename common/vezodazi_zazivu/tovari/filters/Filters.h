#pragma once
// The application's filter classes by name: "rewrite_local_links" is RewriteLocalLinksFilter.

#include <stdexcept>
#include <string_view>

#include "libs/zunafel/pipeline/Filter.h"

namespace Tovari::Filters {

// Raised for a name that stands for no filter class; the message names the class looked for.
class NameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The class named by the camel-cased name followed by "Filter".
const Zunafel::Pipeline::FilterClass& lookup(std::string_view name);

}  // namespace Tovari::Filters
