#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>
#include <xcb/xcb.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/helpers/MenuHelpers.h"
#include "macos/app/views/MainWindow.h"
#include "platform/foundation/Application.h"
#include "platform/web/DrawingContext.h"
#include "tests/support/Support.h"

namespace {

namespace t = radodora::testing;

TEST(AppShell, LaunchShowsOneWindowTitledWithTheDisplayName) {
  t::AlertRecorder::set_answer(1);
  AppDelegate delegate;
  platform::foundation::Application::shared()->set_delegate(&delegate);
  delegate.application_did_finish_launching();
  ASSERT_NE(delegate.main_window(), nullptr);
  EXPECT_EQ(delegate.main_window()->title(), "Radodora Markdown");
  EXPECT_TRUE(delegate.main_window()->is_visible());
  delegate.application_will_terminate();
  platform::foundation::Application::shared()->set_delegate(nullptr);
}

// The real executable, headless, in a home of its own.
class Executable : public ::testing::Test {
 protected:
  void SetUp() override { use_home("app-home"); }
  // The fixture's folder is shared by its tests: a test that needs a library of its own names one.
  void use_home(const std::string& name) {
    home_ = t::fixture_home() + "/" + name;
    QDir().mkpath(QString::fromStdString(home_ + "/runtime"));
    QFile::setPermissions(QString::fromStdString(home_ + "/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  void start(QProcess& app, const QStringList& args = {}, const QString& probe = "stay",
             const QString& program = Executable::program(),
             const QString& platform = "offscreen",
             const std::map<QString, QString>& changed_env = {}) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home_));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home_ + "/.config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(home_ + "/.local/share"));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(home_ + "/.cache"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_ + "/runtime"));
    env.insert("QT_QPA_PLATFORM", platform);
    // No privacy question to answer; the process keeps running until it is told to quit.
    env.insert("RADODORA_LAUNCH_PROBE", probe);
    // An empty value takes the variable away.
    for (const auto& [name, value] : changed_env) {
      if (value.isEmpty()) env.remove(name);
      else env.insert(name, value);
    }
    app.setProcessEnvironment(env);
    app.start(program, args);
    ASSERT_TRUE(app.waitForStarted(10000));
  }
  // Waits for the text on the process's output (the banner's name line unless told otherwise).
  static bool wait_for_banner(QProcess& app, QByteArray& out,
                              const char* text = "  Name:         Radodora Markdown, 1.7.0 (170)") {
    return t::run_until(
        [&] {
          app.waitForReadyRead(50);
          out += app.readAllStandardOutput();
          return out.contains(text);
        },
        30);
  }
  static void quit(QProcess& app) {
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().right(4000).toStdString();
  }
  static QString program() { return QCoreApplication::applicationDirPath() + "/radodora"; }
  // A note outside the library, as the desktop hands one over.
  std::string note_file(const std::string& name) {
    const std::string path = t::fixture_folder("Outside") + "/" + name;
    t::write_file(path, "# " + name + "\n");
    return path;
  }
  // Whether the running application opened the note: it stands in its Open Files collection.
  bool is_open_file(const std::string& note) const {
    const std::string folder = home_ + "/Documents/Radodora Markdown/Open Files/";
    const QString link = QString::fromStdString(folder) +
                         QFileInfo(QString::fromStdString(note)).fileName();
    return QFileInfo(link).symLinkTarget().toStdString() == note;
  }
  // Every file of the library's folder and the settings: its time of change and a digest of its
  // bytes.
  std::map<std::string, std::pair<qint64, std::string>> library_files() const {
    std::map<std::string, std::pair<qint64, std::string>> files;
    for (const std::string& top : {home_ + "/.local/share", home_ + "/.config"}) {
      QDirIterator it(QString::fromStdString(top), QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = QByteArray::fromStdString(t::read_file(path.toStdString()));
        files[path.toStdString()] = {
            QFileInfo(path).lastModified().toMSecsSinceEpoch(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()};
      }
    }
    return files;
  }
  std::string home_;
};

TEST_F(Executable, StartsPrintsItsBannerAndQuitsCleanlyOnRequest) {
  QProcess app;
  start(app);
  QByteArray out;
  ASSERT_TRUE(wait_for_banner(app, out)) << out.toStdString();
  quit(app);
  // The launch stored its defaults, and the index exists.
  const std::string settings = t::read_file(home_ + "/.config/com.tolvenhart.radodora.json");
  EXPECT_NE(settings.find("\"privacy_asked\""), std::string::npos);
  EXPECT_TRUE(QFile::exists(
      QString::fromStdString(home_ + "/.local/share/Radodora Markdown/Collection.radodora")));
}

// The environments a launch may meet: a runtime folder of the user's own, or none (a login
// without a session manager, a container, su).
struct Environment {
  const char* what;
  std::map<QString, QString> env;
};
const Environment kEnvironments[] = {
    {"with a runtime folder", {}},
    {"without a runtime folder", {{"XDG_RUNTIME_DIR", ""}}},
};

TEST_F(Executable, ASecondLaunchHandsItsFileToTheRunningOneAndEnds) {
  const auto& [with, without] = kEnvironments;
  struct Case {
    const Environment &first, &second;
  };
  // Also a launch from su or a container while the one from the desktop session runs, and back.
  for (const Case& c : {Case{with, with}, Case{without, without}, Case{with, without},
                        Case{without, with}}) {
    const std::string what = std::string("first ") + c.first.what + ", then " + c.second.what;
    SCOPED_TRACE(what);
    QProcess first;
    start(first, {}, "stay", program(), "offscreen", c.first.env);
    QByteArray out;
    ASSERT_TRUE(wait_for_banner(first, out)) << out.toStdString();

    const std::string note = note_file("Handed " + what + ".md");
    QProcess second;
    start(second, {QString::fromStdString(note)}, "stay", program(), "offscreen", c.second.env);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_FALSE(second.readAllStandardOutput().contains("  Name:")) << "no launch of its own";
    EXPECT_TRUE(t::run_until([&] { return is_open_file(note); }, 15)) << "opened by the first";
    EXPECT_EQ(first.state(), QProcess::Running);
    quit(first);
  }
}

// A second launch that cannot hand its file to the one running on the library (no private
// folder for the socket, or the running one does not answer) says so and ends: it opens and
// writes nothing of the library or the settings, and shows no window of its own. The running one
// is stopped meanwhile, so that nothing else could touch the files.
TEST_F(Executable, ASecondLaunchThatCannotReachTheRunningOneNeverOpensTheLibrary) {
  const std::string tmp = t::fixture_folder("tmp");
  // Made by someone else, or left open: not a private folder for the socket.
  const std::string open_folder = tmp + "/com.tolvenhart.radodora-" + std::to_string(::getuid());
  QDir().mkpath(QString::fromStdString(open_folder));
  ::chmod(open_folder.c_str(), 0755);
  const Environment cases[] = {
      {"no private folder for the socket",
       {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", QString::fromStdString(tmp)}}},
      {"the running one does not answer", {}},
  };
  for (const Environment& c : cases) {
    SCOPED_TRACE(c.what);
    QProcess first;
    start(first, {}, "stay", program(), "offscreen", c.env);
    QByteArray out;
    ASSERT_TRUE(wait_for_banner(first, out)) << out.toStdString();
    const pid_t running = static_cast<pid_t>(first.processId());
    ASSERT_EQ(::kill(running, SIGSTOP), 0);
    const auto before = library_files();

    const std::string note = note_file(std::string("Kept off ") + c.what + ".md");
    QProcess second;
    start(second, {QString::fromStdString(note)}, "stay", program(), "offscreen", c.env);
    EXPECT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    const std::string said = second.readAllStandardOutput().toStdString();
    EXPECT_NE(said.find("launch-probe: alert Radodora Markdown is already running with this "
                        "library.\nAnother Radodora Markdown (process " +
                        std::to_string(running) + ") has the library"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Switch to the window of the one that is running and open the file "
                        "there, or quit it"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("  Name:"), std::string::npos) << "no launch of its own";
    EXPECT_EQ(said.find("launch-probe: window"), std::string::npos) << "no window of its own";
    EXPECT_EQ(library_files(), before) << "the library and the settings untouched";

    ASSERT_EQ(::kill(running, SIGCONT), 0);
    // The request the running one did not take in time is not opened later: that launch said it
    // was not.
    t::run_for(1);
    EXPECT_FALSE(is_open_file(note));
    EXPECT_EQ(first.state(), QProcess::Running);
    quit(first);
  }
}

// A process killed on the library leaves its socket and lock file behind: the next launch runs
// on the library all the same, and hands its files over to the one running after it.
TEST_F(Executable, ALaunchAfterTheRunningOneWasKilledRunsAndTakesLaterLaunches) {
  for (const Environment& e : kEnvironments) {
    SCOPED_TRACE(e.what);
    {
      // Killed once its launch is over: a kill in the middle of the first launch's start-up data
      // leaves a library that the next launch repairs, with alerts of its own.
      QProcess killed;
      start(killed, {}, "stay", program(), "offscreen", e.env);
      QByteArray out;
      ASSERT_TRUE(wait_for_banner(killed, out, "launch-probe: page ")) << out.toStdString();
      ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
      ASSERT_TRUE(killed.waitForFinished(15000));
    }
    const std::string note = note_file(std::string("After a kill ") + e.what + ".md");
    QProcess relaunch;
    start(relaunch, {QString::fromStdString(note)}, "stay", program(), "offscreen", e.env);
    QByteArray out;
    ASSERT_TRUE(wait_for_banner(relaunch, out)) << out.toStdString();
    EXPECT_TRUE(t::run_until([&] { return is_open_file(note); }, 15));

    const std::string later = note_file(std::string("Later ") + e.what + ".md");
    QProcess third;
    start(third, {QString::fromStdString(later)}, "stay", program(), "offscreen", e.env);
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_FALSE(third.readAllStandardOutput().contains("  Name:")) << "no launch of its own";
    EXPECT_TRUE(t::run_until([&] { return is_open_file(later); }, 15));
    quit(relaunch);
  }
}

// What the library's index holds and what its folder holds on disk, as paths from the documents
// folder: every collection and note of the index (a collection's path through its parents), and
// every folder and file of the library but hidden ones.
struct IndexAndDisk {
  std::set<std::string> index, disk;
  int sources = 0;
};

IndexAndDisk index_and_disk(const std::string& home) {
  IndexAndDisk found;
  const std::string store =
      home + "/.local/share/Radodora Markdown/Collection.radodora/metadata.sqlite";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "no index at " << store;
    return found;
  }
  const auto rows = [db](const char* sql) {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string>& row = out.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* text = sqlite3_column_text(st, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(st);
    return out;
  };
  std::map<std::string, std::pair<std::string, std::string>> collections;  // id: name, parent
  for (const auto& r : rows("SELECT Z_PK, name, note_collection_id FROM NoteCollection"))
    collections[r[0]] = {r[1], r[2]};
  std::function<std::string(const std::string&)> path_of = [&](const std::string& id) {
    const auto it = collections.find(id);
    if (it == collections.end()) return std::string("?");
    const auto& [name, parent] = it->second;
    return parent.empty() ? name : path_of(parent) + "/" + name;
  };
  for (const auto& [id, c] : collections)
    found.index.insert(path_of(id));
  for (const auto& r : rows("SELECT name, file_ext, note_collection_id FROM Note"))
    found.index.insert(path_of(r[2]) + "/" + r[0] + r[1]);
  found.sources = static_cast<int>(rows("SELECT Z_PK FROM CollectionSource").size());
  sqlite3_close(db);

  const QString documents = QString::fromStdString(home + "/Documents");
  QDirIterator it(documents, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName().startsWith('.')) continue;
    found.disk.insert(QDir(documents).relativeFilePath(path).toStdString());
  }
  return found;
}

// Where the lock beside the library cannot be had (a read-only data folder, a file system without
// flock, no lock file anywhere and no private folder at all), two first launches started at once
// never both open the library: one runs; the other hands its file to it, or says that another
// runs and quits having touched nothing; a launch while it runs does the same. The index holds
// then exactly what the disk holds, with one library source.
TEST_F(Executable, WhereTheLockBesideTheLibraryCannotBeHadTwoLaunchesNeverBothOpenIt) {
  const std::string open_tmp = t::fixture_folder("tmp-open");
  const std::string open_folder =
      open_tmp + "/com.tolvenhart.radodora-" + std::to_string(::getuid());
  QDir().mkpath(QString::fromStdString(open_folder));
  ::chmod(open_folder.c_str(), 0755);
  const Environment cases[] = {
      {"a read-only data folder", {{"RADODORA_TEST_LOCK_FAILURE", "open=EROFS"}}},
      {"a file system without flock", {{"RADODORA_TEST_LOCK_FAILURE", "flock=ENOLCK"}}},
      {"no lock file and no private folder",
       {{"RADODORA_TEST_LOCK_FAILURE", "flock=EINVAL,fcntl=EINVAL"},
        {"XDG_RUNTIME_DIR", ""},
        {"TMPDIR", QString::fromStdString(open_tmp)}}},
  };
  int round = 0;
  for (const Environment& c : cases) {
    SCOPED_TRACE(c.what);
    use_home("lock-home-" + std::to_string(++round));
    const std::string first_note = note_file(std::string("At once ") + c.what + ".md");
    const std::string second_note = note_file(std::string("Also at once ") + c.what + ".md");
    QProcess one, two;
    start(one, {QString::fromStdString(first_note)}, "stay", program(), "offscreen", c.env);
    start(two, {QString::fromStdString(second_note)}, "stay", program(), "offscreen", c.env);
    // One of them runs on the library; the other ends (the fault: both open it).
    QByteArray out_one, out_two;
    QProcess* running = nullptr;
    QProcess* ended = nullptr;
    const QByteArray banner = "  Name:         Radodora Markdown";
    const bool settled = t::run_until(
        [&] {
          one.waitForReadyRead(20);
          two.waitForReadyRead(20);
          out_one += one.readAllStandardOutput();
          out_two += two.readAllStandardOutput();
          if (one.state() == QProcess::NotRunning) ended = &one, running = &two;
          if (two.state() == QProcess::NotRunning) ended = &two, running = &one;
          return ended || (out_one.contains(banner) && out_two.contains(banner));
        },
        60);
    ASSERT_TRUE(settled);
    ASSERT_FALSE(out_one.contains(banner) && out_two.contains(banner)) << "both opened the library";
    ASSERT_TRUE(ended);
    QByteArray& out_running = running == &one ? out_one : out_two;
    QByteArray& out_ended = ended == &one ? out_one : out_two;
    EXPECT_TRUE(wait_for_banner(*running, out_running)) << out_running.toStdString();
    out_ended += ended->readAllStandardOutput();
    EXPECT_FALSE(out_ended.contains("  Name:")) << "it never opened the library";
    EXPECT_EQ(ended->exitStatus(), QProcess::NormalExit);
    const std::string ended_note = ended == &one ? first_note : second_note;
    if (ended->exitCode() == 0) {
      EXPECT_TRUE(t::run_until([&] { return is_open_file(ended_note); }, 15)) << "handed over";
    } else {
      EXPECT_EQ(ended->exitCode(), 1);
      EXPECT_TRUE(out_ended.contains("is already running with this library."))
          << out_ended.toStdString();
    }

    // A launch while it runs never opens the library either.
    const std::string later_note = note_file(std::string("Later ") + c.what + ".md");
    QProcess later;
    start(later, {QString::fromStdString(later_note)}, "stay", program(), "offscreen", c.env);
    ASSERT_TRUE(later.waitForFinished(30000));
    const QByteArray out_later = later.readAllStandardOutput();
    EXPECT_FALSE(out_later.contains("  Name:"));
    EXPECT_EQ(running->state(), QProcess::Running);
    quit(*running);

    const IndexAndDisk library = index_and_disk(home_);
    EXPECT_EQ(library.sources, 1);
    EXPECT_EQ(library.index, library.disk);
    EXPECT_TRUE(library.index.count("Radodora Markdown/Inbox/Spark File.md"));
  }
}

// What `cmake --install` puts under a prefix: the executable and its resources, the desktop entry
// that tells the desktop the application opens Markdown and text files (several at once), and the
// icon in the icon theme; the installed application, handed a note file as the desktop hands it,
// opens it in its Open Files collection.
TEST_F(Executable, AnInstallTellsTheDesktopItOpensMarkdownFilesAndTheInstalledOneOpensThem) {
  const QString prefix = QString::fromStdString(t::fixture_home() + "/installed here");
  QProcess install;
  install.start(QStringLiteral(RADODORA_CMAKE_COMMAND),
                {"--install", QStringLiteral(RADODORA_BINARY_DIR), "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  const QString program = prefix + "/bin/radodora";
  EXPECT_TRUE(QFileInfo(program).isExecutable());
  EXPECT_TRUE(QFile::exists(prefix + "/share/radodora/resources/themes_display/Normal.css"));
  const QString icon = "com.tolvenhart.radodora";
  EXPECT_TRUE(QFile::exists(prefix + "/share/icons/hicolor/scalable/apps/" + icon + ".svg"));
  for (const char* size : {"48x48", "128x128", "256x256"}) {
    QImage png(prefix + "/share/icons/hicolor/" + size + "/apps/" + icon + ".png");
    EXPECT_EQ(png.width(), QString(size).section('x', 0, 0).toInt()) << size;
  }

  const QString entry = prefix + "/share/applications/" + icon + ".desktop";
  const std::string text = t::read_file(entry.toStdString());
  for (const std::string& line : std::vector<std::string>{
           "Type=Application", "Name=Radodora Markdown", "Icon=com.tolvenhart.radodora",
           "MimeType=text/markdown;text/x-markdown;text/plain;",
           "Exec=\"" + program.toStdString() + "\" %F"})
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << text;
  QProcess validate;
  validate.start("desktop-file-validate", {entry});
  ASSERT_TRUE(validate.waitForFinished(30000))
      << "desktop-file-validate is missing: scripts/install-deps.sh installs it";
  EXPECT_EQ(validate.exitCode(), 0);
  EXPECT_EQ(validate.readAll().toStdString(), "");

  // The installed application, handed a note file from outside the library by the desktop: on
  // its first launch (which would show the documentation otherwise) and on a later one.
  const std::string note = t::fixture_folder("Outside") + "/From the desktop.md";
  t::write_file(note, "# Handed over\n");
  auto run = [&](const QStringList& args) {
    QProcess app;
    start(app, args, "1", program);
    EXPECT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0);
    std::string selection;
    for (const QString& line : QString::fromUtf8(app.readAllStandardOutput()).split('\n'))
      if (line.startsWith("launch-probe: selection ")) selection = line.mid(24).toStdString();
    return selection;
  };
  EXPECT_EQ(run({QString::fromStdString(note)}), "From the desktop.md");
  EXPECT_EQ(run({}), "From the desktop.md");  // the last selection
  const std::string other = t::fixture_folder("Outside") + "/Another.md";
  t::write_file(other, "# Another\n");
  EXPECT_EQ(run({QString::fromStdString(other)}), "Another.md");
  // The outside note stands in the Open Files collection, a link to the file.
  const std::string kept = home_ + "/Documents/Radodora Markdown/Open Files/From the desktop.md";
  EXPECT_EQ(QFileInfo(QString::fromStdString(kept)).symLinkTarget().toStdString(), note);
}

// A launch that restores, reports what it restored and quits (whatever the build mode).
struct Restored {
  std::string selection, frame, page;
};

TEST_F(Executable, ARelaunchRestoresTheSelectionTheWindowFrameAndTheSidebarWidth) {
  auto run = [&] {
    QProcess app;
    start(app, {}, "1");
    EXPECT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0);
    Restored r;
    const QString out = QString::fromUtf8(app.readAllStandardOutput());
    for (const QString& line : out.split('\n')) {
      if (line.startsWith("launch-probe: selection ")) r.selection = line.mid(24).toStdString();
      if (line.startsWith("launch-probe: frame ")) r.frame = line.mid(20).toStdString();
      if (line.startsWith("launch-probe: page ")) r.page = line.mid(19).toStdString();
    }
    return r;
  };
  // A first run shows the documentation's first entry.
  const Restored first = run();
  EXPECT_FALSE(first.selection.empty());
  EXPECT_EQ(first.page, "loaded");

  // The user moved the window and widened the sidebar before quitting.
  const std::string path = home_ + "/.config/com.tolvenhart.radodora.json";
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  QJsonObject values = settings["values"].toObject();
  values["NSWindow Frame main_window"] = "20 30 700 500 0 0 800 600";
  values["NSSplitView Subview Frames sidebar_position"] =
      QJsonArray{"0.0, 0.0, 260.0, 462.0, NO", "261.0, 0.0, 439.0, 462.0, NO"};
  settings["values"] = values;
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(settings).toJson());
  file.close();

  const Restored again = run();
  EXPECT_EQ(again.selection, first.selection);
  EXPECT_EQ(again.page, "loaded");
  EXPECT_EQ(again.frame, "20 30 700 500 sidebar 260");

  // The selected note removed while the application was closed: the sources are refreshed
  // before anything is restored, so no page of a note that is gone is shown.
  int removed = 0;
  QDirIterator files(QString::fromStdString(home_), {QString::fromStdString(first.selection)},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext())
    removed += QFile::remove(files.next()) ? 1 : 0;
  ASSERT_GT(removed, 0);
  const Restored gone = run();
  EXPECT_EQ(gone.selection, "");
  EXPECT_EQ(gone.page, "none");
}

// A launch refreshes its sources to the end before its window exists, and restores its selection
// while it builds the window: the refresh is over when the window is first drawn, and the
// restored page loads and paints after it. Offscreen, and on the display of the run when there is
// one; the first launch and a relaunch alike.
TEST_F(Executable, ALaunchRefreshesItsSourcesBeforeItsWindowAndShowsTheRestoredPage) {
  std::vector<QString> platforms = {"offscreen"};
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) platforms.push_back("xcb");
  for (const QString& platform : platforms) {
    SCOPED_TRACE(platform.toStdString());
    use_home("refresh-home-" + platform.toStdString());
    for (int launch = 0; launch < 2; ++launch) {  // the first launch makes the index
      SCOPED_TRACE(launch);
      QProcess app;
      start(app, {}, "1", program(), platform);
      EXPECT_TRUE(app.waitForFinished(120000));
      EXPECT_EQ(app.exitCode(), 0);
      const QByteArray out = app.readAllStandardOutput();
      const qsizetype refresh = out.indexOf("launch-probe: refresh\n");
      const qsizetype refreshed = out.indexOf("launch-probe: refreshed\n");
      const qsizetype window = out.indexOf("launch-probe: window\n");
      const qsizetype loaded = out.indexOf("launch-probe: page loaded\n");
      const qsizetype painted = out.indexOf("launch-probe: painted\n");
      EXPECT_GE(refresh, 0) << out.toStdString();
      EXPECT_GT(refreshed, refresh) << out.toStdString();
      EXPECT_GT(window, refreshed) << out.toStdString();
      EXPECT_GT(loaded, window) << out.toStdString();
      EXPECT_GT(painted, window) << out.toStdString();
    }
  }
}

// On a display the drawing context the web engine shares with the widgets is made after the
// window, before the first page: the window comes first and the page is still shown.
TEST_F(Executable, OnADisplayTheWindowComesFirstAndThePageIsShown) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no display";
  use_home("display-home");
  for (int launch = 0; launch < 2; ++launch) {  // the first launch, then a relaunch
    QProcess app;
    start(app, {}, "1", program(), "xcb");
    EXPECT_TRUE(app.waitForFinished(120000));
    EXPECT_EQ(app.exitCode(), 0);
    const QByteArray out = app.readAllStandardOutput();
    const qsizetype window = out.indexOf("launch-probe: window\n");
    const qsizetype page = out.indexOf("launch-probe: page loaded\n");
    EXPECT_GE(window, 0) << launch << out.toStdString();
    EXPECT_GT(page, window) << launch << out.toStdString();
  }
}

// The variables through which a user chooses how Qt draws, taken away from a launch unless a case
// sets them.
std::map<QString, QString> drawing_env(std::map<QString, QString> set = {}) {
  for (const char* name : {"QT_XCB_GL_INTEGRATION", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND",
                           "QMLSCENE_DEVICE", "LIBGL_ALWAYS_SOFTWARE"})
    set.emplace(name, QString());
  return set;
}

// On an X display without direct rendering (Xvfb), or with Mesa told to render on the processor,
// the pages are drawn in software; a choice the user made through Qt's variables stands, and
// nothing changes offscreen.
TEST_F(Executable, OnAnXDisplayWithoutDirectRenderingPagesAreDrawnInSoftware) {
  const QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) GTEST_SKIP() << "no display";
  const std::optional<bool> direct =
      platform::web::display_offers_direct_rendering(display.toStdString());
  ASSERT_TRUE(direct.has_value()) << "the display cannot be reached";
  use_home("drawing-home");
  struct Case {
    const char* what;
    QString platform;
    std::map<QString, QString> env;
    std::string drawing;
  };
  const Case cases[] = {
      {"as it comes", "xcb", {}, *direct ? "default" : "software"},
      {"Mesa told to render in software", "xcb", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, "software"},
      {"Mesa told not to", "xcb", {{"LIBGL_ALWAYS_SOFTWARE", "0"}},
       *direct ? "default" : "software"},
      {"the user's OpenGL integration", "xcb", {{"QT_XCB_GL_INTEGRATION", "xcb_glx"}}, "default"},
      {"the user's Qt Quick back end", "xcb", {{"QT_QUICK_BACKEND", "software"}}, "default"},
      {"the user's graphics interface", "xcb", {{"QSG_RHI_BACKEND", "opengl"}}, "default"},
      {"offscreen", "offscreen", {}, "default"},
  };
  for (const Case& c : cases) {
    QProcess app;
    start(app, {}, "1", program(), c.platform,
          drawing_env(c.env));
    EXPECT_TRUE(app.waitForFinished(120000)) << c.what;
    EXPECT_EQ(app.exitCode(), 0) << c.what;
    const QByteArray out = app.readAllStandardOutput();
    EXPECT_TRUE(out.contains(QByteArray("launch-probe: drawing ") + c.drawing.c_str() + "\n"))
        << c.what << "\n" << out.toStdString();
    EXPECT_TRUE(out.contains("launch-probe: page loaded\n")) << c.what << "\n" << out.toStdString();
  }
}

// What the X server shows of a process's windows: the pixels of its largest viewable top-level
// window (found by its _NET_WM_PID, under a window manager's frame or not), as 0xRRGGBB.
class XWindowPixels {
 public:
  explicit XWindowPixels(const std::string& display)
      : connection_(xcb_connect(display.c_str(), nullptr)) {}
  ~XWindowPixels() { xcb_disconnect(connection_); }
  XWindowPixels(const XWindowPixels&) = delete;
  XWindowPixels& operator=(const XWindowPixels&) = delete;

  // How many pixels of the process's window have that colour (-1: no such window, or a pixel
  // format this reader does not know).
  long count(uint32_t pid, uint32_t rgb) {
    if (xcb_connection_has_error(connection_)) return -1;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    const xcb_atom_t pid_atom = atom("_NET_WM_PID");
    xcb_window_t best = 0;
    long best_area = 0;
    uint16_t width = 0, height = 0;
    for (xcb_window_t top : children(root)) {
      for (xcb_window_t w : with_children(top)) {
        if (property_cardinal(w, pid_atom) != pid) continue;
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, w), nullptr));
        Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, w), nullptr));
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const long area = long{geometry->width} * geometry->height;
        if (area > best_area) {
          best = w;
          best_area = area;
          width = geometry->width;
          height = geometry->height;
        }
      }
    }
    if (!best) return -1;
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, best, 0, 0, width, height, ~0u),
        nullptr));
    if (!image || image->depth < 24 ||
        xcb_get_image_data_length(image.get()) < static_cast<int>(best_area * 4))
      return -1;
    const uint8_t* data = xcb_get_image_data(image.get());
    long matching = 0;
    for (long i = 0; i < best_area; ++i) {  // 32 bits a pixel, blue first
      uint32_t pixel;
      std::memcpy(&pixel, data + i * 4, 4);
      if ((pixel & 0xffffffu) == rgb) ++matching;
    }
    return matching;
  }

 private:
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  template <typename T>
  using Reply = std::unique_ptr<T, Free>;

  xcb_atom_t atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(connection_,
                              xcb_intern_atom(connection_, 0,
                                              static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  std::vector<xcb_window_t> children(xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
  }
  std::vector<xcb_window_t> with_children(xcb_window_t window) {
    std::vector<xcb_window_t> all = children(window);
    all.insert(all.begin(), window);
    return all;
  }
  std::optional<uint32_t> property_cardinal(xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, property,
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4) return std::nullopt;
    uint32_t value;
    std::memcpy(&value, xcb_get_property_value(r.get()), 4);
    return value;
  }

  xcb_connection_t* connection_;
};

// The page reaches the screen whichever way it is drawn: a note's picture of one colour shows in
// the window's pixels as the X server has them.
TEST_F(Executable, OnAnXDisplayThePagesPicturesReachTheScreen) {
  const QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) GTEST_SKIP() << "no display";
  use_home("pixels-home");
  {  // the first launch makes the library
    QProcess app;
    start(app, {}, "1", program(), "xcb",
          drawing_env());
    ASSERT_TRUE(app.waitForFinished(120000));
  }
  constexpr uint32_t kSwatch = 0x12c456;
  const QString folder = QString::fromStdString(home_ + "/Documents/Radodora Markdown/Inbox");
  QImage swatch(160, 120, QImage::Format_RGB32);
  swatch.fill(QColor::fromRgb(kSwatch));
  ASSERT_TRUE(swatch.save(folder + "/swatch.png"));
  t::write_file(folder.toStdString() + "/Swatch.md", "# Swatch\n\n![swatch](swatch.png)\n");
  const Environment cases[] = {
      {"as it comes", {}},
      {"through OpenGL", {{"QT_XCB_GL_INTEGRATION", "xcb_glx"}}},
  };
  for (const Environment& c : cases) {
    QProcess app;
    start(app, {folder + "/Swatch.md"}, "stay",
          program(), "xcb", drawing_env(c.env));
    XWindowPixels pixels(display.toStdString());
    long seen = -1;
    // The picture's whole area, less what a scaled or partly covered picture could lose.
    const bool shown = t::run_until(
        [&] {
          seen = pixels.count(static_cast<uint32_t>(app.processId()), kSwatch);
          return seen >= 160 * 120 * 9 / 10;
        },
        60);
    EXPECT_TRUE(shown) << c.what << ": " << seen << " pixels of the picture's colour";
    quit(app);
  }
}

}  // namespace

namespace {

TEST(MenuHelpersBuild, AddMenuAppendsANewSubmenuItemEachTime) {
  auto bar = platform::appkit::Menu::make("Main");
  auto first = MenuHelpers::add_menu(*bar, "View", [](platform::appkit::Menu& m) {
    m.add_item_with_title("Dark Mode", "darkMode:");
  });
  auto second = MenuHelpers::add_menu(*bar, "View");
  ASSERT_EQ(bar->number_of_items(), 2);
  EXPECT_EQ(bar->item_at_index(0), first);
  EXPECT_EQ(bar->item_at_index(1), second);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->menu(), bar.get());
  EXPECT_EQ(first->submenu()->title(), "View");
  EXPECT_EQ(first->submenu()->supermenu(), bar.get());
  EXPECT_EQ(first->submenu()->number_of_items(), 1);
  EXPECT_TRUE(first->action().empty());                // opens its submenu, never sent as a command
  EXPECT_EQ(second->submenu()->number_of_items(), 0);  // filled later
}

}  // namespace
