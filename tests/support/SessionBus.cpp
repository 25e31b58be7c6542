#include "tests/support/SessionBus.h"

#include <QDBusMessage>

#include <cstdlib>

#include "tests/support/Support.h"

namespace radodora::testing {

namespace {
const QString kConnection = QStringLiteral("file-manager-stand-in");
const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
}  // namespace

bool FileManagerStandIn::handleMessage(const QDBusMessage& message,
                                       const QDBusConnection& connection) {
  if (message.member() != QLatin1String("ShowItems")) return false;
  for (const QString& uri : message.arguments().value(0).toStringList())
    uris.push_back(uri.toStdString());
  connection.send(message.createReply());
  return true;
}

PrivateSessionBus::PrivateSessionBus() {
  const std::string socket = fixture_folder("session-bus") + "/bus";
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address"),
                 QStringLiteral("--address=unix:path=") + QString::fromStdString(socket)});
  if (!daemon_.waitForStarted(5000)) return;
  if (!run_until([&] { return daemon_.canReadLine(); }, 10)) return;
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  if (address_.isEmpty()) return;
  if (const char* before = std::getenv("DBUS_SESSION_BUS_ADDRESS")) address_before_ = before;
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
  // A session bus the process reached before goes, so that the next use reaches this one.
  forget_default_session_bus();
}

PrivateSessionBus::~PrivateSessionBus() {
  if (serving_) QDBusConnection::disconnectFromBus(kConnection);
  if (is_running()) {
    // Qt keeps its session bus for the process's life: the next test that sets up a bus of its
    // own must not meet this one, gone.
    forget_default_session_bus();
    if (address_before_)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", address_before_->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
  }
}

void PrivateSessionBus::forget_default_session_bus() {
  // By name: asking for the session bus itself would connect to it.
  QDBusConnection::disconnectFromBus(QStringLiteral("qt_default_session_bus"));
}

bool PrivateSessionBus::serve_file_manager() {
  if (!is_running()) return false;
  QDBusConnection bus = QDBusConnection::connectToBus(address_, kConnection);
  if (!bus.isConnected()) return false;
  serving_ = true;
  if (!bus.registerVirtualObject(kPath, &stand_in_)) return false;
  return bus.registerService(kService);
}

void PrivateSessionBus::withdraw_file_manager() {
  QDBusConnection(kConnection).unregisterService(kService);
}

}  // namespace radodora::testing
