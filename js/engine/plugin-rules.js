// Makes two markdown-it plugins' core rules take time in proportion to the note, without changing
// what they produce but in one place: the words before a task box, which the checkbox plugin drops.
//
// - markdown-it-footnote 3.0.1's "footnote_tail" appends each footnote's tokens to the token list
//   with `state.tokens = state.tokens.concat(tokens)`: a copy of the whole list per footnote, so a
//   long note with many footnotes takes time and memory with the square of its length (a 1 MB
//   note, seconds and hundreds of megabytes). The rule below is the plugin's own, step for step,
//   with the tokens pushed onto the list instead (an array argument of concat is spread, anything
//   else appended as one element; so here).
// - markdown-it-checkbox 1.1.0's "checkbox" replaces each child of an inline token by its
//   replacement with `arrayReplaceAt`, a new array per child, from the last child to the first.
//   The rule below makes the same replacements in the same order (so the checkbox ids, which count
//   on from one render to the next, are the same) and builds the new children once per token.
//   Its options are the plugin's, given again to `install` (the plugin keeps them to itself).
//   One change to what the plugin makes: the plugin replaces a text with the box and the words
//   after it, so a sentence's words before a box ("Buy milk [x] done") were lost from the page.
//   Here they stay, as a text of their own before the box. A text that begins with its box gets
//   exactly the plugin's tokens.
//
// After an upgrade of either plugin, compare its rule with the one here.
//
// Defines the global `radodoraPluginRules`:
//   radodoraPluginRules.install(md, checkboxOptions)  puts both rules in place of the plugins'
//                                                      (after md.use of both plugins)
var radodoraPluginRules = (function () {
  "use strict";

  function pushAll(list, tokens) {
    var k;
    if (Array.isArray(tokens)) {
      for (k = 0; k < tokens.length; k++) list.push(tokens[k]);
    } else {
      list.push(tokens);
    }
  }

  // markdown-it-footnote 3.0.1: glue footnote tokens to the end of the token stream.
  function footnoteTail(state) {
    var i, l, j, t, lastParagraph, list, token, tokens, current, currentLabel,
        insideRef = false,
        refTokens = {};

    if (!state.env.footnotes) { return; }

    state.tokens = state.tokens.filter(function (tok) {
      if (tok.type === "footnote_reference_open") {
        insideRef = true;
        current = [];
        currentLabel = tok.meta.label;
        return false;
      }
      if (tok.type === "footnote_reference_close") {
        insideRef = false;
        // prepend ':' to avoid conflict with Object.prototype members
        refTokens[":" + currentLabel] = current;
        return false;
      }
      if (insideRef) { current.push(tok); }
      return !insideRef;
    });

    if (!state.env.footnotes.list) { return; }
    list = state.env.footnotes.list;

    token = new state.Token("footnote_block_open", "", 1);
    state.tokens.push(token);

    for (i = 0, l = list.length; i < l; i++) {
      token      = new state.Token("footnote_open", "", 1);
      token.meta = { id: i, label: list[i].label };
      state.tokens.push(token);

      if (list[i].tokens) {
        tokens = [];

        token          = new state.Token("paragraph_open", "p", 1);
        token.block    = true;
        tokens.push(token);

        token          = new state.Token("inline", "", 0);
        token.children = list[i].tokens;
        token.content  = "";
        tokens.push(token);

        token          = new state.Token("paragraph_close", "p", -1);
        token.block    = true;
        tokens.push(token);

      } else if (list[i].label) {
        tokens = refTokens[":" + list[i].label];
      }

      pushAll(state.tokens, tokens);
      if (state.tokens[state.tokens.length - 1].type === "paragraph_close") {
        lastParagraph = state.tokens.pop();
      } else {
        lastParagraph = null;
      }

      t = list[i].count > 0 ? list[i].count : 1;
      for (j = 0; j < t; j++) {
        token      = new state.Token("footnote_anchor", "", 0);
        token.meta = { id: i, subId: j, label: list[i].label };
        state.tokens.push(token);
      }

      if (lastParagraph) {
        state.tokens.push(lastParagraph);
      }

      token = new state.Token("footnote_close", "", -1);
      state.tokens.push(token);
    }

    token = new state.Token("footnote_block_close", "", -1);
    state.tokens.push(token);
  }

  // markdown-it-checkbox 1.1.0, with the plugin's options and a count of its own, keeping the text
  // before a box.
  function checkboxRule(options) {
    var lastId = 0;
    var settings = { divWrap: false, divClass: "checkbox", idPrefix: "checkbox" };
    Object.keys(options || {}).forEach(function (key) { settings[key] = options[key]; });
    var pattern = /\[(X|\s|\_|\-)\]\s(.*)/i;

    function createTokens(before, checked, label, Token) {
      var id, nodes, token;
      nodes = [];
      if (before.length > 0) {
        token = new Token("text", "", 0);
        token.content = before;
        nodes.push(token);
      }
      if (settings.divWrap) {
        token = new Token("checkbox_open", "div", 1);
        token.attrs = [["class", settings.divClass]];
        nodes.push(token);
      }
      id = settings.idPrefix + lastId;
      lastId += 1;
      token = new Token("checkbox_input", "input", 0);
      token.attrs = [["type", "checkbox"], ["id", id]];
      if (checked === true) {
        token.attrs.push(["checked", "true"]);
      }
      nodes.push(token);
      token = new Token("label_open", "label", 1);
      token.attrs = [["for", id]];
      nodes.push(token);
      token = new Token("text", "", 0);
      token.content = label;
      nodes.push(token);
      nodes.push(new Token("label_close", "label", -1));
      if (settings.divWrap) {
        nodes.push(new Token("checkbox_close", "div", -1));
      }
      return nodes;
    }

    function splitTextToken(original, Token) {
      var checked, label, matches, text, value;
      text = original.content;
      matches = text.match(pattern);
      if (matches === null) {
        return original;
      }
      checked = false;
      value = matches[1];
      label = matches[2];
      if (value === "X" || value === "x") {
        checked = true;
      }
      return createTokens(text.slice(0, matches.index), checked, label, Token);
    }

    return function (state) {
      var blockTokens, i, j, l, tokens, replaced, changed, children;
      blockTokens = state.tokens;
      l = blockTokens.length;
      for (j = 0; j < l; j++) {
        if (blockTokens[j].type !== "inline") continue;
        tokens = blockTokens[j].children;
        replaced = new Array(tokens.length);
        changed = false;
        for (i = tokens.length - 1; i >= 0; i--) {
          replaced[i] = splitTextToken(tokens[i], state.Token);
          if (replaced[i] !== tokens[i]) changed = true;
        }
        if (!changed) continue;
        children = [];
        for (i = 0; i < replaced.length; i++) pushAll(children, replaced[i]);
        blockTokens[j].children = children;
      }
    };
  }

  return {
    install: function (md, checkboxOptions) {
      md.core.ruler.at("footnote_tail", footnoteTail);
      md.core.ruler.at("checkbox", checkboxRule(checkboxOptions));
    },
  };
})();
