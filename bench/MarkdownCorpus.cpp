/*
 * Builds markdown text of a requested minimum size in three styles and keeps each result for later
 * callers. A generator appends whole sections to one string until the size is reached, so a note
 * overshoots its size but is never cut inside a block. One style fills a fixed template with the
 * section number; the other two draw each choice from a constant seed, through helpers that share
 * one generator by reference. Their text thus hangs on the order and number of draws: adding,
 * dropping or moving one changes what follows it. Blocks close with a blank line, which keeps the
 * next one from running into them.
 */
#include "bench/MarkdownCorpus.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

namespace bench_corpus {

// The size is tested only before a section, so 0 bytes gives an empty note. The 4096 spare bytes
// take the section that crosses the limit without a reallocation.
std::string markdown_note(size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  for (size_t section = 0; out.size() < bytes; ++section) {
    const std::string n = std::to_string(section);
    out += "## Section " + n + ": notes on *topic* " + n + "\n\n";
    out +=
        "Plain prose follows, as most of a note is: a few sentences about the subject of section " +
        n +
        ", written without much markup so that the paragraph runs on for a while and wraps "
        "over several lines in the editor. It mentions an idea, then another one, and ends.\n\n";
    out +=
        "A second paragraph continues the thought with a little *emphasis* and a **strong** "
        "word, then says why the first idea matters more than the second, and stops here.\n\n";
    // The footnote reference appears in sections 0, 10, 20 and so on. Its condition must stay
    // equal to that of the definition at the end of the section, or one would be left without the
    // other.
    out += "This paragraph has **strong** and _emphasised_ words, `inline code`, a [link](other-" +
           n +
           ".md \"Other\"), H~2~O, x^2^, ++added++ and ==marked== text, \"quotes\" -- and a "
           "reference" +
           (section % 10 == 0 ? "[^f" + n + "]" : std::string()) + ". Visit www.example.com/" + n +
           " for more. Inline math $a_" + n + " + b^2$ closes it.\n\n";
    out += "- [ ] open task " + n +
           "\n- [x] done task\n- plain item with *emphasis*\n  1. nested\n"
           "  2. list\n\n";
    out += "> A quoted remark about section " + n + ",\n> spread over two lines.\n\n";
    out +=
        "```cpp\nint section_" + n + "() {\n  return " + n + " * 2; // <b>not html</b>\n}\n```\n\n";
    out += "| Column | Value | Note |\n|:--|--:|:-:|\n| a" + n + " | " + n +
           " | *x* |\n| b | 2 | `y` |\n\n";
    out += "Term " + n + "\n: Its definition with a *mark*.\n\n";
    // Sections 4, 9, 14 and so on get the grid, so it never shares a section with a footnote
    // definition.
    if (section % 5 == 4) out += "<!-- row -->\nGrid start\n\n<!-- col 6 -->\nSecond column\n\n";
    if (section % 10 == 0) out += "[^f" + n + "]: The footnote of section " + n + ".\n\n";
  }
  return out;
}

namespace {

// splitmix64: the same numbers on every platform and library, unlike the standard distributions.
class Draw {
 public:
  explicit Draw(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    // The unsigned arithmetic is meant to wrap at 64 bits. The step is odd, so the state runs
    // through all 64-bit values before it repeats.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
  // True with a chance of `percent` in a hundred.
  bool chance(unsigned percent) { return below(100) < percent; }
  // The array is taken by reference so that its length is deduced and each entry is equally
  // likely. Adding an entry to a table changes the bound, and with it the text drawn from then on.
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  // The whole of the generator's state. A copy would repeat the same numbers, which is why the
  // helpers take a Draw by reference.
  uint64_t state_;
};

constexpr const char* kWords[] = {
    "the",     "a",       "of",       "and",      "to",        "in",       "is",        "that",
    "for",     "it",      "with",     "as",       "on",        "this",     "be",        "at",
    "by",      "from",    "or",       "which",    "but",       "not",      "are",       "we",
    "was",     "meeting", "project",  "idea",     "notes",     "week",     "review",    "draft",
    "plan",    "team",    "release",  "question", "answer",    "reading",  "chapter",   "summary",
    "budget",  "travel",  "recipe",   "garden",   "library",   "letter",   "schedule",  "detail",
    "result",  "reason",  "example",  "problem",  "solution",  "version",  "feature",   "change",
    "list",    "morning", "evening",  "remember", "check",     "follow",   "write",     "think",
    "perhaps", "usually", "later",    "quickly",  "carefully", "together", "important", "simple",
    "longer",  "small",   "second",   "first",    "next",      "another",  "several",   "each",
    "every",   "because", "although", "while"};

// Words beyond ASCII, as they turn up in notes: names, places, loan words, typography.
constexpr const char* kWideWords[] = {
    "café",   "naïve",  "Zürich", "résumé", "Straße", "São Paulo", "Kraków",  "jalapeño",
    "façade", "Ελλάδα", "日本語", "Москва", "crème",  "Ångström",  "déjà vu", "—"};

// Paired by index with kCode: entry 3, "cpp", labels the loop over entries there. One index is
// used for both, so the two arrays need the same length and order.
constexpr const char* kLanguages[] = {"python", "js", "bash", "cpp", "json", "yaml", "sql", "go"};

// Each snippet ends with a newline, so that the closing fence written after it starts its own
// line.
constexpr const char* kCode[] = {
    "def total(items):\n    return sum(item.price for item in items)\n",
    "const names = people.map((p) => p.name).filter(Boolean);\nconsole.log(names.join(\", \"));\n",
    "for f in *.md; do\n  wc -w \"$f\"\ndone\n",
    "for (const auto& entry : entries) {\n  if (entry.size > limit) skip(entry);\n}\n",
    "{\n  \"name\": \"notes\",\n  \"tags\": [\"work\", \"home\"],\n  \"count\": 12\n}\n",
    "server:\n  port: 8080\n  hosts:\n    - alpha\n    - beta\n",
    "SELECT title, updated FROM notes\nWHERE updated > '2026-01-01'\nORDER BY updated DESC;\n",
    "func main() {\n\tfmt.Println(\"hello\")\n}\n"};

// Appends `count` pieces with single spaces between them and none at either end. A piece may be
// two words, as strong text and links are, so the word count can be higher.
void words(Draw& d, std::string& out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    // The limits below are cumulative: of a hundred pieces about 4 are emphasis, 2 strong, 1 code,
    // 2 links, 3 wide words and 88 plain words. A draw of 8, for example, falls between 7 and 9
    // and makes a link.
    const unsigned kind = static_cast<unsigned>(d.below(100));
    if (kind < 4)
      out += std::string("*") + d.pick(kWords) + "*";
    else if (kind < 6)
      out += std::string("**") + d.pick(kWords) + " " + d.pick(kWords) + "**";
    else if (kind < 7)
      out += std::string("`") + d.pick(kWords) + "()`";
    else if (kind < 9)
      out += std::string("[") + d.pick(kWords) + " " + d.pick(kWords) + "](https://example.org/" +
             d.pick(kWords) + "/" + std::to_string(d.below(1000)) + ")";
    else if (kind < 12)
      out += d.pick(kWideWords);
    else
      out += d.pick(kWords);
  }
}

void sentences(Draw& d, std::string& out, size_t count) {
  for (size_t s = 0; s < count; ++s) {
    if (s > 0) out += ' ';
    // Built apart from `out`, so that index 0 is the start of this sentence and not of the text
    // before it.
    std::string sentence;
    words(d, sentence, 6 + d.below(14));
    // Capitalises an ASCII letter by its distance of 32: 'm' (109) becomes 'M' (77). A mark or the
    // first byte of a wide character lies outside a to z and stays. At least 6 pieces were drawn,
    // so there is a first character.
    if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
    out += sentence;
    out += d.chance(10) ? "?" : ".";
  }
}

void paragraph(Draw& d, std::string& out) {
  sentences(d, out, 2 + d.below(5));
  out += "\n\n";
}

// Writes 2 to 6 items, about a quarter of them with 1 to 3 nested bullets. Nested items are
// bullets in an ordered list too.
void list(Draw& d, std::string& out, bool tasks, bool ordered) {
  const size_t items = 2 + d.below(5);
  for (size_t i = 0; i < items; ++i) {
    out += ordered ? std::to_string(i + 1) + ". " : "- ";
    if (tasks) out += d.chance(40) ? "[x] " : "[ ] ";
    words(d, out, 3 + d.below(9));
    out += '\n';
    if (d.chance(25)) {
      const size_t nested = 1 + d.below(3);
      for (size_t n = 0; n < nested; ++n) {
        // The indent equals the width of the parent's marker, three for "1. " and two for "- ";
        // with less, the item would not nest. There are at most 6 items, so a number has one
        // digit.
        out += ordered ? "   - " : "  - ";
        if (tasks) out += d.chance(50) ? "[x] " : "[ ] ";
        words(d, out, 2 + d.below(6));
        out += '\n';
      }
    }
  }
  out += '\n';
}

void table(Draw& d, std::string& out) {
  const size_t columns = 2 + d.below(3);
  const size_t rows = 2 + d.below(6);
  for (size_t c = 0; c < columns; ++c)
    out += std::string("| ") + d.pick(kWords) + " ";
  out += "|\n";
  // The delimiter row needs as many cells as the header, or the lines are not read as a table. The
  // first column is aligned left, the others right.
  for (size_t c = 0; c < columns; ++c)
    out += c == 0 ? "|:--" : "|--:";
  out += "|\n";
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < columns; ++c) {
      out += "| ";
      // None of the pieces words() can produce contains a "|", so a cell cannot split into two.
      if (c == 0)
        words(d, out, 1 + d.below(3));
      else
        out += std::to_string(d.below(10000));
      out += ' ';
    }
    out += "|\n";
  }
  out += '\n';
}

}  // namespace

// Each call starts again from the seed and the size only decides when to stop, so a smaller note
// is a prefix of a larger one. The heading is written before the size is tested, so even 0 bytes
// gives a title.
std::string ordinary_note(size_t bytes) {
  Draw d(0x5EEDF00Dull);
  std::string out;
  out.reserve(bytes + 8192);
  out += "# Notebook\n\n";
  size_t footnotes = 0;
  for (size_t section = 0; out.size() < bytes; ++section) {
    out += d.chance(30) ? "### " : "## ";
    std::string title;
    words(d, title, 2 + d.below(4));
    out += title + "\n\n";
    const size_t paragraphs = 1 + d.below(4);
    for (size_t p = 0; p < paragraphs; ++p)
      paragraph(d, out);
    // Each optional block has a draw of its own, so a section can hold all of them or none beyond
    // its paragraphs.
    if (d.chance(40)) list(d, out, false, false);
    if (d.chance(20)) list(d, out, true, false);
    if (d.chance(15)) list(d, out, false, true);
    if (d.chance(25)) {
      const size_t which = d.below(std::size(kLanguages));
      out += std::string("```") + kLanguages[which] + "\n" + kCode[which] + "```\n\n";
    }
    if (d.chance(12)) table(d, out);
    if (d.chance(12)) {
      out += "> ";
      sentences(d, out, 1 + d.below(2));
      out += "\n> ";
      sentences(d, out, 1);
      out += "\n\n";
    }
    // The section number in the file name gives each image of the note a different path.
    if (d.chance(10))
      out += std::string("![") + d.pick(kWords) + "](images/" + d.pick(kWords) + "-" +
             std::to_string(section) + ".png)\n\n";
    // About one section in fifty has a footnote, defined right below its paragraph.
    if (d.chance(2)) {
      // Counted up before use, so labels start at 1; reference and definition take the same
      // string.
      const std::string label = std::to_string(++footnotes);
      out += "As noted elsewhere[^" + label + "], ";
      sentences(d, out, 1);
      out += "\n\n[^" + label + "]: ";
      sentences(d, out, 1);
      out += "\n\n";
    }
    // The rule relies on the blank line before it: directly under a line of prose, "---" would
    // turn that line into a heading.
    if (d.chance(8)) out += "---\n\n";
  }
  return out;
}

namespace {

// What a working note links to and mentions by address.
constexpr const char* kHosts[] = {"example.org", "docs.example.com", "github.com", "wiki.example.net",
                                  "news.example.co.uk", "intranet.example.io"};
constexpr const char* kEmoji[] = {"\xF0\x9F\x98\x80", "\xF0\x9F\x8E\x89", "\xF0\x9F\x91\x8D",
                                  "\xE2\x9C\x85",     "\xF0\x9F\x9A\x80", "\xE2\x9D\x97",
                                  "\xF0\x9F\x94\xA5", "\xF0\x9F\x93\x8C"};

std::string address(Draw& d) {
  std::string url = std::string("https://") + d.pick(kHosts) + "/" + d.pick(kWords);
  if (d.chance(60)) url += "/" + std::to_string(d.below(100000));
  if (d.chance(20)) url += std::string("?q=") + d.pick(kWords) + "&page=" + std::to_string(d.below(9));
  if (d.chance(10)) url += std::string("#") + d.pick(kWords);
  return url;
}

// Words of a mixed note: marks, code, links of every kind, now and then a word beyond ASCII or an
// emoji.
void mixed_words(Draw& d, std::string& out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    // Again cumulative limits: 11 to 21 are the four forms of link, 11 pieces in a hundred against
    // 2 in words(), and 75 in a hundred are plain words.
    const unsigned kind = static_cast<unsigned>(d.below(100));
    if (kind < 4) {
      out += std::string("*") + d.pick(kWords) + "*";
    } else if (kind < 6) {
      out += std::string("_") + d.pick(kWords) + " " + d.pick(kWords) + "_";
    } else if (kind < 9) {
      out += std::string("**") + d.pick(kWords) + "**";
    } else if (kind < 11) {
      out += std::string("`") + d.pick(kWords) + "." + d.pick(kWords) + "()`";
    } else if (kind < 16) {
      out += std::string("[") + d.pick(kWords) + " " + d.pick(kWords) + "](" + address(d) + ")";
    } else if (kind < 19) {
      out += address(d);  // a bare address, which linkify makes a link
    } else if (kind < 21) {
      out += std::string("www.") + d.pick(kHosts) + "/" + d.pick(kWords);
    } else if (kind < 22) {
      out += "<" + address(d) + ">";
    } else if (kind < 24) {
      out += d.pick(kWideWords);
    } else if (kind < 25) {
      out += d.pick(kEmoji);
    } else {
      out += d.pick(kWords);
    }
  }
}

void mixed_sentences(Draw& d, std::string& out, size_t count) {
  for (size_t s = 0; s < count; ++s) {
    if (s > 0) out += ' ';
    std::string sentence;
    mixed_words(d, sentence, 5 + d.below(14));
    if (sentence[0] >= 'a' && sentence[0] <= 'z') sentence[0] = static_cast<char>(sentence[0] - 32);
    out += sentence;
    // The second draw is made only when the first fails, so "!" ends about 4.5 sentences in a
    // hundred (5% of the remaining 90%).
    out += d.chance(10) ? "?" : d.chance(5) ? "!" : ".";
  }
}

// A list of any kind, its items nested up to three deep, each level of its own kind now and then.
void mixed_list(Draw& d, std::string& out, size_t depth, const std::string& indent) {
  const bool ordered = d.chance(30);
  // No draw is made for an ordered list, so tasks come to about 24.5% of lists (35% of the 70%
  // that are unordered).
  const bool tasks = !ordered && d.chance(35);
  const size_t items = 2 + d.below(4);
  for (size_t i = 0; i < items; ++i) {
    // Drawn anew for each item, so an unordered list may change from "-" to "*" midway, which
    // CommonMark reads as the start of another list.
    const std::string marker = ordered ? std::to_string(i + 1) + ". " : d.chance(80) ? "- " : "* ";
    out += indent + marker;
    if (tasks) out += d.chance(40) ? "[x] " : "[ ] ";
    mixed_words(d, out, 3 + d.below(10));
    out += '\n';
    // The depth is tested first, which ends the recursion at the third level. The indent grows by
    // the width of this item's marker: below "1. " a child starts at column 3, and a child of its
    // "- " at column 5.
    if (depth < 3 && d.chance(depth == 1 ? 35 : 20))
      mixed_list(d, out, depth + 1, indent + std::string(marker.size(), ' '));
  }
  // Only the outermost call adds the blank line; one after a nested list would fall between items
  // of the outer list and make it loose.
  if (depth == 1) out += '\n';
}

void mixed_table(Draw& d, std::string& out) {
  const size_t columns = 2 + d.below(4);
  const size_t rows = 2 + d.below(8);
  for (size_t c = 0; c < columns; ++c)
    out += std::string("| ") + d.pick(kWords) + " ";
  out += "|\n";
  for (size_t c = 0; c < columns; ++c)
    out += c == 0 ? "|:--" : d.chance(50) ? "|--:" : "|:-:";
  out += "|\n";
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < columns; ++c) {
      out += "| ";
      // In ten cells about 4 hold mixed words, 2 a number, 1 code, 1 a link and 2 yes or no.
      const unsigned kind = static_cast<unsigned>(d.below(10));
      if (kind < 4)
        mixed_words(d, out, 1 + d.below(4));
      else if (kind < 6)
        out += std::to_string(d.below(10000));
      else if (kind < 7)
        out += std::string("`") + d.pick(kWords) + "`";
      else if (kind < 8)
        out += std::string("[") + d.pick(kWords) + "](" + address(d) + ")";
      else
        out += d.chance(50) ? "yes" : "no";
      out += ' ';
    }
    out += "|\n";
  }
  out += '\n';
}

}  // namespace

std::string mixed_note(size_t bytes) {
  Draw d(0x00C0FFEE5EED1234ull);
  std::string out;
  out.reserve(bytes + 8192);
  out += "# Working notes\n\n";
  for (size_t section = 0; out.size() < bytes; ++section) {
    // Repeated entries serve as weights: of seven headings about three are of level two, two of
    // level three, and one each of levels one and four.
    static constexpr const char* kHeadings[] = {"# ", "## ", "## ", "## ", "### ", "### ", "#### "};
    out += d.pick(kHeadings);
    std::string title;
    words(d, title, 2 + d.below(5));
    out += title + (d.chance(10) ? std::string(" ") + d.pick(kEmoji) : std::string()) + "\n\n";
    const size_t blocks = 2 + d.below(6);
    for (size_t b = 0; b < blocks; ++b) {
      // Of a hundred blocks about 45 are prose, 25 lists, 8 code, 7 tables, 7 quotes, 5 images and
      // 3 rules.
      const unsigned kind = static_cast<unsigned>(d.below(100));
      if (kind < 45) {
        mixed_sentences(d, out, 1 + d.below(5));
        out += "\n\n";
      } else if (kind < 70) {
        mixed_list(d, out, 1, "");
      } else if (kind < 78) {
        const size_t which = d.below(std::size(kLanguages));
        out += std::string("```") + kLanguages[which] + "\n" + kCode[which];
        // The second snippet is drawn without regard to the fence's label, so a block marked "sql"
        // may go on in another language.
        if (d.chance(40)) out += kCode[d.below(std::size(kCode))];
        out += "```\n\n";
      } else if (kind < 85) {
        mixed_table(d, out);
      } else if (kind < 92) {
        const size_t lines = 1 + d.below(3);
        for (size_t l = 0; l < lines; ++l) {
          out += "> ";
          mixed_sentences(d, out, 1 + d.below(2));
          out += '\n';
        }
        if (d.chance(25)) {
          // The bare ">" ends the quoted paragraph while staying in the quote; without it the
          // inner quote would follow on directly from the last line.
          out += ">\n> > ";
          mixed_sentences(d, out, 1);
          out += '\n';
        }
        out += '\n';
      } else if (kind < 97) {
        out += std::string("![") + d.pick(kWords) + " " + d.pick(kWords) + "](" +
               (d.chance(60) ? std::string("images/") + d.pick(kWords) + "-" +
                                   std::to_string(section) + ".png"
                             : address(d) + ".jpg") +
               ")\n\n";
      } else {
        out += "---\n\n";
      }
    }
  }
  return out;
}

// Features leaves the switch rather than returning there, so the function ends in a return for any
// value, and one outside the enumeration gets the feature corpus.
std::string make_note(size_t bytes, Corpus corpus) {
  switch (corpus) {
    case Corpus::Ordinary:
      return ordinary_note(bytes);
    case Corpus::Mixed:
      return mixed_note(bytes);
    case Corpus::Features:
      break;
  }
  return markdown_note(bytes);
}

const std::string& note(size_t bytes, Corpus corpus) {
  // A map never moves its entries and nothing is erased here, so the returned references hold
  // until the process ends. Callers may use a note's address as its identity, as WarmNode::use
  // does. The lookup takes no lock, so calls must not overlap.
  static std::map<std::pair<size_t, Corpus>, std::string> notes;
  const auto key = std::make_pair(bytes, corpus);
  auto it = notes.find(key);
  if (it == notes.end()) it = notes.emplace(key, make_note(bytes, corpus)).first;
  return it->second;
}

}  // namespace bench_corpus
