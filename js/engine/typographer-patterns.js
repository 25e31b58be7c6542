// Makes markdown-it's typographic replacements ("--" to a dash, "..." to an ellipsis, "????" to
// "???") cheap in JavaScriptCore without changing what they produce.
//
// markdown-it's "replacements" core rule shortens runs of four or more "?" and "!" with
// `/([?!]){4,}/g`. JavaScriptCore's compiler refuses a pattern that repeats a capturing group a
// counted number of times, so that pattern runs in the engine's much slower interpreter, for every
// text token holding "--", "..", ",,", "+-", "????" or "!!!!" (most paragraphs of a long note).
//
// The rule below is markdown-it 8.3.1's own, step for step, with that one pattern written as
// `/[?!]{3,}([?!])/g`. Both match exactly the maximal runs of four or more "?"/"!" characters
// (the greedy "{3,}" gives back only the run's last character), and both capture that last
// character, which is what the original's group holds after its last repetition; so every
// replacement is the same. After a markdown-it upgrade, compare this rule with the new one.
//
// Defines the global `radodoraTypographer`:
//   radodoraTypographer.install(md)   puts the rule in place of markdown-it's "replacements"
//   radodoraTypographer.replaceRare(text)  the rewritten chain of replacements (for tests)
var radodoraTypographer = (function () {
  "use strict";

  var RARE_RE = /\+-|\.\.|\?\?\?\?|!!!!|,,|--/;
  var SCOPED_ABBR_TEST_RE = /\((c|tm|r|p)\)/i;
  var SCOPED_ABBR_RE = /\((c|tm|r|p)\)/ig;
  var SCOPED_ABBR = { c: "\u00A9", r: "\u00AE", p: "\u00A7", tm: "\u2122" };

  function replaceFn(match, name) {
    return SCOPED_ABBR[name.toLowerCase()];
  }

  function replaceRare(text) {
    return text
      .replace(/\+-/g, "\u00B1")
      .replace(/\.{2,}/g, "\u2026").replace(/([?!])\u2026/g, "$1..")
      .replace(/[?!]{3,}([?!])/g, "$1$1$1").replace(/,{2,}/g, ",")
      .replace(/(^|[^-])---([^-]|$)/mg, "$1\u2014$2")
      .replace(/(^|\s)--(\s|$)/mg, "$1\u2013$2")
      .replace(/(^|[^-\s])--([^-\s]|$)/mg, "$1\u2013$2");
  }

  function eachText(inlineTokens, fn) {
    var i, token, insideAutolink = 0;
    for (i = inlineTokens.length - 1; i >= 0; i--) {
      token = inlineTokens[i];
      if (token.type === "text" && !insideAutolink) fn(token);
      if (token.type === "link_open" && token.info === "auto") insideAutolink--;
      if (token.type === "link_close" && token.info === "auto") insideAutolink++;
    }
  }

  function replaceScopedTokens(token) {
    token.content = token.content.replace(SCOPED_ABBR_RE, replaceFn);
  }

  function replaceRareTokens(token) {
    if (RARE_RE.test(token.content)) token.content = replaceRare(token.content);
  }

  function replace(state) {
    var blkIdx;
    if (!state.md.options.typographer) return;
    for (blkIdx = state.tokens.length - 1; blkIdx >= 0; blkIdx--) {
      if (state.tokens[blkIdx].type !== "inline") continue;
      if (SCOPED_ABBR_TEST_RE.test(state.tokens[blkIdx].content)) {
        eachText(state.tokens[blkIdx].children, replaceScopedTokens);
      }
      if (RARE_RE.test(state.tokens[blkIdx].content)) {
        eachText(state.tokens[blkIdx].children, replaceRareTokens);
      }
    }
  }

  return {
    install: function (md) {
      md.core.ruler.at("replacements", replace);
    },
    replaceRare: replaceRare,
  };
})();
