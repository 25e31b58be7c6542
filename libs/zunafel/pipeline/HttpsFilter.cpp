/*
 * Selects links by a prefix taken from the context, rewrites their "href" in place and returns the
 * same fragment. When an instance is built through create, validate() has already demanded the
 * "http_url" key if no address was found.
 */
#include "libs/zunafel/pipeline/HttpsFilter.h"

#include "platform/html/Selector.h"

namespace Zunafel {

namespace {

// The first "http:" that begins the value or a line of it becomes "https:".
std::string secure_first_line_start(const std::string& href) {
  for (size_t i = 0; i + 5 <= href.size(); ++i) {
    if ((i == 0 || href[i - 1] == '\n') && href.compare(i, 5, "http:") == 0)
      return href.substr(0, i) + "https:" + href.substr(i + 5);
  }
  return href;
}

}  // namespace

pf::Value Pipeline::HttpsFilter::http_url() const {
  if (context()->is_set("http_url")) return context()->get("http_url");
  return context()->get("base_url");
}

void Pipeline::HttpsFilter::validate() {
  if (!is_missing(http_url())) return;
  needs({"http_url"});
}

pf::Value Pipeline::HttpsFilter::call() {
  const std::string selector = "a[href^=" + platform::html::css_string(to_s(http_url())) + "]";
  auto fragment = doc();
  for (const auto& element : fragment->css(selector)) {
    std::string href = element->attribute("href").value_or("");
    element->set_attribute("href", secure_first_line_start(href));
  }
  return pf::Value(fragment);
}

}  // namespace Zunafel
