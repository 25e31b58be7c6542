/*
 * Wraps a finished HTML fragment in a complete page built on Bootstrap 4. `render` chooses by
 * format how styles and scripts get in: linked from local files, inlined as text with icons and
 * math linked from a CDN, or left out. It collects them in two strings, which `container` places
 * in the head before adding the body. Paths, classes and the version are escaped on the way, while
 * file texts and the content go in as they stand.
 */
#include "common/vezodazi_zazivu/helpers/html_renderers/BootstrapContainer.h"

#include "common/vezodazi_zazivu/helpers/FileSystem.h"
#include "common/vezodazi_zazivu/models/Preferences.h"
#include "libs/kamuvet/core/App.h"
#include "platform/foundation/Application.h"
#include "platform/html/Serializer.h"

namespace HtmlRenderers {

namespace {

// The head's attributes are single-quoted: a quote in a path (an install prefix, a user's theme
// folder) must not end the value early.
std::string single_quoted_value(std::string_view value) {
  // The quote is replaced after the general escaping, so the ampersand of its own entity is not
  // escaped a second time. The path /it's/a.css comes out as /it&#39;s/a.css.
  const std::string escaped = platform::html::escape_attribute_value(value);
  std::string out;
  out.reserve(escaped.size());
  for (char c : escaped) {
    if (c == '\'')
      out += "&#39;";
    else
      out += c;
  }
  return out;
}

// The file's text for inlining; a file that is missing or cannot be read as text gives an empty
// element (the read logs what went wrong).
std::string file_text(const std::string& path) {
  FileContent content = FileSystem::read_file(path);
  return content.is_text() ? std::move(content.text) : std::string();
}

void append_link(std::string& out, std::string_view path, std::string_view media) {
  out += "    <link href='";
  out += single_quoted_value(path);
  out += "' rel='stylesheet' media='";
  out += single_quoted_value(media);
  out += "'>\n";
}

// The text is not escaped, because a browser reads the inside of a style element as raw text. It
// must therefore not contain the element's closing tag; the same holds for `append_script`.
void append_style(std::string& out, const std::string& text, bool indented) {
  out += indented ? "    <style>\n" : "<style>\n";
  out += text;
  out += "\n</style>\n";
}

// Both values are written unescaped, so they have to be constants without quotes. The crossorigin
// attribute is needed for the integrity check: a browser cannot verify a file from another origin
// that was fetched without CORS.
void append_cdn_link(std::string& out, std::string_view address, std::string_view integrity) {
  out += "<link rel='stylesheet' href='";
  out += address;
  out += "' integrity='";
  out += integrity;
  out += "' crossorigin='anonymous'>\n";
}

void append_script_link(std::string& out, std::string_view path) {
  out += "    <script type='text/javascript' src='";
  out += single_quoted_value(path);
  out += "'></script>\n";
}

void append_script(std::string& out, const std::string& text) {
  out += "<script>\n";
  out += text;
  out += "\n</script>\n";
}

std::string version_string() {
  if (auto* delegate = App::delegate()) return delegate->version_string();
  // Before the application's delegate exists (tools, tests) the bundle's facts give the same text.
  static const platform::foundation::ApplicationDelegate bundle_facts;
  return bundle_facts.version_string();
}

}  // namespace

std::string BootstrapContainer::THEME_BASE() {
  return App::resources_path() + "/theme_base";
}

std::vector<BootstrapContainer::StylesheetFile> BootstrapContainer::CSS_FILES_BS4() {
  const std::string base = THEME_BASE();
  return {{"all", base + "/bootstrap4/css/bootstrap.min.css"},
          {"all", base + "/bootstrap4/vendor/css/awesome-bootstrap-checkbox.min.css"},
          {"all", base + "/bootstrap4/vendor/css/prism.min.css"},
          {"all", base + "/bootstrap4/vendor/css/zr_base.css"}};
}

// The order is the order of execution: Bootstrap's script needs jQuery to be there already.
std::vector<BootstrapContainer::ScriptFile> BootstrapContainer::JS_FILES_BS4() {
  const std::string base = THEME_BASE();
  return {{base + "/bootstrap4/js/jquery.min.js"},
          {base + "/bootstrap4/js/bootstrap.bundle.min.js"},
          {base + "/bootstrap4/vendor/js/prism.min.js"},
          {base + "/bootstrap4/vendor/js/zr_base.min.js"}};
}

std::string BootstrapContainer::FONTAWESOME() {
  return THEME_BASE() + "/bootstrap4/vendor/font-awesome/css/all.min.css";
}

// Lets icon names of Font Awesome 4 work with the newer style sheet, so it goes along with
// `FONTAWESOME`.
std::string BootstrapContainer::FONTAWESOME_V4SHIM() {
  return THEME_BASE() + "/bootstrap4/vendor/font-awesome/css/v4-shims.min.css";
}

// The part after the question mark selects MathJax's configuration, so this is an address for a
// script element and not a path to read a file from.
std::string BootstrapContainer::MATHJAX() {
  return App::resources_path() + "/js/mathjax/MathJax.js?config=TeX-MML-AM_CHTML";
}

std::string BootstrapContainer::render(std::string_view content) {
  return render(content, RenderOptions::defaults());
}

std::string BootstrapContainer::render(std::string_view content, const RenderOptions& options) {
  std::string stylesheets;
  std::string scripts;
  // An absent format equals neither case, so it goes the way of `NoStyle`: both strings stay empty
  // and the page keeps only its frame.
  if (options.format == RenderFormat::Local) {
    // Where two rules have equal weight the later sheet wins, so in both formats the theme follows
    // the shipped sheets.
    for (const auto& css : CSS_FILES_BS4())
      append_link(stylesheets, css.file, css.media);
    append_link(stylesheets, FONTAWESOME(), "all");
    append_link(stylesheets, FONTAWESOME_V4SHIM(), "all");
    // Asked before the path: when the theme's file is gone the path falls back to the shipped
    // default, which this page then inlines; later pages link it.
    if (Preferences::is_html_using_shipped_theme())
      append_link(stylesheets, Preferences::html_theme_current_path(), "all");
    else
      append_style(stylesheets, file_text(Preferences::html_theme_current_path()), true);
    for (const auto& js : JS_FILES_BS4())
      append_script_link(scripts, js.file);
    if (Preferences::is_mathjax()) append_script_link(scripts, MATHJAX());
  } else if (options.format == RenderFormat::Embedded) {
    for (const auto& css : CSS_FILES_BS4())
      append_style(stylesheets, file_text(css.file), false);
    // The icon sheets name their font files by relative address, which would not resolve from text
    // inlined in the page. Linked, they resolve against the CDN.
    append_cdn_link(stylesheets, FONTAWESOME_CDN, FONTAWESOME_CDN_HASH);
    append_cdn_link(stylesheets, FONTAWESOME_V4SHIM_CDN, FONTAWESOME_V4SHIM_CDN_HASH);
    append_style(stylesheets, file_text(Preferences::html_theme_current_path()), false);
    for (const auto& js : JS_FILES_BS4())
      append_script(scripts, file_text(js.file));
    if (Preferences::is_mathjax()) {
      // No line feed after it: the head's closing tag follows on the same line's end.
      scripts += "<script type='text/javascript' src='";
      scripts += MATHJAX_CDN;
      scripts += "' integrity='";
      scripts += MATHJAX_CDN_HASH;
      scripts += "' crossorigin='anonymous'></script>";
    }
  }
  return container(stylesheets, scripts, options.body_class.value_or(std::string()), content);
}

std::string BootstrapContainer::container(std::string_view stylesheets, std::string_view scripts,
                                          std::string_view body_class, std::string_view content) {
  // The extra 1024 bytes cover the fixed markup of roughly 500 characters plus the version and
  // usual classes. Longer classes only make the string grow once more.
  std::string page;
  page.reserve(content.size() + stylesheets.size() + scripts.size() + 1024);
  page += "<!DOCTYPE html>\n";
  page += "<html lang=\"en\">\n";
  page += "  <head>\n";
  page += "    <meta charset=\"utf-8\">\n";
  page +=
      "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
      "shrink-to-fit=no\">\n";
  page += "    <meta name=\"generator\" content=\"Radodora Markdown ";
  page += platform::html::escape_attribute_value(version_string());
  page += "\">\n";
  page += stylesheets;
  page += "\n";
  // Scripts stand in the head and run before the body is parsed, so one that works on the content
  // has to wait until the document is ready.
  page += scripts;
  page += "\n";
  page += "  </head>\n";
  page += "  <body class=\"";
  page += platform::html::escape_attribute_value(body_class);
  // These attributes start Bootstrap's scroll spy on an element with the id `toc`. None is made
  // here, so the content has to bring it.
  page += "\" data-spy=\"scroll\" data-target=\"#toc\" data-offset=\"175\">\n";
  page += "    <div class=\"container-fluid\">\n";
  page += "      <div class=\"row\">\n";
  page += "        <div class=\"col-sm\" id=\"content_body\">\n";
  page += "          ";
  // Only the first line gets the indentation above; the rest is left alone, since added spaces
  // would show up inside preformatted blocks.
  page += content;
  page += "\n";
  page += "        </div>\n";
  page += "      </div>\n";
  page += "    </div>\n";
  page += "  </body>\n";
  page += "</html>\n";
  return page;
}

}  // namespace HtmlRenderers
