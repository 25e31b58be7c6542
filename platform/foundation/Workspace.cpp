#include "platform/foundation/Workspace.h"

#include <QProcess>
#include <QString>

#include <mutex>

#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Log.h"

namespace platform::foundation {

namespace {
std::mutex g_mutex;
std::function<bool(const Url&)> g_interceptor;
}  // namespace

bool Workspace::open_url(const Url& url) {
  std::function<bool(const Url&)> interceptor;
  {
    std::lock_guard lock(g_mutex);
    interceptor = g_interceptor;
  }
  if (interceptor) return interceptor(url);
  if (BuildMode::is("test")) {
    Logger("workspace", "Workspace")
        .info("Not opening a URL in the test build", url.absolute_string());
    return false;
  }
  // The URL is one argument of the opener; no shell is involved.
  return QProcess::startDetached(QStringLiteral("xdg-open"),
                                 {QString::fromStdString(url.absolute_string())});
}

void Workspace::set_interceptor_for_testing(std::function<bool(const Url&)> interceptor) {
  std::lock_guard lock(g_mutex);
  g_interceptor = std::move(interceptor);
}

}  // namespace platform::foundation
