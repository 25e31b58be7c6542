#include "bench/MarkdownCorpus.h"

namespace bench_corpus {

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
    if (section % 5 == 4) out += "<!-- row -->\nGrid start\n\n<!-- col 6 -->\nSecond column\n\n";
    if (section % 10 == 0) out += "[^f" + n + "]: The footnote of section " + n + ".\n\n";
  }
  return out;
}

}  // namespace bench_corpus
