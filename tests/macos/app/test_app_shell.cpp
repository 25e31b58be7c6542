#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "macos/app/delegates/AppDelegate.h"
#include "macos/app/views/ShellWindow.h"
#include "tests/support/Support.h"

TEST(AppShell, LaunchShowsOneWindowTitledWithTheDisplayName) {
  AppDelegate delegate;
  delegate.application_did_finish_launching();
  ASSERT_NE(delegate.shell_window(), nullptr);
  EXPECT_EQ(delegate.shell_window()->title(), "Radodora Markdown");
  EXPECT_TRUE(delegate.shell_window()->is_visible());
}

// The real executable, headless: it starts, prints its banner, and quits cleanly when asked.
TEST(AppShell, TheExecutableQuitsCleanlyOnRequest) {
  const std::string home = radodora::testing::fixture_home() + "/app-home";
  QDir().mkpath(QString::fromStdString(home));
  QProcess app;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home + "/.config"));
  env.insert("XDG_DATA_HOME", QString::fromStdString(home + "/.local/share"));
  env.insert("XDG_CACHE_HOME", QString::fromStdString(home + "/.cache"));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  app.setProcessEnvironment(env);
  app.start(QCoreApplication::applicationDirPath() + "/radodora", {});
  ASSERT_TRUE(app.waitForStarted(10000));
  QByteArray out;
  ASSERT_TRUE(radodora::testing::run_until(
      [&] {
        app.waitForReadyRead(50);
        out += app.readAllStandardOutput();
        return out.contains("Radodora Markdown 1.7.0");
      },
      20));
  ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(10000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0);
  // A launch that changed nothing writes no settings.
  EXPECT_FALSE(
      QFile::exists(QString::fromStdString(home + "/.config/com.tolvenhart.radodora.json")));
}
