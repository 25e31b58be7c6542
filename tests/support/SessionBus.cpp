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
  if (!address_.isEmpty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (serving_) QDBusConnection::disconnectFromBus(kConnection);
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
  }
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
