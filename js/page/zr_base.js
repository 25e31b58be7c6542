// The page script of rendered notes and folder pages. The application calls its six global
// functions on the page in the preview's main frame:
//
//   headers()                   the page's headings, [{tag: "H2", content: "Usage", id: "usage"}]
//   background_color()          the page's background as "#rrggbb", remembered between loads
//   scroll_to_line(line)        scrolls to the block rendered from that source line
//   scroll_to_anchor(anchor)    scrolls to the element that "#id" names
//   enable_preview_noscroll()   folder tiles stop scrolling on their own
//   disable_preview_noscroll()  folder tiles scroll again
//
// Everything here reads the page; nothing is sent anywhere.
(function (global) {
  "use strict";

  var NOSCROLL_CLASS = "preview_noscroll";

  function contentRoot() {
    return document.getElementById("content_body") || document.body;
  }

  function headers() {
    var root = contentRoot();
    if (!root) return [];
    var list = [];
    var nodes = root.querySelectorAll("h1, h2, h3, h4, h5, h6");
    for (var i = 0; i < nodes.length; i++) {
      var h = nodes[i];
      if (!h.id) continue; // only headings that can be scrolled to
      list.push({ tag: h.tagName.toUpperCase(), content: h.textContent.trim(), id: h.id });
    }
    return list;
  }

  function twoHex(n) {
    var s = Math.max(0, Math.min(255, Math.round(n))).toString(16);
    return s.length < 2 ? "0" + s : s;
  }

  // "rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)" to its parts; null for anything else.
  function parseRgb(text) {
    var m = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/.exec(text);
    if (!m) return null;
    return { r: +m[1], g: +m[2], b: +m[3], a: m[4] === undefined ? 1 : +m[4] };
  }

  // The first opaque background from the body up; white when every element is transparent.
  function background_color() {
    var element = document.body;
    while (element) {
      var c = parseRgb(global.getComputedStyle(element).backgroundColor || "");
      if (c && c.a > 0) {
        var hex = "#" + twoHex(c.r) + twoHex(c.g) + twoHex(c.b);
        document.documentElement.style.setProperty("--zr-page-background", hex);
        return hex;
      }
      element = element.parentElement;
    }
    return "#ffffff";
  }

  function scrollTo(element) {
    if (!element) return false;
    element.scrollIntoView({ block: "start" });
    return true;
  }

  // Blocks carry the line of their first source line (counted from 0); the block whose line is the
  // greatest not after the given one is the one that holds it.
  function scroll_to_line(line) {
    var wanted = parseInt(line, 10);
    if (isNaN(wanted)) return false;
    var nodes = contentRoot().querySelectorAll("[data-source-line]");
    var best = null;
    var bestLine = -1;
    for (var i = 0; i < nodes.length; i++) {
      var at = parseInt(nodes[i].getAttribute("data-source-line"), 10);
      if (isNaN(at) || at > wanted) continue;
      if (at >= bestLine) {
        best = nodes[i];
        bestLine = at;
      }
    }
    if (!best && nodes.length > 0) best = nodes[0];
    return scrollTo(best);
  }

  function scroll_to_anchor(anchor) {
    var id = String(anchor || "");
    if (id.charAt(0) === "#") id = id.slice(1);
    if (!id) return false;
    var element = document.getElementById(id);
    if (!element) {
      try {
        element = document.getElementById(decodeURIComponent(id));
      } catch (e) {
        element = null;
      }
    }
    return scrollTo(element);
  }

  function enable_preview_noscroll() {
    document.body.classList.add(NOSCROLL_CLASS);
    return true;
  }

  function disable_preview_noscroll() {
    document.body.classList.remove(NOSCROLL_CLASS);
    return true;
  }

  global.headers = headers;
  global.background_color = background_color;
  global.scroll_to_line = scroll_to_line;
  global.scroll_to_anchor = scroll_to_anchor;
  global.enable_preview_noscroll = enable_preview_noscroll;
  global.disable_preview_noscroll = disable_preview_noscroll;
})(this);
