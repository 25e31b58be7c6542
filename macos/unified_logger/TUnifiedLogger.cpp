/*
 * Passes messages of four levels to one shared logger. The public log methods differ only in the
 * level they hand to write, which does the checking and the sending.
 */
#include "macos/unified_logger/TUnifiedLogger.h"

namespace pf = platform::foundation;

TUnifiedLogger::TUnifiedLogger(std::string subsystem, std::string category)
    : custom_log_(std::make_shared<const pf::Logger>(std::move(subsystem), std::move(category))) {}

// The logger is dereferenced without a test, so set_custom_log needs a non-null pointer. A message
// with a private part gives two records, the second beginning with "  private: ". An empty private
// string still gives that second record; only nullopt leaves it out.
void TUnifiedLogger::write(pf::LogLevel level, std::string_view message,
                           const std::optional<std::string>& private_msg) const {
  const pf::Logger& log = *custom_log_;
  if (log.is_enabled(level)) log.log(level, message);
  // The private part is its own record, asked about separately: the sink redacts it in release.
  if (private_msg && log.is_enabled(level)) log.log(level, "  private: ", *private_msg);
}

void TUnifiedLogger::log_debug(std::string_view message,
                               const std::optional<std::string>& private_msg) const {
  write(pf::LogLevel::Debug, message, private_msg);
}
void TUnifiedLogger::log_info(std::string_view message,
                              const std::optional<std::string>& private_msg) const {
  write(pf::LogLevel::Info, message, private_msg);
}
void TUnifiedLogger::log_error(std::string_view message,
                               const std::optional<std::string>& private_msg) const {
  write(pf::LogLevel::Error, message, private_msg);
}
void TUnifiedLogger::log_fault(std::string_view message,
                               const std::optional<std::string>& private_msg) const {
  write(pf::LogLevel::Fault, message, private_msg);
}
