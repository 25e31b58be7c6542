#pragma once
// What a caller asks of a page: the head's format, whether local images go into the page itself,
// and the body's classes (always written by the page assembly before the page is wrapped).

#include <optional>
#include <string>

// `Local`: the preview and the pages loaded off-screen link the application's own files where they
// lie. `Embedded`: a page that stands alone (the HTML export, the file given to a sharing
// service). `NoStyle`: a bare page (the plain HTML export).
enum class RenderFormat { Local, Embedded, NoStyle };

struct RenderOptions {
  // Nothing stands for a record without a format, which gives the bare page.
  std::optional<RenderFormat> format;
  // Absent reads as false.
  std::optional<bool> embed_local_images;
  std::optional<std::string> body_class;

  // What a caller that passes no options gets.
  static RenderOptions defaults() { return RenderOptions{RenderFormat::Local, {}, {}}; }
};
