#pragma once
// A private session bus for tests that talk to the desktop over it: a dbus-daemon of the test's
// own (its address becomes DBUS_SESSION_BUS_ADDRESS while it lives, and the process's session bus
// is this one from then on), and a stand-in for the file manager that records what it is asked
// to show.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QProcess>

#include <optional>
#include <string>
#include <vector>

namespace radodora::testing {

class FileManagerStandIn : public QDBusVirtualObject {
 public:
  // The URIs of every "ShowItems" call, in order.
  std::vector<std::string> uris;
  QString introspect(const QString&) const override { return QString(); }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
};

class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // Whether the bus runs (dbus-daemon started and answered its address).
  bool is_running() const { return !address_.isEmpty(); }
  // Puts the file manager's stand-in on the bus (false when the name cannot be had).
  bool serve_file_manager();
  void withdraw_file_manager();
  FileManagerStandIn& file_manager() { return stand_in_; }

 private:
  static void forget_default_session_bus();

  QProcess daemon_;
  QString address_;
  std::optional<std::string> address_before_;
  FileManagerStandIn stand_in_;
  bool serving_ = false;
};

}  // namespace radodora::testing
