/*
 * Supplies input for HTML parser tests in three forms: page files read from disk, a fixed list of
 * snippets, and random mixes of small pieces. The two lists are built once, on first use, and
 * handed out as const references, so callers share them and can't change them. The random mixer
 * joins pieces from the second list and leaves the judgement to a callable from the test,
 * returning only a count. Nothing here calls the parser itself, so expected results belong to the
 * tests that include this header.
 */
#pragma once
// Reads the fixture pages that live next to these tests.

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Support.h"

namespace html_fixtures {

// `name` is joined to the fixtures directory as it stands, so it needs its file extension. A file
// that can't be opened raises no error here: the result is an empty string, just as for an empty
// file, so a test that gets no text should first suspect the name or the source directory.
inline std::string read(const std::string& name) {
  // Binary mode keeps the bytes as stored. In text mode Windows would turn CR LF into LF, which
  // would shift offsets and hide line-ending cases from the parser.
  std::ifstream in(radodora::testing::source_dir() + "/tests/platform/html/fixtures/" + name,
                   std::ios::binary);
  std::stringstream ss;
  // Copies the whole file in one step, white space and zero bytes included. Extraction with `>>`
  // into a string would stop at the first space.
  ss << in.rdbuf();
  return ss.str();
}

// `n` bytes of ordinary text (no markup, references or escapes), to put other text at a chosen
// offset.
inline std::string filler(size_t n) {
  // Pure ASCII, so a cut at any length never splits a character. The quote, `=`, `/`, `#` and `;`
  // mean something inside a tag or a reference but are ordinary in text; `<`, `&` and backslash
  // must stay out, or the filler would become markup, a reference or an escape.
  static const std::string kText = "Plain words, 42 of them; it's fine = / # ok. ";
  std::string out;
  // Whole copies are added until there are at least `n` bytes. The text is 45 bytes long, so `n` =
  // 100 takes three copies, 135 bytes, which are then cut. With `n` = 0 the loop doesn't run and
  // the result is empty.
  while (out.size() < n)
    out += kText;
  // Trims the surplus of the last copy, so the length is exactly `n` and whatever the caller
  // appends starts at offset `n`.
  out.resize(n);
  return out;
}

// Markup as the renderer and the page blocks write it, with the mistakes notes bring in: all of it
// takes the parser's direct road.
inline const std::vector<std::string>& rendered_markup() {
    // Neighbouring literals join into one string and only a comma ends a case, so a lost comma
    // silently merges two cases. Several cases turn on the standard's tree rules: in
    // `<p>a<hr>b</p>` the `hr` closes the paragraph, `b` lands outside it, and the late `</p>`
    // makes an empty paragraph. After `<pre>` just one line feed goes, so `\n\n` leaves one. When
    // adding hex escapes, mind that an escape swallows all hex digits after it; split the literal
    // if a letter from a to f or a digit follows.
    static const std::vector<std::string> cases{
        "",
        "   \n",
        "plain text",
        "\n\n<p>leading white space is dropped</p>",
        "<div class=\"single_note markdown_note \" data-object-url=\"x-coredata://A/Note/p1\">\n"
        "  <div class=\"row\">\n    <div class=\"col-sm\">\n      <h2 id=\"a\">Title "
        "<em>x</em></h2>\n"
        "<p class=\"source-line\" data-source-line=\"2\">A &amp; B &lt;c&gt; &quot;d&quot; "
        "“quotes” – <code>x &lt; y</code>, <a href=\"a.md\" title=\"T &amp; U\">link</a></p>\n"
        "    </div>\n  </div>\n</div>\n",
        "<ul>\n<li><div class=\"checkbox\"><input type=\"checkbox\" id=\"c0\" checked=\"true\">"
        "<label for=\"c0\">task</label></div></li>\n<li>item\n<ol>\n<li>nested</li>\n</ol>\n</li>\n"
        "</ul>",
        "<pre><code class=\"language-cpp\">int f() {\n  return 1; // &lt;b&gt;\n}\n</code></pre>",
        "<pre>\nfirst line feed dropped</pre><pre>\n\nonly one dropped</pre>",
        "<table>\n<thead>\n<tr>\n<th style=\"text-align:left\">A</th>\n</tr>\n</thead>\n<tbody>\n"
        "<tr>\n<td><em>x</em> <code>y</code></td>\n</tr>\n</tbody>\n</table>",
        "<dl>\n<dt>Term</dt>\n<dd>Definition <mark>m</mark></dd>\n</dl>",
        "<blockquote>\n<p>quoted</p>\n</blockquote>\n<hr class=\"footnotes-sep\">\n"
        "<section class=\"footnotes\">\n<ol class=\"footnotes-list\">\n<li id=\"fn1\"><p>note "
        "<a href=\"#fnref1\" class=\"footnote-backref\">↩︎</a></p>\n</li>\n</ol>\n</section>",
        "<p>H<sub>2</sub>O x<sup>2</sup> <ins>i</ins> <s>s</s> <strong>b</strong><br>next<br/>"
        "<img src=\"a.png\" alt=\"\"><wbr></p>",
        "<p>a</p><!-- a comment --><p>x<!---->y<!-- a -- b -->z<!-- c --->w</p>",
        "<div>a</div></div></div><div>stray end tags are dropped</span></em></li></dd></h3>",
        "</div></div></div><div class=\"row\"><div class=\"col-sm\">\nGrid\n</div>"
        "<div class=\"col-sm-6\">\nSecond</div></div>",
        "<P CLASS=\"Up\" Data-X='single &amp; quoted'>upper-case names</P>",
        "<input disabled checked><input type=\"checkbox\" disabled=\"\">",
        "a < b, a <3 b, 1 & 2, & ; &",
        "<",
        "<em><em><em><em><em>five</em></em></em></em></em>",
        "<table><tbody><tr><td><table><tbody><tr><td>inner</td></tr></tbody></table></td></tr>"
        "</tbody></table>",
        "<li>not in a list</li><dd>nor this</dd>",
        "<div><p>a</p><div><span><div>deep</div></span></div></div>",
        // A block closes the paragraph it stands in; the paragraph's end tag then makes an empty
        // one (a task line outside a list renders so).
        "<p class=\"source-line\"><div class=\"checkbox\"><input type=\"checkbox\" id=\"c0\">"
        "<label for=\"c0\">task</label></div></p>\n<p>a<p>b</p>",
        "<p>a<ul><li>b</li></ul>",
        "<p>a<hr>b</p>",
        "<p>a<h2>b</h2><p>c<pre>\nd</pre>",
        "<div></p></div>",
        // Controls and noncharacters: parse errors that the standard keeps as they stand.
        "<p title=\"\x01\xC2\x85\">a\x01\x0B\x1F\x7F\xC2\x80\xC2\x9F\xEF\xB7\x90\xEF\xBF\xBF"
        "\xF4\x8F\xBF\xBE<!--\x01--></p>",
    };
  return cases;
}

// Well-formed and broken snippets, to be mixed at random.
inline const std::vector<std::string>& random_markup_pieces() {
    // Each entry is a whole tag, comment, reference or run of text, so joining them can misnest
    // elements but never cuts a tag in half. Start and end tags are separate entries, which is
    // what yields unclosed and stray ones. An entry's position matters: adding, removing or moving
    // one changes the mixes that a given seed produces, and with them any count a test expects.
    // Listing a piece twice would double its chance.
    static const std::vector<std::string> pieces{"<p>",
                                          "</p>",
                                          "<div>",
                                          "</div>",
                                          "<li>",
                                          "</li>",
                                          "<ul>",
                                          "</ul>",
                                          "<ol>",
                                          "</ol>",
                                          "<em>",
                                          "</em>",
                                          "<strong>",
                                          "</strong>",
                                          "<a href=\"x\">",
                                          "</a>",
                                          "<code>",
                                          "</code>",
                                          "<pre>",
                                          "</pre>",
                                          "<h2>",
                                          "</h2>",
                                          "<h3>",
                                          "</h3>",
                                          "<table>",
                                          "</table>",
                                          "<tbody>",
                                          "</tbody>",
                                          "<thead>",
                                          "</thead>",
                                          "<tr>",
                                          "</tr>",
                                          "<td>",
                                          "</td>",
                                          "<th>",
                                          "</th>",
                                          "<dl>",
                                          "</dl>",
                                          "<dt>",
                                          "</dt>",
                                          "<dd>",
                                          "</dd>",
                                          "<span>",
                                          "</span>",
                                          "<blockquote>",
                                          "</blockquote>",
                                          "<section>",
                                          "</section>",
                                          "<br>",
                                          "<hr>",
                                          "<img src=\"i\">",
                                          "<input type=\"checkbox\">",
                                          "<label>",
                                          "</label>",
                                          "<sub>",
                                          "</sub>",
                                          "<b>",
                                          "</b>",
                                          "<i>",
                                          "</i>",
                                          "<address>",
                                          "</address>",
                                          "<figure>",
                                          "</figure>",
                                          "text",
                                          " ",
                                          "\n",
                                          "&amp;",
                                          "&lt;",
                                          "<!-- c -->",
                                          "x &copy;",
                                          "\x01\xC2\x9F\xEF\xB7\xAF",
                                          "<s>",
                                          "</s>",
                                          "<u>",
                                          "</u>",
                                          "<mark>",
                                          "</mark>",
                                          "<center>",
                                          "</center>",
                                          "<nav>",
                                          "</nav>",
                                          "<q>",
                                          "</q>",
                                          "<small>",
                                          "</small>"};
  return pieces;
}

// How many of 4000 random mixes of `random_markup_pieces` (1 to 24 pieces each, drawn from
// `seed`) `agrees` answers true for.
template <class F>
int random_markup_agreeing(unsigned seed, F&& agrees) {
  // `agrees` is called once a round on the same object, so state it holds carries over between
  // rounds. The result lies between 0 and 4000.
  const std::vector<std::string>& pieces = random_markup_pieces();
  // The engine is local, so each call with the same seed starts the same sequence again. The
  // standard fixes the engine's numbers but not how the distributions map them, so another
  // standard library may build other mixes from the same seed; an exact count isn't portable.
  std::mt19937 random(seed);
  // Both bounds are inclusive, hence the `- 1`: 86 pieces give indexes 0 to 85. The list must not
  // be empty, as the unsigned subtraction would wrap round.
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 24);
  int taken = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // The length is drawn once, before the picks, from the same engine. Changing the order or
    // number of draws would alter this mix and those after it. Picks are independent, so a piece
    // can repeat within a mix.
    for (int n = length(random); n > 0; --n)
      text += pieces[pick(random)];
    if (agrees(text)) ++taken;
  }
  return taken;
}

}  // namespace html_fixtures
