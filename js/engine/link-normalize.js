// Makes markdown-it's normalisation of link addresses ("normalizeLink" for the href, and
// "normalizeLinkText" for the text of an address shown as a link) cheap in JavaScriptCore without
// changing what it gives.
//
// markdown-it 8.3.1 runs every address of every link through mdurl's parse and format, punycode
// and mdurl's encode (or decode). Each takes a few dozen small objects and strings, and mdurl's
// encode appends one character at a time: in JavaScriptCore each append is a rope cell of its
// own, so a note with many links made several hundred megabytes of garbage that the engine keeps
// until it has allocated a multiple of everything it holds (a 5 MB working note: 180 MiB of its
// 490 MiB, its page build's peak 1.6 times node's). Most addresses are plain ones that all of that
// gives back unchanged; those are answered at once, every other address goes through markdown-it's
// own function.
//
// A plain address is one of:
// - "http:", "https:" or "ftp:" (any case), "//", a host of labels of letters, digits, "_", "+"
//   and "-", each at most 63 long, joined by ".", 255 at most in all, none beginning with "xn--"
//   (any case), then nothing or one of "/?#" and characters of [A-Za-z0-9;/?:&=+$,-_.!~*'()#];
// - or, with no ":" at all, not beginning with "//", only characters of [A-Za-z0-9;/?&=+$,-_.!~*'()#].
// For such an address, step by step:
// - mdurl's parse (with slashes denoting a host) trims nothing (no white space); takes the scheme
//   (letters up to the first ":") and the "//"; finds no "@" (none is allowed), so no user; ends
//   the host at its first "/", "?" or "#" (no other character that ends a host is allowed in it),
//   finds no port (no ":" in the host) and no "[...]", keeps every label (each matches its label
//   pattern) and the host (not longer than 255); splits the rest into path, query and fragment at
//   the first "#" and the first "?" before it. Without a scheme it finds no host (no "//" first).
//   Its format joins scheme, "//", host, path, query and fragment again: the address itself.
// - punycode's toASCII leaves a host of printable ASCII without "@" as it is (its labels are split
//   at "." and joined again); toUnicode also, since no label begins with "xn--".
// - mdurl's encode keeps letters, digits and ";/?:@&=+$,-_.!~*'()#", and escapes "%" only where
//   no "%" is; its decode changes only "%" escapes, and there are none.
// So both functions give the address back as it stands.
//
// After a markdown-it or mdurl upgrade, check these steps against the new code; a renderer test
// holds both functions against markdown-it's own over fixed and random addresses.
//
// Defines the global `radodoraLinkNormalize`:
//   radodoraLinkNormalize.install(md)   puts both functions in place of the instance's own
//   radodoraLinkNormalize.isPlain(url)  whether an address is answered at once (for tests)
var radodoraLinkNormalize = (function () {
  "use strict";

  // The host is the first group: it ends where the first "/", "?" or "#" begins the rest.
  var ABSOLUTE = /^(?:https?|ftp):\/\/((?:[A-Za-z0-9_+-]{0,63}\.)*[A-Za-z0-9_+-]{0,63})(?:[\/?#][A-Za-z0-9;\/?:&=+$,\-_.!~*'()#]*)?$/i;
  var RELATIVE = /^(?!\/\/)[A-Za-z0-9;\/?&=+$,\-_.!~*'()#]*$/;
  var PUNYCODE_LABEL = /(?:\/\/|\.)xn--/i;
  var MAX_HOST = 255;

  function isPlain(url) {
    if (typeof url !== "string") return false;
    if (RELATIVE.test(url)) return true;
    var absolute = ABSOLUTE.exec(url);
    if (!absolute || PUNYCODE_LABEL.test(url)) return false;
    return absolute[1].length <= MAX_HOST;
  }

  return {
    isPlain: isPlain,
    install: function (md) {
      var normalizeLink = md.normalizeLink;
      var normalizeLinkText = md.normalizeLinkText;
      md.normalizeLink = function (url) {
        return isPlain(url) ? url : normalizeLink.call(this, url);
      };
      md.normalizeLinkText = function (url) {
        return isPlain(url) ? url : normalizeLinkText.call(this, url);
      };
    },
  };
})();
