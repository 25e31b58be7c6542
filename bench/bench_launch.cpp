// The application's launch as a user meets it: the real executable in a fresh home whose local
// library holds the generated library's 10,000 notes, timed from the process's start to the main
// window's first display and to the restored note's page on the screen. The first launch indexes
// the library; a relaunch finds the index and the last selection. Each is measured twice:
// offscreen (no display at all), and on an X display with a window manager as a user has one (the
// display named by DISPLAY, else an Xvfb this benchmark starts; openbox started on it when it has
// no window manager; `bench/LaunchDisplay.h`).
//
// The window's first display: offscreen, the moment the executable reports it is about to paint
// its window (RADODORA_LAUNCH_PROBE); on X, the moment this benchmark's own connection to the
// server sees the first drawing into the process's first mapped top-level window (the Damage
// extension): what a user sees, a window with the application's content in it. "map_ms" is when
// the server mapped that window.
//
// The restored page ("page_ms"): on X, the moment the content area, which the executable names
// in its window at the first display, is no longer blank in the server's pixels (read back after
// each drawing into the window); offscreen, where there are no pixels to read, the executable's
// report that the page has loaded. "loaded_ms" is that report on X too, "page_after_load_ms" the
// page on the screen after it, and "painted_ms" the executable's report that the view has drawn
// the page's first frame (the launch's refresh waits for it). A launch ends once the page is there
// and the launch's refresh has run: offscreen the executable quits then by itself, on X it is
// asked to (SIGTERM).
//
// Each launch is paired with a launch of Qt's own hello window (bench/launch_hello.cpp) on the
// same display, measured the same way, right before or after it in turn: "times_hello" is the
// median window time over the median hello window time.
//
// Goals: the relaunch's window within 4 times Qt's hello window on the display and its restored
// page within 700 ms; the first launch's window within 6 times the hello window.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/LaunchDisplay.h"

namespace {

using launch_display::Clock;

enum class Display { Offscreen, X };

// The X display and its watcher, made when the first benchmark on X runs and kept for the run.
struct XDisplay {
  launch_display::XSession session;
  launch_display::WindowWatcher watcher{session.display()};
};

XDisplay& x_display() {
  static std::unique_ptr<XDisplay> display;
  static std::string failure;
  if (!display && failure.empty()) {
    try {
      display = std::make_unique<XDisplay>();
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!display) throw std::runtime_error(failure);
  return *display;
}

struct LaunchTimes {
  double window_ms = -1;
  double map_ms = -1;  // X only
  double page_ms = -1;     // on X the page's pixels; offscreen the application's report of its load
  double loaded_ms = -1;   // the application's report that the page has loaded
  double painted_ms = -1;  // its report that the page painted its first frame
  double window_cpu_ms = -1;  // the process's processor time when its window was first drawn
  std::string page;
};
// The executable launched: build/bin/radodora, or the one RADODORA_BENCH_EXECUTABLE names (another
// build of it beside this one, to compare two builds in the same minutes).
QString application() {
  const QString named = qEnvironmentVariable("RADODORA_BENCH_EXECUTABLE");
  return named.isEmpty() ? QCoreApplication::applicationDirPath() + "/../bin/radodora" : named;
}

double ms_since(Clock::time_point start, Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t - start).count();
}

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

  // Launches the application, or Qt's hello window when a program is named, and waits for its
  // window and, for the application, its restored page and its launch's refresh.
  LaunchTimes launch(Display display, const QString& program = QString()) {
    const bool is_app = program.isEmpty();
    QProcess app;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home_);
    env.insert("XDG_CONFIG_HOME", home_ + "/.config");
    env.insert("XDG_DATA_HOME", home_ + "/.local/share");
    env.insert("XDG_CACHE_HOME", home_ + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home_ + "/runtime");
    env.insert("XDG_DOCUMENTS_DIR", home_ + "/Documents");
    XDisplay* x = nullptr;
    if (display == Display::X) {
      x = &x_display();
      env.insert("QT_QPA_PLATFORM", "xcb");
      env.insert("DISPLAY", QString::fromStdString(x->session.display()));
    } else {
      env.insert("QT_QPA_PLATFORM", "offscreen");
      env.remove("DISPLAY");
      env.remove("WAYLAND_DISPLAY");
    }
    // On X the application stays until its page has been seen on the screen and its refresh has
    // run, and is then asked to quit; offscreen it quits by itself after its refresh.
    env.insert("RADODORA_LAUNCH_PROBE", x && is_app ? "stay" : "1");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    const Clock::time_point start = Clock::now();
    app.start(is_app ? application() : program, {});
    if (!app.waitForStarted(10000)) throw std::runtime_error("the program did not start");
    const auto pid = static_cast<pid_t>(app.processId());
    LaunchTimes times;
    QByteArray out;
    qsizetype read = 0;  // the output's lines up to here have been read
    bool area_watched = false, refreshed = false;
    std::optional<Clock::time_point> ended, reported;
    bool area_blank = false;
    auto drawn = [&] {
      if (!x) return times.window_ms >= 0;
      const auto seen = x->watcher.first_drawn_window(pid);
      if (seen.mapped) times.map_ms = ms_since(start, *seen.mapped);
      if (seen.drawn) times.window_ms = ms_since(start, *seen.drawn);
      if (seen.area_drawn) times.page_ms = ms_since(start, *seen.area_drawn);
      area_blank = seen.area_blank_at_start;
      times.window_cpu_ms = seen.drawn_cpu_ms;
      return seen.drawn.has_value();
    };
    auto lines = [&](Clock::time_point now) {
      for (qsizetype end; (end = out.indexOf('\n', read)) >= 0; read = end + 1) {
        const QByteArray line = out.mid(read, end - read);
        if (!line.startsWith("launch-probe: ")) continue;
        const QByteArray what = line.mid(14);
        if (what == "window" && !x && times.window_ms < 0) {
          times.window_ms = ms_since(start, now);
          times.window_cpu_ms = launch_display::process_cpu_ms(pid);
        } else if (what.startsWith("content ") && x && !area_watched) {
          const auto v = what.mid(8).split(' ');
          if (v.size() != 4) throw std::runtime_error("a content area of other than 4 numbers");
          x->watcher.watch_area(pid, {v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()});
          area_watched = true;
        } else if (what.startsWith("page ") && times.loaded_ms < 0) {
          times.loaded_ms = ms_since(start, now);
          times.page = what.mid(5).toStdString();
          reported = now;
        } else if (what == "painted" && times.painted_ms < 0) {
          times.painted_ms = ms_since(start, now);
        } else if (what == "refreshed") {
          refreshed = true;
        }
      }
    };
    while (ms_since(start, Clock::now()) < 180000) {
      app.waitForReadyRead(5);
      out += app.readAllStandardOutput();
      const auto now = Clock::now();
      if (!ended && app.state() == QProcess::NotRunning) {
        ended = now;
        out += app.readAllStandardOutput();
      }
      lines(now);
      const bool window = drawn();
      if (!is_app) {
        if (window) break;
      } else if (x) {
        // The page is on the screen (or nothing was restored) and the refresh has run.
        const bool page = times.page_ms >= 0 || (reported && times.page != "loaded");
        if (window && page && refreshed) break;
        if (reported && ms_since(*reported, now) > 20000) break;
      } else if (ended) {
        break;
      }
      // The watcher's events of a window drawn just before the process ended are late at most
      // by a turn of its loop.
      if (ended && ms_since(*ended, now) > 2000) break;
    }
    if (is_app && app.state() != QProcess::NotRunning) app.terminate();
    if (!app.waitForFinished(60000)) app.kill();
    if (times.window_ms < 0) throw std::runtime_error("no window seen: " + out.toStdString());
    if (!is_app) return times;
    if (x && times.page == "loaded") {
      if (!area_watched)
        throw std::runtime_error("the application did not say where its content area is");
      if (!area_blank)
        throw std::runtime_error("the content area was not blank before the page was drawn");
      if (times.page_ms < 0)
        throw std::runtime_error("the restored page was never drawn into the content area");
    }
    if (!x) times.page_ms = times.loaded_ms;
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

// The launches of one benchmark and the hello windows around them.
struct Launches {
  Display display;
  std::vector<double> windows, maps, pages, loads, paints, after_loads, hellos, hello_maps,
      window_cpus, hello_cpus;
  std::string page;

  void add(benchmark::State& state, LaunchHome& home) {
    const bool hello_first = windows.size() % 2 == 0;
    if (hello_first) hello(home);
    const LaunchTimes t = home.launch(display);
    if (!hello_first) hello(home);
    state.SetIterationTime(t.window_ms / 1000.0);
    windows.push_back(t.window_ms);
    if (t.map_ms >= 0) maps.push_back(t.map_ms);
    if (t.window_cpu_ms >= 0) window_cpus.push_back(t.window_cpu_ms);
    pages.push_back(t.page_ms);
    loads.push_back(t.loaded_ms);
    if (t.painted_ms >= 0) paints.push_back(t.painted_ms);
    if (display == Display::X && t.page_ms >= 0 && t.loaded_ms >= 0)
      after_loads.push_back(t.page_ms - t.loaded_ms);
    page = t.page;
  }

  // Qt's hello window launched the same way.
  void hello(LaunchHome& home) {
    const LaunchTimes t =
        home.launch(display, QCoreApplication::applicationDirPath() + "/launch_hello");
    hellos.push_back(t.window_ms);
    if (t.map_ms >= 0) hello_maps.push_back(t.map_ms);
    if (t.window_cpu_ms >= 0) hello_cpus.push_back(t.window_cpu_ms);
  }

  void report(benchmark::State& state) const {
    state.counters["window_ms"] = median(windows);
    state.counters["page_ms"] = median(pages);
    state.counters["loaded_ms"] = median(loads);
    if (!paints.empty()) state.counters["painted_ms"] = median(paints);
    if (!after_loads.empty()) state.counters["page_after_load_ms"] = median(after_loads);
    state.counters["hello_ms"] = median(hellos);
    state.counters["times_hello"] = median(windows) / median(hellos);
    // Processor time to the window, which waits less on a busy machine than the clock does.
    if (!window_cpus.empty() && !hello_cpus.empty()) {
      state.counters["window_cpu_ms"] = median(window_cpus);
      state.counters["hello_cpu_ms"] = median(hello_cpus);
      state.counters["cpu_times_hello"] = median(window_cpus) / median(hello_cpus);
    }
    if (!maps.empty()) {
      state.counters["map_ms"] = median(maps);
      state.counters["hello_map_ms"] = median(hello_maps);
    }
    std::string label = "restored page " + page;
    if (display == Display::X) label += ", " + x_display().session.description();
    state.SetLabel(label);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
  }
};

bool display_ready(benchmark::State& state, Display display) {
  if (display == Display::Offscreen) return true;
  try {
    x_display();
    return true;
  } catch (const std::exception& e) {
    state.SkipWithError(("no X display: " + std::string(e.what())).c_str());
    return false;
  }
}

void BM_FirstLaunch(benchmark::State& state, Display display) {
  if (!display_ready(state, display)) return;
  Launches launches{display};
  try {
    for (auto _ : state) {
      state.PauseTiming();
      LaunchHome home;
      state.ResumeTiming();
      launches.add(state, home);
    }
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  launches.report(state);
}
BENCHMARK_CAPTURE(BM_FirstLaunch, offscreen, Display::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_FirstLaunch, x11, Display::X)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_Relaunch(benchmark::State& state, Display display) {
  if (!display_ready(state, display)) return;
  Launches launches{display};
  try {
    LaunchHome home;
    home.launch(display);  // indexes the library and selects the documentation's first entry
    for (auto _ : state)
      launches.add(state, home);
  } catch (const std::exception& e) {
    return state.SkipWithError(e.what());
  }
  launches.report(state);
}
BENCHMARK_CAPTURE(BM_Relaunch, offscreen, Display::Offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_Relaunch, x11, Display::X)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
