#pragma once
// The application's system logger: one log object for a subsystem and a category, four levels,
// each with a message alone or a message followed by a private part. A record is built only when
// its level is collected; the message is always the argument, never a format, so "%" and the like
// are written as they stand; the private part is a record of its own, redacted in release builds.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Log.h"

class TUnifiedLogger {
 public:
  TUnifiedLogger(std::string subsystem, std::string category);

  void log_debug(std::string_view message,
                 const std::optional<std::string>& private_msg = std::nullopt) const;
  void log_info(std::string_view message,
                const std::optional<std::string>& private_msg = std::nullopt) const;
  void log_error(std::string_view message,
                 const std::optional<std::string>& private_msg = std::nullopt) const;
  void log_fault(std::string_view message,
                 const std::optional<std::string>& private_msg = std::nullopt) const;

  const platform::foundation::Logger& custom_log() const { return *custom_log_; }
  void set_custom_log(std::shared_ptr<const platform::foundation::Logger> log) {
    custom_log_ = std::move(log);
  }

 private:
  void write(platform::foundation::LogLevel level, std::string_view message,
             const std::optional<std::string>& private_msg) const;

  std::shared_ptr<const platform::foundation::Logger> custom_log_;
};
