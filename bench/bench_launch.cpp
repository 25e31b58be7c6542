// The application's launch as a user meets it: the real executable in a fresh home whose local
// library holds the generated library's 10,000 notes, timed from the process's start to the main
// window's first display and to the restored note's page loaded. The first launch indexes the
// library; a relaunch finds the index and the last selection. The executable reports both
// moments itself (RADODORA_LAUNCH_PROBE) and quits. Each launch is paired with a launch of Qt's
// own hello window (bench/launch_hello.cpp) in the same environment, right before or after it in
// turn: "times_hello" is the median window time over the median hello window time of the run.
//
// Goals: the window of a 10,000-note library within 300 ms and 4 times Qt's hello window, the
// restored page within 700 ms.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct LaunchTimes {
  double window_ms = -1;
  double page_ms = -1;
  std::string page;
};

class LaunchHome {
 public:
  LaunchHome() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    home_ = dir_.path();
    QDir().mkpath(home_ + "/runtime");
    QFile::setPermissions(home_ + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The generated library's shape: 10 top folders of 99 sub-folders, 10 notes in each folder.
    const QString library = home_ + "/Documents/Radodora Markdown/Library";
    for (int t = 0; t < 10; ++t) {
      const QString top = library + QString("/Top %1").arg(t);
      write_notes(top);
      for (int s = 0; s < 99; ++s) write_notes(top + QString("/Sub %1").arg(s));
    }
  }

  LaunchTimes launch(const QString& program = QString()) {
    QProcess app;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "/.config");
    env.insert("XDG_DATA_HOME", home_ + "/.local/share");
    env.insert("XDG_CACHE_HOME", home_ + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home_ + "/runtime");
    env.insert("XDG_DOCUMENTS_DIR", home_ + "/Documents");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("RADODORA_LAUNCH_PROBE", "1");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    app.start(
        program.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin/radodora" : program,
        {});
    if (!app.waitForStarted(10000)) throw std::runtime_error("the program did not start");
    LaunchTimes times;
    QByteArray out;
    while (clock.elapsed() < 180000) {
      app.waitForReadyRead(5);
      out += app.readAllStandardOutput();
      if (times.window_ms < 0 && out.contains("launch-probe: window"))
        times.window_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
      const qsizetype page = out.indexOf("launch-probe: page ");
      if (page >= 0 && out.indexOf('\n', page) > page) {
        times.page_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        times.page = out.mid(page + 19, out.indexOf('\n', page) - page - 19).toStdString();
        break;
      }
      if (app.state() == QProcess::NotRunning) {
        out += app.readAllStandardOutput();
        if (times.window_ms < 0 && out.contains("launch-probe: window"))
          times.window_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        break;
      }
    }
    if (!app.waitForFinished(60000)) app.kill();
    if (times.window_ms < 0) throw std::runtime_error("no window reported: " + out.toStdString());
    return times;
  }

 private:
  static void write_notes(const QString& folder) {
    QDir().mkpath(folder);
    for (int n = 0; n < 10; ++n) {
      QFile f(folder + QString("/Note %1.md").arg(n));
      if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a note");
      f.write("# Note\n\nSome text of the note.\n");
    }
  }

  QTemporaryDir dir_;
  QString home_;
};

// Qt's hello window launched the same way (its time to the first display).
double hello_ms(LaunchHome& home) {
  return home.launch(QCoreApplication::applicationDirPath() + "/launch_hello").window_ms;
}

// The launches of one benchmark and the hello windows around them.
struct Launches {
  std::vector<double> windows, pages, hellos;
  std::string page;

  void add(benchmark::State& state, LaunchHome& home) {
    const bool hello_first = windows.size() % 2 == 0;
    if (hello_first) hellos.push_back(hello_ms(home));
    const LaunchTimes t = home.launch();
    if (!hello_first) hellos.push_back(hello_ms(home));
    state.SetIterationTime(t.window_ms / 1000.0);
    windows.push_back(t.window_ms);
    pages.push_back(t.page_ms);
    page = t.page;
  }

  void report(benchmark::State& state) const {
    state.counters["window_ms"] = median(windows);
    state.counters["page_ms"] = median(pages);
    state.counters["hello_ms"] = median(hellos);
    state.counters["times_hello"] = median(windows) / median(hellos);
    state.SetLabel("restored page " + page);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  }
};

void BM_FirstLaunch(benchmark::State& state) {
  Launches launches;
  for (auto _ : state) {
    LaunchHome home;
    launches.add(state, home);
  }
  launches.report(state);
}
BENCHMARK(BM_FirstLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Relaunch(benchmark::State& state) {
  LaunchHome home;
  home.launch();  // indexes the library and selects the documentation's first entry
  Launches launches;
  for (auto _ : state)
    launches.add(state, home);
  launches.report(state);
}
BENCHMARK(BM_Relaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
