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
// Text without any surrogate (most notes) gets a further form that keeps the compiled code from
// running out of room for its repeated groups: each step of a repeated group keeps a record for
// backtracking, and when a match needs more records than the engine keeps room for it starts again
// in the engine's slow interpreter, which maps and unmaps memory once per link ("www.example.com"
// was enough). Two more rewrites, each exact on such text, remove most of those steps:
//
// 4. A host label followed by its full stop, "(?:label)\.", where a label is "xn--" and up to 59
//    of [a-z0-9-], one letter, or a letter, up to 61 of (letter or "-" not followed by "-"), and a
//    letter. Every alternative must end at the label's full stop, which no label character is, so
//    which alternative matches never changes the rest of the match. The last two together are: a
//    letter, then optionally up to 61 of (letter or "-") and a letter, with no "--" in the run of
//    letters and hyphens that starts there (that run is the label itself whenever the full stop
//    follows). Letters and "letter or -" are single character classes here, so no group repeats.
// 5. The path, which ends the pattern: its repeated group is tried alternative by alternative and
//    nothing after it can fail, so it never backtracks and takes the first alternative that matches
//    at each step. Its first alternative is one character of a class, and a "-" is always taken
//    by the alternative "\-+" (no alternative before it starts with "-"); taking a whole run of
//    that class and "-" in one step ends at the same place as taking it step by step.
//
//    Both classes are read off the original fragments, character by character, with the pattern's
//    own flags, so they hold exactly the characters the fragments accept.
//
// Two more patterns are tried at every position of every paragraph and text run, and both begin
// with a large class in JavaScriptCore's slowest form (a look-ahead, then one of dozens of ranges or
// a surrogate pair) that no quick scan for a first character can skip:
//
// 6. `re.schema_test`, "(^|(?!_)(?:[><｜]|<separator, punctuation or control>))(<schema names>)"
//    with "i", asks whether a schema name ("http:", "//", ...) stands at the start of the text or
//    after one of those characters, which take one code unit or a surrogate pair. Every name holds
//    a character below U+0080 that is not a letter (":" or "/"), which no other character matches
//    under "i"; a match therefore starts at most two units before a name that starts at most the
//    name's offset of that character before one of its occurrences. Only those positions are
//    tried, with the pattern anchored there; the answer is the original's. A name without such a
//    character keeps the original pattern.
// 7. `re.pretest`, "(<schema_test>)|(<host_fuzzy_test>)|@" with "i", only ever asked whether it
//    matches anywhere: that holds exactly when the text holds "@", or a schema as in 6, or a
//    match of `re.host_fuzzy_test` (whose first character is one of a few, which the engine finds
//    quickly), so it asks those three.
//
// Defines the global `radodoraLinkifyPatterns`:
//   radodoraLinkifyPatterns.install(linkify)    rewrites the instance's fuzzy link patterns and
//                                               its check of links after "http:" (`re.http`)
//   radodoraLinkifyPatterns.wrap(pattern, re)   the rewritten form of one pattern (for tests)
//   radodoraLinkifyPatterns.wrapHttp(re)        the rewritten `re.http` (for tests)
//   radodoraLinkifyPatterns.wrapSchemaTest(linkify)   the rewritten `re.schema_test`, or null
//   radodoraLinkifyPatterns.wrapPretest(re, schemaTest) the rewritten `re.pretest` given the
//                                               former, or null (both for tests)
//   radodoraLinkifyPatterns.unrollPlusGroups(source)
var radodoraLinkifyPatterns = (function () {
  "use strict";

  var ANY_SURROGATE = /[\uD800-\uDFFF]/;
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
    return "(?:" + BMP_LETTER_START + classBody(separators) + classBody(re.src_Z) +
           classBody(bmpPunctuation) + classBody(re.src_Cc) + BMP_LETTER_END + PAIR + ")";
  }

  // The letter's class for one unit outside the surrogates, out of pairedTextLetter's result.
  var BMP_LETTER_START = "[^";
  var BMP_LETTER_END = "\\uD800-\\uDFFF]";
  var PAIR = "|[\\uD800-\\uDBFF][\\uDC00-\\uDFFF]";
  function bmpLetterClass(letter) {
    return letter.slice(3, letter.length - PAIR.length - 1);
  }

  // Every UTF-16 code unit outside the surrogates, once, in order.
  var allUnits = null;
  function unitsOutsideSurrogates() {
    if (allUnits === null) {
      var codes = new Uint16Array(0x10000 - 0x800);
      for (var c = 0, n = 0; c < 0x10000; c++)
        if (c < 0xD800 || c > 0xDFFF) codes[n++] = c;
      allUnits = "";
      for (var i = 0; i < codes.length; i += 4096)
        allUnits += String.fromCharCode.apply(null, codes.subarray(i, i + 4096));
    }
    return allUnits;
  }

  // The class of the code units outside the surrogates that `fragment` accepts with `flags`, plus
  // the character `plus` if given. The fragment is one character class, or look-aheads then ".",
  // so a match is always the one unit where it starts: removing every match from the string of all
  // units leaves exactly the units it refuses.
  var classCache = {};
  function fragmentClass(fragment, flags, plus) {
    var key = flags + "\u0000" + (plus || "") + "\u0000" + fragment;
    if (Object.prototype.hasOwnProperty.call(classCache, key)) return classCache[key];
    var refused = unitsOutsideSurrogates().replace(new RegExp(fragment, flags + "g"), "");
    var member = new Uint8Array(0x10000);
    for (var c = 0; c < 0x10000; c++) member[c] = c < 0xD800 || c > 0xDFFF ? 1 : 0;
    for (var i = 0; i < refused.length; i++) member[refused.charCodeAt(i)] = 0;
    if (plus) member[plus.charCodeAt(0)] = 1;
    var hex = function (u) { return "\\u" + (0x10000 + u).toString(16).slice(1).toUpperCase(); };
    var out = "";
    var first = -1;
    for (var u = 0; u <= 0x10000; u++) {
      var inside = u < 0x10000 && member[u] === 1;
      if (inside && first < 0) first = u;
      if (!inside && first >= 0) {
        out += first === u - 1 ? hex(first) : hex(first) + "-" + hex(u - 1);
        first = -1;
      }
    }
    classCache[key] = "[" + out + "]";
    return classCache[key];
  }

  function replaceOnce(source, from, to) {
    var parts = source.split(from);
    return parts.length === 2 ? parts.join(to) : null;
  }

  // The source for text without surrogates (see 4 and 5 above), or null for another linkify-it.
  // `endsWithPath`: the pattern ends with the path itself rather than with ")" closing the group
  // that holds it.
  function surrogateFreeSource(pattern, re, letter, flags, endsWithPath) {
    var close = endsWithPath ? "" : ")";
    var pl = re.src_pseudo_letter;
    var xn = re.src_xn;
    var domain = "(?:" + xn + "|(?:" + pl + ")|(?:" + pl + "(?:-(?!-)|" + pl + "){0,61}" + pl + "))";
    var firstPathStep = "(?!" + re.src_ZCc + "|[><\uff5c]|[()[\\]{}.,\"'?!\\-]).";
    var pathHead = "(?:[/?#](?:" + firstPathStep + "|";
    if (re.src_domain !== domain || typeof xn !== "string" ||
        re.src_path.indexOf(pathHead) !== 0 ||
        pattern.source.slice(-(re.src_path.length + close.length)) !== re.src_path + close)
      return null;
    // The letter is that class in text without surrogates (see 2 above); scanning with it rather
    // than with the original letter is what keeps this quick.
    var letterClass = bmpLetterClass(letter);
    var letterOrHyphen = fragmentClass(letterClass, flags, "-");
    var pathRun = fragmentClass(firstPathStep, flags, "-");
    var label = "(?:(?:" + xn + "|(?!" + letterOrHyphen + "*--)" + letterClass + "(?:" +
                letterOrHyphen + "{0,61}" + letterClass + ")?)\\.)";
    var source = replaceOnce(pattern.source, "(?:(?:" + domain + ")\\.)", label);
    if (source === null) return null;
    var path = re.src_path.replace(pathHead, "(?:[/?#](?:" + pathRun + "+|");
    source = source.slice(0, -(re.src_path.length + close.length)) + path + close;
    return unrollPlusGroups(source.split(pl).join(letter));
  }

  function wrap(pattern, re) {
    var letter = pairedTextLetter(re);
    if (letter === null) return pattern;
    var source = unrollPlusGroups(pattern.source.split(re.src_pseudo_letter).join(letter));
    var flags = pattern.flags.replace(/[gy]/g, "");
    var anchored = new RegExp(source, flags + "y");
    var fastSource = surrogateFreeSource(pattern, re, letter, flags);
    var anchoredFast = fastSource === null ? anchored : new RegExp(fastSource, flags + "y");
    var runs = new RegExp("[^.><\uff5c" + classBody(re.src_Z) + classBody(re.src_Cc) + "]+\\.", "g");

    function match(text) {
      text = String(text);
      var search = anchoredFast;
      if (ANY_SURROGATE.test(text)) {
        if (UNPAIRED_SURROGATE.test(text)) return text.match(pattern);
        search = anchored;
      }
      var tried = -1;
      var run;
      runs.lastIndex = 0;
      while ((run = runs.exec(text)) !== null) {
        var dot = runs.lastIndex - 1;
        for (var start = Math.max(run.index - 2, tried + 1, 0); start < dot; start++) {
          search.lastIndex = start;
          var m = search.exec(text);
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
      // The source used for text without surrogates; null when this linkify-it's patterns have
      // another shape and the form above serves all text.
      surrogateFreeSource: fastSource,
      source: pattern.source,
      flags: pattern.flags,
      exec: function (text) { return match(text); },
      test: function (text) { return match(text) !== null; },
    };
    wrapper[Symbol.match] = match;
    return wrapper;
  }

  // The source linkify-it gives `re.http`.
  function httpSource(re) {
    return '^\\/\\/' + re.src_auth + re.src_host_port_strict + re.src_path;
  }

  // The check of a link after "http:", "https:" or "ftp:", which linkify-it makes on first use as
  // `re.http` ("^//", then user and password, host and port, path). Its user-and-password part,
  // "(?:(?:(?!...).)+@)?", takes every character up to the first that is not allowed there, one
  // step each, before it finds no "@": as one class run it ends at the same place, and a shorter
  // run can never be followed by "@" (which the class excludes), so backtracking gives nothing
  // either way. The host labels and the path take the same rewrites as the fuzzy search.
  function wrapHttp(re) {
    var expected = httpSource(re);
    var authStep = "(?!" + re.src_ZCc + "|[@/\\[\\]()]).";
    var letter = pairedTextLetter(re);
    if (letter === null || re.src_auth !== "(?:(?:" + authStep + ")+@)?") return null;
    var pattern = new RegExp(expected, "i");
    var paired = new RegExp(unrollPlusGroups(expected.split(re.src_pseudo_letter).join(letter)), "i");
    var fastAuth = replaceOnce(expected, re.src_auth, "(?:" + fragmentClass(authStep, "i") + "+@)?");
    var fastSource =
        fastAuth === null ? null : surrogateFreeSource({ source: fastAuth }, re, letter, "i", true);
    var fast = fastSource === null ? paired : new RegExp(fastSource, "i");

    function exec(text) {
      text = String(text);
      if (ANY_SURROGATE.test(text))
        return (UNPAIRED_SURROGATE.test(text) ? pattern : paired).exec(text);
      return fast.exec(text);
    }
    var wrapper = {
      original: pattern,
      surrogateFreeSource: fastSource,
      source: pattern.source,
      flags: pattern.flags,
      exec: exec,
      test: function (text) { return exec(text) !== null; },
    };
    wrapper[Symbol.match] = exec;
    return wrapper;
  }

  // linkify-it's escape of a schema name in its patterns.
  function escapeName(name) {
    return name.replace(/[.?*+^$[\]\\(){}|-]/g, "\\$&");
  }

  // A wrapper that answers `test` itself and leaves everything else to the pattern.
  function testWrapper(pattern, test) {
    var wrapper = {
      original: pattern,
      source: pattern.source,
      flags: pattern.flags,
      exec: function (text) { return pattern.exec(text); },
      test: test,
    };
    wrapper[Symbol.match] = function (text) { return String(text).match(pattern); };
    wrapper[Symbol.search] = function (text) { return String(text).search(pattern); };
    return wrapper;
  }

  // See 6 above.
  function wrapSchemaTest(linkify) {
    var re = linkify.re;
    var pattern = re.schema_test;
    var compiled = linkify.__compiled__;
    if (!(pattern instanceof RegExp) || pattern.flags !== "i" || !compiled) return null;
    var names = Object.keys(compiled).filter(function (name) {
      return name.length > 0 && compiled[name];
    });
    var prefix = "(^|(?!_)(?:[><\uff5c]|" + re.src_ZPCc + "))";
    var expected = prefix + "(" + names.map(escapeName).join("|") + ")";
    if (names.length === 0 || new RegExp(expected, "i").source !== pattern.source) return null;
    // For each anchor character, the largest offset at which a name holds it.
    var anchors = {};
    for (var n = 0; n < names.length; n++) {
      var at = -1;
      for (var k = 0; k < names[n].length && at < 0; k++) {
        var code = names[n].charCodeAt(k);
        if (code < 0x80 && !((code | 0x20) >= 0x61 && (code | 0x20) <= 0x7a)) at = k;
      }
      if (at < 0) return null;
      var ch = names[n].charAt(at);
      anchors[ch] = Math.max(anchors[ch] === undefined ? 0 : anchors[ch], at);
    }
    var anchored = new RegExp(pattern.source, "iy");
    var chars = Object.keys(anchors);

    function test(text) {
      text = String(text);
      for (var c = 0; c < chars.length; c++) {
        var reach = anchors[chars[c]] + 2;
        var tried = -1;
        for (var q = text.indexOf(chars[c]); q >= 0; q = text.indexOf(chars[c], q + 1)) {
          for (var start = Math.max(q - reach, tried + 1, 0); start <= q; start++) {
            anchored.lastIndex = start;
            if (anchored.test(text)) return true;
          }
          tried = q;
        }
      }
      return false;
    }
    return testWrapper(pattern, test);
  }

  // See 7 above. `schemaTest` is the wrapper of `re.schema_test`.
  function wrapPretest(re, schemaTest) {
    var pattern = re.pretest;
    var host = re.host_fuzzy_test;
    if (!(pattern instanceof RegExp) || pattern.flags !== "i" || !(host instanceof RegExp) ||
        host.flags !== "i" || !schemaTest)
      return null;
    var expected = "(" + schemaTest.original.source + ")|(" + host.source + ")|@";
    if (new RegExp(expected, "i").source !== pattern.source) return null;
    return testWrapper(pattern, function (text) {
      text = String(text);
      return text.indexOf("@") >= 0 || schemaTest.test(text) || host.test(text);
    });
  }

  function rewrite(linkify) {
    var re = linkify.re;
    if (re.schema_test instanceof RegExp) {
      var schemaTest = wrapSchemaTest(linkify);
      if (schemaTest !== null) {
        if (re.pretest instanceof RegExp) {
          var pretest = wrapPretest(re, schemaTest);
          if (pretest !== null) re.pretest = pretest;
        }
        re.schema_test = schemaTest;
      }
    }
    NAMES.forEach(function (name) {
      if (re[name] instanceof RegExp) re[name] = wrap(re[name], re);
    });
    // Made here rather than on first use; an instance that made another pattern keeps it.
    var http = linkify.__compiled__ && linkify.__compiled__["http:"];
    if (http && typeof http.validate === 'function' &&
        String(http.validate).indexOf('.re.http') >= 0 &&
        (re.http === undefined ||
         (re.http instanceof RegExp && re.http.flags === 'i' &&
          re.http.source === new RegExp(httpSource(re), 'i').source))) {
      var wrapped = wrapHttp(re);
      if (wrapped !== null) re.http = wrapped;
    }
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

  return { install: install, wrap: wrap, wrapHttp: wrapHttp, wrapSchemaTest: wrapSchemaTest,
           wrapPretest: wrapPretest, unrollPlusGroups: unrollPlusGroups };
})();
