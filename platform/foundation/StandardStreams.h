#pragma once
// The process's standard output and standard error as writers. Every developer aid that prints on
// the console (the pretty-printer, the view inspector, the timing tables, the method trace) writes
// through these, so that tests can read what was written and the timing tables can switch standard
// output's synchronous mode and put it back.
//
// Synchronous mode on: every write reaches the stream at once. Off: the C library's buffering
// holds it (line by line on a terminal, in blocks on a pipe or file) until a flush.

#include <functional>
#include <string>
#include <string_view>

namespace platform::foundation {

class StandardStream {
 public:
  // Writes the text as it stands.
  void write(std::string_view text);
  // Writes the text followed by a line break, unless it already ends with one.
  void puts(std::string_view text);
  void flush();
  bool is_sync() const;
  void set_sync(bool sync);

  // Tests: every write goes to the sink instead of the stream until the sink is reset (an empty
  // function). The synchronous mode is kept apart from the sink.
  void set_sink_for_testing(std::function<void(std::string_view)> sink);

  explicit StandardStream(int which);

 private:
  int which_;  // 1 standard output, 2 standard error
  bool sync_;
  std::function<void(std::string_view)> sink_;
};

StandardStream& standard_output();
StandardStream& standard_error();

}  // namespace platform::foundation
