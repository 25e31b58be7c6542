#include "platform/foundation/StandardStreams.h"

#include <cstdio>

namespace platform::foundation {

StandardStream::StandardStream(int which) : which_(which), sync_(which == 2) {}

namespace {
std::FILE* file_of(int which) {
  return which == 2 ? stderr : stdout;
}
}  // namespace

void StandardStream::write(std::string_view text) {
  if (sink_) {
    sink_(text);
    return;
  }
  std::FILE* file = file_of(which_);
  std::fwrite(text.data(), 1, text.size(), file);
  if (sync_) std::fflush(file);
}

void StandardStream::puts(std::string_view text) {
  if (text.ends_with('\n')) {
    write(text);
    return;
  }
  std::string line(text);
  line += '\n';
  write(line);
}

void StandardStream::flush() {
  if (!sink_) std::fflush(file_of(which_));
}

bool StandardStream::is_sync() const {
  return sync_;
}

void StandardStream::set_sync(bool sync) {
  sync_ = sync;
  if (sync) flush();
}

void StandardStream::set_sink_for_testing(std::function<void(std::string_view)> sink) {
  flush();
  sink_ = std::move(sink);
}

StandardStream& standard_output() {
  static StandardStream stream(1);
  return stream;
}

StandardStream& standard_error() {
  static StandardStream stream(2);
  return stream;
}

}  // namespace platform::foundation
