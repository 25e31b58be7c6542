#include "common/vezodazi_zazivu/services/SentryService.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/CrashReporter.h"

namespace pf = platform::foundation;

std::string SentryService::dsn() {
  return pf::Bundle::main().info_string("RadodoraCrashReportEndpoint").value_or("");
}

void SentryService::install() { pf::CrashReporter::start({dsn(), /*debug=*/true}); }

std::string SentryService::capture_message(std::string_view message) {
  return pf::CrashReporter::capture_message(message);
}

void SentryService::crash() { pf::CrashReporter::crash(); }
