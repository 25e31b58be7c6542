#include "platform/foundation/Workspace.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QMimeDatabase>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <sys/stat.h>

#include <memory>
#include <mutex>

#include "platform/foundation/BuildMode.h"
#include "platform/foundation/Dispatch.h"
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

Workspace::FileIcon Workspace::icon_for_file(const std::string& path) {
  FileIcon icon;
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    icon.kind = FileIcon::Kind::Missing;
    icon.names = {"text-x-generic"};
    return icon;
  }
  bool is_link = S_ISLNK(st.st_mode);
  if (is_link) {
    struct stat target {};
    // A link shows what it leads to; a link that leads nowhere shows as a link.
    if (::stat(path.c_str(), &target) != 0) {
      icon.kind = FileIcon::Kind::Link;
      icon.names = {"emblem-symbolic-link", "inode-symlink", "text-x-generic"};
      return icon;
    }
    st = target;
  }
  if (S_ISDIR(st.st_mode)) {
    icon.kind = is_link ? FileIcon::Kind::Link : FileIcon::Kind::Folder;
    icon.names = {"folder"};
    return icon;
  }
  if (!S_ISREG(st.st_mode)) {
    icon.kind = FileIcon::Kind::Special;
    if (S_ISFIFO(st.st_mode))
      icon.names = {"inode-fifo"};
    else if (S_ISSOCK(st.st_mode))
      icon.names = {"inode-socket"};
    else if (S_ISCHR(st.st_mode))
      icon.names = {"inode-chardevice"};
    else
      icon.names = {"inode-blockdevice"};
    icon.names.push_back("application-x-executable");
    return icon;
  }
  icon.kind = is_link ? FileIcon::Kind::Link : FileIcon::Kind::File;
  // By the name alone: the type database is never asked to look inside.
  static QMimeDatabase db;
  const QString name = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
  const QList<QMimeType> types = db.mimeTypesForFileName(name);
  if (!types.isEmpty()) {
    icon.names.push_back(types.first().iconName().toStdString());
    icon.names.push_back(types.first().genericIconName().toStdString());
  }
  if (icon.names.empty() || icon.names.back() != "text-x-generic")
    icon.names.push_back("text-x-generic");
  return icon;
}

std::string Workspace::file_uri(const std::string& path) {
  return "file://" + Url::percent_encoded(path, "/");
}

namespace {

// Opens the URL with the desktop's opener and tells `done` on the main thread whether it answered.
// Under a test's interceptor, and in the test build mode, the interceptor's (or no opener's)
// answer is told instead.
void open_url_watched(const Url& url, std::function<void(bool answered)> done) {
  std::function<bool(const Url&)> interceptor;
  {
    std::lock_guard lock(g_mutex);
    interceptor = g_interceptor;
  }
  auto* app = QCoreApplication::instance();
  if (interceptor || BuildMode::is("test") || !app) {
    const bool answered = Workspace::open_url(url);
    if (app)
      QMetaObject::invokeMethod(
          app, [done, answered] { done(answered); }, Qt::QueuedConnection);
    return;
  }
  // The URL is one argument of the opener; no shell is involved.
  Workspace::start_watched("xdg-open", {url.absolute_string()}, std::move(done));
}

// The folder that holds the item, opened as a folder; `not_shown` when nothing answered.
void open_enclosing_folder(const std::string& path, const std::function<void()>& not_shown) {
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  open_url_watched(Url::file_url(folder), [not_shown](bool answered) {
    if (!answered && not_shown) not_shown();
  });
}

}  // namespace

void Workspace::start_watched(const std::string& program, const std::vector<std::string>& arguments,
                              std::function<void(bool answered)> done) {
  auto* app = QCoreApplication::instance();
  if (!app) {
    if (done) done(false);
    return;
  }
  // The process object belongs to the application, so the program is never waited for.
  auto* process = new QProcess(app);
  auto told = std::make_shared<bool>(false);
  // Told on a turn of its own, never from inside the process's signals: the answer may put up a
  // dialog that waits (an alert), whose event loop would run inside the process's notification
  // and left the dialog unpainted.
  auto tell = [told, done, app](bool answered) {
    if (*told) return;
    *told = true;
    if (done)
      QMetaObject::invokeMethod(
          app, [done, answered] { done(answered); }, Qt::QueuedConnection);
  };
  const std::string name = program;
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, tell, name](QProcess::ProcessError e) {
                     if (e != QProcess::FailedToStart) return;
                     Logger("workspace", "Workspace").info("A desktop program could not start", name);
                     tell(false);
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [process, tell, name](int code, QProcess::ExitStatus status) {
                     const bool answered = status == QProcess::NormalExit && code == 0;
                     if (!answered)
                       Logger("workspace", "Workspace")
                           .info("A desktop program failed", name + " " + std::to_string(code));
                     tell(answered);
                     process->deleteLater();
                   });
  QTimer::singleShot(Workspace::kOpenerAnswerSeconds * 1000, process, [tell] { tell(true); });
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QStringList args;
  for (const auto& a : arguments)
    args << QString::fromStdString(a);
  process->start(QString::fromStdString(program), args);
}

void Workspace::open_url(const Url& url, std::function<void()> not_opened) {
  open_url_watched(url, [not_opened](bool answered) {
    if (!answered && not_opened) not_opened();
  });
}

void Workspace::connect_session_bus_ahead() {
  DispatchQueue::global()->async([] { QDBusConnection::sessionBus(); });
}

bool Workspace::select_file(const std::string& path, const std::string& /*root*/,
                            std::function<void()> not_shown) {
  if (path.empty() || path.front() != '/') return false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    open_enclosing_folder(path, not_shown);
    return true;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QString::fromStdString(file_uri(path))} << QString();
  // Asked without waiting: a slow or missing file manager never holds up the application.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 10000), QCoreApplication::instance());
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [watcher, path, not_shown](QDBusPendingCallWatcher*) {
                     if (watcher->isError()) {
                       Logger("workspace", "Workspace")
                           .info("No file manager answered; opening the folder instead",
                                 watcher->error().message().toStdString());
                       open_enclosing_folder(path, not_shown);
                     }
                     watcher->deleteLater();
                   });
  return true;
}

}  // namespace platform::foundation
