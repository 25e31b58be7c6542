#pragma once
// The page container: every page the application shows or writes is one HTML5 document built on
// the Bootstrap 4 grid, with the body handed in (the item blocks after the filter chain) and a
// head chosen by the render format:
//
// - `Local`: stylesheets, scripts and the icon font linked by their absolute paths inside the
//   resources folder; a shipped display theme linked, a theme of the user's inlined; the local
//   MathJax linked when MathJax is on.
// - `Embedded`: the resources' stylesheets, scripts and the theme inlined; the icon font and
//   MathJax linked from public content-delivery networks, each with its integrity value.
// - `NoStyle` (and a record without a format): the bare skeleton.
//
// Nothing is kept between calls: the settings (theme, MathJax) and, for `Embedded`, the files are
// read anew for every page, so any thread may build pages at any time.

#include <string>
#include <string_view>
#include <vector>

#include "common/vezodazi_zazivu/helpers/RenderOptions.h"

namespace HtmlRenderers {

class BootstrapContainer {
 public:
  struct StylesheetFile {
    std::string media;
    std::string file;
  };
  struct ScriptFile {
    std::string file;
  };

  // "<resources folder>/theme_base": the page's styles, scripts, icon font and folder icon.
  static std::string THEME_BASE();
  // Bootstrap, the task-box styles, Prism's styles and the page stylesheet, in this order.
  static std::vector<StylesheetFile> CSS_FILES_BS4();
  // jQuery, Bootstrap's scripts, Prism and the page script, in this order.
  static std::vector<ScriptFile> JS_FILES_BS4();
  // The local copy of Font Awesome 5.12.0 and its stylesheet for version 4 class names.
  static std::string FONTAWESOME();
  static std::string FONTAWESOME_V4SHIM();
  // The same files on the font's own network. The integrity values are the SHA-384 digests of the
  // npm package's copies of these files (the same release); a test recomputes them from there.
  static constexpr std::string_view FONTAWESOME_CDN =
      "https://use.fontawesome.com/releases/v5.12.0/css/all.css";
  static constexpr std::string_view FONTAWESOME_CDN_HASH =
      "sha384-FozkkIZqRmr4BfooWVG/w7UbmmhssZ8jGI0fImoQjxxMCR49K3wuhkAl4L3Pm8Jr";
  static constexpr std::string_view FONTAWESOME_V4SHIM_CDN =
      "https://use.fontawesome.com/releases/v5.12.0/css/v4-shims.css";
  static constexpr std::string_view FONTAWESOME_V4SHIM_CDN_HASH =
      "sha384-jEUgu61I+uVszF26LHRXhCctv7jzb497i493a1rOGt7PSpT41Efv5d6pHLfDi/yB";
  // The local MathJax with the configuration in its query.
  static std::string MATHJAX();
  // MathJax 2.7.9, pinned, from a network that serves the npm package's files unchanged, so that
  // the digest of the npm copy is the digest of the file served.
  static constexpr std::string_view MATHJAX_CDN =
      "https://cdn.jsdelivr.net/npm/mathjax@2.7.9/MathJax.js?config=TeX-MML-AM_CHTML";
  static constexpr std::string_view MATHJAX_CDN_HASH =
      "sha384-vi9R4hb1goLJPJDHY+dOmXxcY3HGv6tJIwHxy5JunOTxJGHbsSuubPgl++SNxYYi";

  // The whole page for the body. Without options: the `Local` page with an empty body class.
  static std::string render(std::string_view content);
  static std::string render(std::string_view content, const RenderOptions& options);

  // The page skeleton around the head's stylesheet and script parts, the body's classes and the
  // body, each written as given.
  static std::string container(std::string_view stylesheets, std::string_view scripts,
                               std::string_view body_class, std::string_view content);
};

}  // namespace HtmlRenderers
