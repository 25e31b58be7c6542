#pragma once
// Generated notes for the rendering benchmarks: the same text for a size on every run, mixing what
// notes hold (headings, paragraphs with inline marks, lists, task boxes, code, tables, quotes,
// links, footnotes, math, definition lists, grid commands).

#include <cstddef>
#include <string>

namespace bench_corpus {

// A note of at least `bytes` bytes, ending at a block boundary.
std::string markdown_note(size_t bytes);

}  // namespace bench_corpus
