#!/usr/bin/env python3
"""Runs the benchmarks that have a target and prints today's figures as the Markdown table of the
design notes' benchmark section: the machine and the load first, then one row a figure with its
target, the figure and whether it holds.

    bench/figures.py                 every benchmark below (about ten minutes)
    bench/figures.py launch pages    only the benchmarks whose program names hold these words
    BUILD_DIR=other bench/figures.py the benchmarks of another build folder

Each program runs once with Google Benchmark's JSON output; a figure is one counter of one
benchmark case. Benchmarks that need a display (the launch, the preview's memory, the print
dialog) get an Xvfb of their own: the launch starts one itself, the others are run under xvfb-run
on the X platform. Run it on a machine as quiet as you can get: the load is printed beside each program.
"""

import json
import os
import platform
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, os.environ.get("BUILD_DIR", "build"))

# (program, benchmark filter, extra environment, needs xvfb-run, rows)
# A row: (the benchmark's name as it is reported, a regular expression; the counter; the figure's
# label; the target as text; a check of the value, or None where the figure has no target).
at_most = lambda limit: (lambda v: v <= limit)

PROGRAMS = [
    ("bench_refresh", "BM_RefreshFromEmptyIndex/|BM_RefreshPeakMemory/|BM_RefreshUnchangedLibrary/",
     {}, False, [
        (r"^BM_RefreshFromEmptyIndex/", "times_floor", "refresh of 10,000 notes over walk + inserts",
         "≤ 1.5", at_most(1.5)),
        (r"^BM_RefreshFromEmptyIndex/", "cpu_times_floor", "the same in processor time", "–", None),
        (r"^BM_RefreshPeakMemory/", "KiB_per_node", "refresh's peak, KiB a node", "≤ 1.5",
         at_most(1.5)),
        (r"^BM_RefreshUnchangedLibrary/", "refresh_ms",
         "refresh of the unchanged 10,000 notes at a relaunch, ms", "–", None),
        (r"^BM_RefreshUnchangedLibrary/", "times_walk", "the same over the walk alone", "–", None),
    ]),
    ("bench_store", "BM_InsertTenThousandNodesInOneSave", {}, False, [
        (r"^BM_InsertTenThousandNodesInOneSave", "times_sqlite",
         "save of 10,000 nodes over SQLite's inserts around it", "≤ 1.5", at_most(1.5)),
        (r"^BM_InsertTenThousandNodesInOneSave", "times_sqlite_64",
         "the same over the 64-row insert after it", "≤ 1.5", at_most(1.5)),
        (r"^BM_InsertTenThousandNodesInOneSave", "times_lowest_sqlite_64",
         "median save over the run's lowest 64-row insert (not paired)", "–", None),
        (r"^BM_InsertTenThousandNodesInOneSave", "cpu_times_sqlite_64",
         "the save over the 64-row insert, processor time", "–", None),
    ]),
    ("bench_pages", "BM_PageBuild/|BM_PageBuildPeakMemory/", {}, False, [
        (r"^BM_PageBuild/bytes:10240/corpus:0", "times_node", "page build, 10 KB (feature corpus)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:102400/corpus:0", "times_node", "page build, 100 KB (feature)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:1048576/corpus:0", "times_node", "page build, 1 MB (feature)",
         "≤ 1.0", at_most(1.0)),
        (r"^BM_PageBuild/bytes:10240/corpus:1", "times_node", "page build, 10 KB (ordinary corpus)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:102400/corpus:1", "times_node", "page build, 100 KB (ordinary)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:1048576/corpus:1", "times_node", "page build, 1 MB (ordinary)",
         "≤ 1.0", at_most(1.0)),
        (r"^BM_PageBuild/bytes:5242880/corpus:1", "times_node", "page build, 5 MB (ordinary)",
         "≤ 1.0", at_most(1.0)),
        (r"^BM_PageBuild/bytes:10240/corpus:2", "times_node", "page build, 10 KB (mixed corpus)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:102400/corpus:2", "times_node", "page build, 100 KB (mixed)",
         "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuild/bytes:1048576/corpus:2", "times_node", "page build, 1 MB (mixed)",
         "≤ 1.0", at_most(1.0)),
        (r"^BM_PageBuild/bytes:5242880/corpus:2", "times_node", "page build, 5 MB (mixed)",
         "≤ 1.0", at_most(1.0)),
        (r"^BM_PageBuild/bytes:10240/corpus:1", "times_node_first",
         "page build after other work, 10 KB (ordinary)", "–", None),
        (r"^BM_PageBuildPeakMemory/bytes:5242880/corpus:1", "times_node",
         "peak of the 5 MB page build over node's (page written)", "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuildPeakMemory/bytes:5242880/corpus:1", "after_vs_before",
         "memory a second after the 5 MB build over before", "≤ 1.25", at_most(1.25)),
        (r"^BM_PageBuildPeakMemory/bytes:1048576/corpus:1", "times_node",
         "peak of the 1 MB page build over node's", "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuildPeakMemory/bytes:5242880/corpus:2", "times_node",
         "peak of the 5 MB page build over node's, mixed corpus", "≤ 1.2", at_most(1.2)),
        (r"^BM_PageBuildPeakMemory/bytes:5242880/corpus:2", "after_vs_before",
         "memory a second after the 5 MB build over before, mixed", "≤ 1.25", at_most(1.25)),
        (r"^BM_PageBuildPeakMemory/bytes:1048576/corpus:2", "times_node",
         "peak of the 1 MB page build over node's, mixed", "≤ 1.2", at_most(1.2)),
    ]),
    ("bench_markdown", "BM_FirstRenderInFreshProcess", {}, False, [
        (r"^BM_FirstRenderInFreshProcess/bytes:10240/before:0/ordinary:1", "times_node",
         "first render of 10 KB in a fresh process", "≤ 1.5", at_most(1.5)),
        (r"^BM_FirstRenderInFreshProcess/bytes:10240/before:1024/ordinary:1", "times_node",
         "the same after a 1 KB note", "≤ 1.5", at_most(1.5)),
        (r"^BM_FirstRenderInFreshProcess/bytes:10240/before:0/ordinary:0", "times_node",
         "first render of 10 KB, feature corpus", "≤ 1.5", at_most(1.5)),
    ]),
    ("bench_launch", "", {"DISPLAY": None}, False, [
        (r"^BM_Relaunch/x11", "times_hello", "relaunch on X: window over Qt's hello window",
         "≤ 4", at_most(4)),
        (r"^BM_Relaunch/x11", "window_ms", "relaunch on X: window, ms", "–", None),
        (r"^BM_Relaunch/x11", "page_ms", "relaunch on X: restored page on the screen, ms", "≤ 700",
         at_most(700)),
        (r"^BM_Relaunch/x11", "page_after_load_ms",
         "relaunch on X: restored page on the screen after its load, ms", "–", None),
        (r"^BM_FirstLaunch/x11", "times_hello", "first launch on X: window over hello", "≤ 6",
         at_most(6)),
        (r"^BM_FirstLaunch/x11", "page_ms", "first launch on X: its page on the screen, ms", "–",
         None),
        (r"^BM_Relaunch/offscreen", "times_hello", "relaunch offscreen: window over hello", "≤ 4",
         at_most(4)),
        (r"^BM_Relaunch/offscreen", "page_ms", "relaunch offscreen: restored page loaded, ms",
         "≤ 700", at_most(700)),
        (r"^BM_FirstLaunch/offscreen", "times_hello", "first launch offscreen: window over hello",
         "≤ 6", at_most(6)),
    ]),
    ("bench_preview_memory", "", {"QT_QPA_PLATFORM": "xcb"}, True, [
        (r"^BM_PreviewMemoryTwentyNotesAgainstOne", "times_one",
         "PSS with helpers, 20 notes shown over one", "≤ 1.5", at_most(1.5)),
    ]),
    ("bench_exports", "BM_PrintCommandToDialogShown", {"QT_QPA_PLATFORM": "xcb"}, True, [
        (r"^BM_PrintCommandToDialogShown/note:0", "@real_time_ms",
         "print command to dialog shown, 100 KB ordinary note, ms", "≤ 500", at_most(500)),
        (r"^BM_PrintCommandToDialogShown/note:1", "@real_time_ms",
         "print command to dialog shown, 1 MB note with math, ms", "–", None),
    ]),
    ("bench_date_detector", "", {}, False, [
        (r"^BM_DateDetectorNearDates/102400", "per_byte:ns", "date detector, 100 KB of near-dates, ns a byte",
         "flat", None),
        (r"^BM_DateDetectorNearDates/1048576", "per_byte:ns", "date detector, 1 MB of near-dates, ns a byte",
         "flat", None),
        (r"^BM_DateDetectorNearDates/1048576", "@real_time_ms", "date detector, 1 MB, ms", "< 1000",
         at_most(1000)),
    ]),
    ("bench_editor", "BM_TimerToPainted", {}, False, [
        (r"^BM_TimerToPainted/1048576", "@real_time_ms", "editor: pause to painted, 1 MB note, ms",
         "< 16", at_most(16)),
        (r"^BM_TimerToPaintedNoBlankLine/1048576", "@real_time_ms",
         "the same at the end of a note without a blank line, ms", "–", None),
    ]),
    ("bench_sidebar", "", {}, False, [
        (r"^BM_SidebarExpandBigFolder", "@real_time_ms", "sidebar: expand a 5,000-note folder, ms",
         "< 100", at_most(100)),
        (r"^BM_SidebarReloadAll", "@real_time_ms", "sidebar: reload 10,000 notes, ms", "< 100",
         at_most(100)),
    ]),
]

UNITS_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def load():
    try:
        with open("/proc/loadavg") as f:
            return f.read().split()[0]
    except OSError:
        return "?"


def machine():
    cpu = platform.processor() or "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{os.cpu_count()} cores, {cpu}"


def run(program, bench_filter, env_changes, xvfb):
    path = os.path.join(BUILD, "bench", program)
    if not os.access(path, os.X_OK):
        return None, f"{path} is not built"
    env = dict(os.environ)
    for key, value in env_changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    with tempfile.NamedTemporaryFile(suffix=".json", delete=False) as out:
        out_path = out.name
    command = [path, f"--benchmark_out={out_path}", "--benchmark_out_format=json"]
    if bench_filter:
        command.append(f"--benchmark_filter={bench_filter}")
    if xvfb and not env.get("DISPLAY"):
        if not shutil.which("xvfb-run"):
            return None, "xvfb-run is missing"
        command = ["xvfb-run", "-a", "-s", "-screen 0 1440x900x24"] + command
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          text=True)
    try:
        with open(out_path) as f:
            results = json.load(f).get("benchmarks", [])
    except (OSError, ValueError):
        results = []
    finally:
        os.unlink(out_path)
    if not results:
        return None, f"no results (exit {done.returncode}): {done.stderr.strip()[-300:]}"
    return results, None


def value_of(result, counter):
    # "@real_time_ms": the case's time in milliseconds; "name:ns": a counter in seconds, shown in
    # nanoseconds.
    if counter.endswith(":ns"):
        value = value_of(result, counter[:-3])
        return None if value is None else value * 1e9
    if counter == "@real_time_ms":
        return result["real_time"] * UNITS_MS.get(result.get("time_unit", "ns"), 1e-6)
    value = result.get(counter)
    return float(value) if isinstance(value, (int, float)) else None


def shown(value):
    if value is None:
        return "–"
    if abs(value) >= 100:
        return f"{value:,.0f}"
    return f"{value:.2f}"


def main(words):
    print(f"Machine: {machine()}; load (1 min) at the start {load()}.")
    print()
    print("| program (load) | figure | target | today | holds |")
    print("| --- | --- | --- | --- | --- |")
    for program, bench_filter, env_changes, xvfb, rows in PROGRAMS:
        if words and not any(w in program for w in words):
            continue
        before = load()
        results, error = run(program, bench_filter, env_changes, xvfb)
        where = f"`{program}` ({before})"
        if error:
            print(f"| {where} | {error} | | | |")
            continue
        for pattern, counter, label, target, check in rows:
            # A case run once gives its iteration; a case repeated gives its median.
            found = [r for r in results if re.search(pattern, r["name"])
                     and r.get("run_type", "iteration") == "iteration"
                     and "/repeats:" not in r["name"]]
            found = found or [r for r in results if re.search(pattern, r["name"])
                              and r.get("aggregate_name") == "median"]
            value = value_of(found[0], counter) if found else None
            holds = "–" if check is None or value is None else ("yes" if check(value) else "no")
            print(f"| {where} | {label} | {target} | {shown(value)} | {holds} |")
            sys.stdout.flush()


if __name__ == "__main__":
    main(sys.argv[1:])
