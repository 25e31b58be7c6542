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
// and the off-screen page of prints and exports asks math_state() (see below) before it is used.
//
// In the preview the page also talks back through the application's bridge object, reached over
// Qt's web channel (its client, qwebchannel.js, comes before this script in such pages) and kept
// as window.Cocoa with its calls log(text), checkboxClicked(line, answer) and pagePainted():
//
// - a click on a task box asks the application to toggle the box's line in the note; when the
//   answer is not yes (another line, a note changed meanwhile, a folder page) the box goes back
//   to the state the note has;
// - links to a fragment of the page itself scroll inside the page;
// - once the first frame with the page's content has been painted, the page says so, once (the
//   application holds back work that would keep that frame off the screen until then).
//
// Pages without the bridge (exports opened in a browser) keep their boxes as the reader sets them.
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

  // ---- Source lines of task boxes -----------------------------------------------------------

  function closest(element, selector) {
    while (element && element.nodeType === 1) {
      if (element.matches(selector)) return element;
      element = element.parentElement;
    }
    return null;
  }

  function markOf(element) {
    var line = parseInt(element.getAttribute("data-source-line"), 10);
    return isNaN(line) ? null : line;
  }

  // A box in a table sits on its row's line: the header row is the table's first line, the
  // delimiter row the next, the body rows follow.
  function tableLine(box) {
    var cell = closest(box, "td, th");
    var table = cell && closest(cell, "table");
    if (!table || !table.hasAttribute("data-source-line")) return null;
    var row = cell.parentElement;
    var index = row.rowIndex;
    return markOf(table) + (index === 0 ? 0 : index + 1);
  }

  // The line of the note (rendered text, counted from 0) that holds the box: the line of the
  // nearest mark at or before the box in the document, plus the line breaks of the text between
  // that mark's start and the box. Null when no mark comes before it.
  function boxLine(box) {
    var fromTable = tableLine(box);
    if (fromTable !== null) return fromTable;
    var marks = contentRoot().querySelectorAll("[data-source-line]");
    var mark = null;
    for (var i = 0; i < marks.length; i++) {
      var position = marks[i].compareDocumentPosition(box);
      var before = position & Node.DOCUMENT_POSITION_FOLLOWING;
      var contains = position & Node.DOCUMENT_POSITION_CONTAINED_BY;
      if (before || contains) mark = marks[i];
      else break;
    }
    if (!mark) return null;
    var line = markOf(mark);
    if (line === null) return null;
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, null);
    walker.currentNode = mark;
    var text = walker.nextNode();
    while (text && text.compareDocumentPosition(box) & Node.DOCUMENT_POSITION_FOLLOWING) {
      var value = text.nodeValue;
      for (var k = value.indexOf("\n"); k !== -1; k = value.indexOf("\n", k + 1))
        line++;
      text = walker.nextNode();
    }
    return line;
  }

  // ---- Mathematics -----------------------------------------------------------------------------

  // Whether the page's mathematics is typeset, for the off-screen page of prints and exports,
  // which must never be printed or archived with the TeX source showing:
  //   "none"     the page links no typesetter
  //   "pending"  the typesetter is still loading or typesetting
  //   "done"     the first typesetting has ended, its fonts are loaded and its message is gone
  //   "failed"   the page links the typesetter, but it never ran
  var mathEnded = false;

  function typesetterScript() {
    return document.querySelector("script[src*='/js/mathjax/MathJax.js']");
  }

  function watchMath() {
    var mj = global.MathJax;
    if (!mj || !mj.Hub || !mj.Hub.Register) return;
    // A hook registered after the signal runs at once.
    mj.Hub.Register.StartupHook("End", function () {
      mathEnded = true;
    });
  }

  // Whether a font face of the page is still loading. The faces are asked, not the set's own
  // status: on a busy machine that status was seen to stay "loading" for good with every face
  // loaded or never asked for, and a print or export then waited out its limit and failed. The
  // page is laid out first, so that the faces its newest text needs have begun to load.
  function fontsLoading() {
    if (!document.fonts || typeof document.fonts.forEach !== "function") return false;
    if (document.body) void document.body.offsetHeight;
    var loading = false;
    document.fonts.forEach(function (face) {
      if (face.status === "loading") loading = true;
    });
    return loading;
  }

  function math_state() {
    if (!typesetterScript()) return "none";
    var mj = global.MathJax;
    if (!mj || !mj.Hub) return document.readyState === "complete" ? "failed" : "pending";
    if (!mathEnded) return "pending";
    if (fontsLoading()) return "pending";
    var message = document.getElementById("MathJax_Message");
    if (message && message.parentNode && global.getComputedStyle(message).display !== "none")
      return "pending";
    return "done";
  }

  // ---- The bridge ------------------------------------------------------------------------------

  var bridge = null;

  function hasTransport() {
    return typeof global.qt !== "undefined" && global.qt && global.qt.webChannelTransport;
  }

  function connectBridge() {
    if (!hasTransport() || typeof global.QWebChannel !== "function") return;
    new global.QWebChannel(global.qt.webChannelTransport, function (channel) {
      var cocoa = channel.objects.Cocoa;
      if (!cocoa) return;
      bridge = Object.freeze({
        log: function (text) {
          cocoa.log(String(text));
        },
        checkboxClicked: function (line, answer) {
          cocoa.checkboxClicked(line, function (result) {
            if (answer) answer(result);
          });
        },
        pagePainted: function () {
          if (typeof cocoa.pagePainted === "function") cocoa.pagePainted();
        },
      });
      global.Cocoa = bridge;
      reportPainted();
    });
  }

  // ---- The first frame -------------------------------------------------------------------------

  // The page says once that a frame with its content has been painted, at the first of two signs:
  // the engine's own timing of its first contentful paint (during a long page's parse it comes
  // long before the document is whole), or a task queued from the animation frame after the
  // parse, which runs once the frame showing the parsed document has been painted and handed on
  // (a page with nothing to show has no contentful paint). The bridge may connect before or after
  // that: whichever comes second reports.
  var painted = false;
  var paintReported = false;

  function reportPainted() {
    if (!painted || paintReported || !bridge) return;
    paintReported = true;
    bridge.pagePainted();
  }

  function framePainted() {
    painted = true;
    reportPainted();
  }

  function watchFrameAfterParse() {
    if (typeof global.requestAnimationFrame !== "function") return;
    global.requestAnimationFrame(function () {
      global.setTimeout(framePainted, 0);
    });
  }

  function watchContentfulPaint() {
    if (typeof global.PerformanceObserver !== "function") return;
    try {
      new global.PerformanceObserver(function (list, observer) {
        if (!list.getEntriesByName("first-contentful-paint").length) return;
        observer.disconnect();
        framePainted();
      }).observe({ type: "paint", buffered: true });
    } catch (e) {
      // An engine without paint timing: the frame after the parse reports.
    }
  }

  function isTaskBox(element) {
    return (
      element &&
      element.tagName === "INPUT" &&
      element.type === "checkbox" &&
      contentRoot().contains(element)
    );
  }

  function boxChanged(event) {
    var box = event.target;
    if (!isTaskBox(box) || !hasTransport()) return;
    var wanted = box.checked;
    var revert = function () {
      box.checked = !wanted;
    };
    var line = boxLine(box);
    if (line === null || !bridge) {
      revert();
      return;
    }
    bridge.checkboxClicked(line, function (answer) {
      if (answer !== true) revert();
    });
  }

  // A link to a fragment of this page scrolls here; the application never sees it.
  function linkClicked(event) {
    if (event.defaultPrevented || event.button !== 0) return;
    var link = closest(event.target, "a[href]");
    if (!link) return;
    var href = link.getAttribute("href");
    if (!href || href.charAt(0) !== "#" || href.length < 2) return;
    event.preventDefault();
    scroll_to_anchor(href);
  }

  // An item that starts with a task box shows the box where its bullet would be. The style sheet
  // cannot pick such an item by what it holds, so the page marks it once it is parsed. An item
  // whose words come before its box keeps its bullet (the selector's first child counts elements
  // only, not the words).
  var TASK_ITEM_CLASS = "task_list_item";

  function hasWordsBefore(element) {
    for (var node = element.previousSibling; node; node = node.previousSibling) {
      if (node.nodeType === Node.TEXT_NODE && /\S/.test(node.nodeValue)) return true;
    }
    return false;
  }

  function markTaskItems() {
    var boxes = contentRoot().querySelectorAll("li > .checkbox.abc-checkbox:first-child");
    for (var i = 0; i < boxes.length; i++) {
      if (!hasWordsBefore(boxes[i])) boxes[i].parentNode.classList.add(TASK_ITEM_CLASS);
    }
  }

  function pageParsed() {
    markTaskItems();
    // The typesetter's script comes after this one in the head: it has run by now.
    watchMath();
    watchFrameAfterParse();
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", pageParsed);
  } else {
    pageParsed();
  }
  watchContentfulPaint();
  document.addEventListener("change", boxChanged, true);
  document.addEventListener("click", linkClicked);
  connectBridge();

  global.headers = headers;
  global.background_color = background_color;
  global.scroll_to_line = scroll_to_line;
  global.scroll_to_anchor = scroll_to_anchor;
  global.enable_preview_noscroll = enable_preview_noscroll;
  global.disable_preview_noscroll = disable_preview_noscroll;
  global.math_state = math_state;
})(this);
