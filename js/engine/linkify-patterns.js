// Makes linkify-it's search for links without a scheme fast in JavaScriptCore without changing
// what it finds.
//
// linkify-it finds "www.example.com/x" with one large pattern, `text.match(re.link_no_ip_fuzzy)`
// (or `re.link_fuzzy`), tried at every position of the text. JavaScriptCore runs that pattern
// tens of times slower than node: its compiler gives up on a pattern with more than one group
// repeated by "+", and the pattern's groups are built from a large "letter" sub-pattern (a
// look-ahead over every punctuation class, then four ways to take one character) that makes each
// repeated step costly. Three rewrites, each exact, remove that work:
//
// 1. Where a match may start. A host's first label is one or more characters that are neither a
//    full stop, a space, a control character nor one of "><｜", followed by a full stop; the one
//    character (two for a surrogate pair) before the host is where a match starts. Only positions
//    from two characters before such a run up to its full stop are tried, in increasing order,
//    each with the pattern anchored there (the sticky flag). An anchored try does exactly what the
//    original search does when it reaches that position, and no match can start elsewhere, so the
//    first success is the original's leftmost match, with the same groups.
// 2. The letter. Its look-ahead only ever guards its first alternative (one character outside the
//    surrogates), which makes that alternative one negated character class; of its other three
//    alternatives only the surrogate pair can match in text whose surrogates are all paired.
//    Text holding an unpaired surrogate (which a note read from UTF-8 never does) is searched with
//    the original pattern as it stands.
// 3. Repetition. "(?:X)+" matches exactly what "(?:X)(?:X)*" matches, trying the same
//    alternatives in the same order, when X captures nothing; groups that capture stay as written.
//
// Defines the global `radodoraLinkifyPatterns`:
//   radodoraLinkifyPatterns.install(linkify)    rewrites the instance's fuzzy link patterns
//   radodoraLinkifyPatterns.wrap(pattern, re)   the rewritten form of one pattern (for tests)
//   radodoraLinkifyPatterns.unrollPlusGroups(source)
var radodoraLinkifyPatterns = (function () {
  "use strict";

  var UNPAIRED_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?:[^\uD800-\uDBFF]|^)[\uDC00-\uDFFF]/;
  var NAMES = ["link_fuzzy", "link_no_ip_fuzzy"];

  function classBody(cls) {
    if (cls.charAt(0) !== "[" || cls.charAt(cls.length - 1) !== "]" || cls.charAt(1) === "^")
      throw new Error("linkify: unexpected character class " + cls.slice(0, 16));
    return cls.slice(1, -1);
  }

  // Rewrites every "(?:X)+" and "(?:X)+?" whose X captures nothing.
  function unrollPlusGroups(source) {
    var pos = 0;
    function sequence(insideGroup) {
      var out = "";
      var captures = false;
      while (pos < source.length) {
        var c = source.charAt(pos);
        if (c === "\\") {
          out += source.substr(pos, 2);
          pos += 2;
        } else if (c === "[") {
          var start = pos++;
          while (pos < source.length && source.charAt(pos) !== "]")
            pos += source.charAt(pos) === "\\" ? 2 : 1;
          pos++;
          out += source.slice(start, pos);
        } else if (c === ")") {
          if (!insideGroup) throw new Error("linkify: unbalanced pattern");
          return { text: out, captures: captures };
        } else if (c === "(") {
          var head = "(";
          var capturing = true;
          pos++;
          if (source.charAt(pos) === "?") {
            var kind = /^\?(?::|=|!|<=|<!)/.exec(source.slice(pos, pos + 3));
            if (!kind) throw new Error("linkify: unexpected group");
            head += kind[0];
            pos += kind[0].length;
            capturing = false;
          }
          var inner = sequence(true);
          pos++;
          var group = head + inner.text + ")";
          var groupCaptures = capturing || inner.captures;
          captures = captures || groupCaptures;
          if (source.charAt(pos) === "+" && head === "(?:" && !groupCaptures) {
            var lazy = source.charAt(pos + 1) === "?";
            pos += lazy ? 2 : 1;
            out += group + group + (lazy ? "*?" : "*");
          } else {
            out += group;
          }
        } else {
          out += c;
          pos++;
        }
      }
      if (insideGroup) throw new Error("linkify: unbalanced pattern");
      return { text: out, captures: captures };
    }
    return sequence(false).text;
  }

  // The letter for text whose surrogates are all paired (see 2 above).
  function pairedTextLetter(re) {
    var separators = "[><\uff5c]";
    var bmpPunctuation = re.src_P.slice(0, re.src_P.indexOf("]|") + 1);
    var firstAny = "[\\0-\\uD7FF\\uE000-\\uFFFF]|";
    if (re.src_pseudo_letter !== "(?:(?!" + separators + "|" + re.src_ZPCc + ")" + re.src_Any + ")" ||
        re.src_ZPCc !== re.src_Z + "|" + re.src_P + "|" + re.src_Cc ||
        re.src_Any.indexOf(firstAny) !== 0 || bmpPunctuation.length < 3)
      return null;  // another linkify-it: keep its patterns as they are
    return "(?:[^" + classBody(separators) + classBody(re.src_Z) + classBody(bmpPunctuation) +
           classBody(re.src_Cc) + "\\uD800-\\uDFFF]|[\\uD800-\\uDBFF][\\uDC00-\\uDFFF])";
  }

  function wrap(pattern, re) {
    var letter = pairedTextLetter(re);
    if (letter === null) return pattern;
    var source = unrollPlusGroups(pattern.source.split(re.src_pseudo_letter).join(letter));
    var flags = pattern.flags.replace(/[gy]/g, "");
    var anchored = new RegExp(source, flags + "y");
    var runs = new RegExp("[^.><\uff5c" + classBody(re.src_Z) + classBody(re.src_Cc) + "]+\\.", "g");

    function match(text) {
      text = String(text);
      if (UNPAIRED_SURROGATE.test(text)) return text.match(pattern);
      var tried = -1;
      var run;
      runs.lastIndex = 0;
      while ((run = runs.exec(text)) !== null) {
        var dot = runs.lastIndex - 1;
        for (var start = Math.max(run.index - 2, tried + 1, 0); start < dot; start++) {
          anchored.lastIndex = start;
          var m = anchored.exec(text);
          if (m !== null) {
            // The same record the original search gives: index, groups, input.
            return m;
          }
        }
        tried = Math.max(tried, dot - 1);
      }
      return null;
    }

    var wrapper = {
      original: pattern,
      source: pattern.source,
      flags: pattern.flags,
      exec: function (text) { return match(text); },
      test: function (text) { return match(text) !== null; },
    };
    wrapper[Symbol.match] = match;
    return wrapper;
  }

  function rewrite(linkify) {
    var re = linkify.re;
    NAMES.forEach(function (name) {
      if (re[name] instanceof RegExp) re[name] = wrap(re[name], re);
    });
  }

  // The instance compiles its patterns anew whenever its schemas or domains change.
  function install(linkify) {
    rewrite(linkify);
    ["set", "add", "tlds"].forEach(function (method) {
      var original = linkify[method];
      if (typeof original !== "function") return;
      linkify[method] = function () {
        var result = original.apply(this, arguments);
        rewrite(this);
        return result;
      };
    });
    return linkify;
  }

  return { install: install, wrap: wrap, unrollPlusGroups: unrollPlusGroups };
})();
