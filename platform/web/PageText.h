#pragma once
// What the web layer does to a page's text before a web view sees it, and how values become
// script text. Plain functions over text, so that they are tested without a browser.
//
// - `rewrite_file_urls`: pages refer to the user's files by "file:" URLs (the image and link
//   filters write them); our pages are served from the page scheme without access to "file:", so
//   such references in tag attributes become absolute paths, which resolve against the page's own
//   address and are served (images) or mapped back to the file (clicked links) by the web layer.
//   Text, comments and the contents of script and style elements are never touched.
// - `with_page_head`: the policy that lets only our own scripts run, as the first element of the
//   head, and the script files the page needs before its own (the bridge's client).
// - `prepared_page`: both, as a page is published for a web view.
// - `script_string_literal`: a value as a single-quoted script string that stands for exactly that
//   text, whatever it holds (quotes, backslashes, line ends, U+2028 and U+2029).

#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

// The text with every "file:" URL in an href, src or poster attribute of a tag replaced by the
// absolute path it names ("file:///a/b.png" and "file://localhost/a/b.png" become "/a/b.png").
// URLs with another host stay as they are.
std::string rewrite_file_urls(std::string_view html);

// The Content-Security-Policy of our pages: scripts only from the page's own origin (the
// application's resources) and Qt's built-in files, no inline script or event handler, no
// plugins, no base element; images, media and frames may also come from the web.
const std::string& page_content_security_policy();

// The page with a policy meta element, then a script element for each of `scripts`, inserted
// right after the head's start tag (before anything else of the head); without a head start tag,
// at the start of the document after its doctype.
std::string with_page_head(std::string_view html, const std::vector<std::string>& scripts);

// The bridge's client script, which a page that talks to the application loads first.
inline constexpr const char* kBridgeClientScript = "qrc:///qtwebchannel/qwebchannel.js";

// The page text as it is published: "file:" references made page addresses, the policy and (with
// the bridge) its client script in the head. The page is taken: a long page's text is let go as
// soon as its rewritten copy is made, so that two copies are held at once, not three.
std::string prepared_page(std::string page, bool with_bridge);

// The text as a single-quoted script string literal (with its quotes).
std::string script_string_literal(std::string_view text);

}  // namespace platform::web
