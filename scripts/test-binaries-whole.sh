#!/usr/bin/env bash
# Runs every test executable whole, all its tests in one process, as a developer who debugs one
# runs it: no filter, from an empty folder of its own. CTest runs each test in a process of its
# own, which hides a test that leaves state behind for the next (an observer still registered, a
# setting, an environment variable, a singleton) and a test that passes only after another; this
# run catches both. Fails if any executable fails, naming it and its failing tests.
#
#   scripts/test-binaries-whole.sh [-j N] [-b BUILD_DIR] [GTEST_ARGS...]
#
# GTEST_ARGS go to every executable, e.g. `--gtest_shuffle --gtest_random_seed=7`. Each
# executable's main chooses its platform as under CTest: offscreen, but for the web views that
# use the run's display when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
build_dir=${BUILD_DIR:-build}
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs=$2; shift 2 ;;
    -b) build_dir=$2; shift 2 ;;
    *) break ;;
  esac
done
# Far longer than any executable takes whole on two busy cores; only a hang meets it.
limit=${RADODORA_WHOLE_TIMEOUT:-900}

bin_dir=$(cd "$build_dir/bin" && pwd)
logs=$(mktemp -d /tmp/radodora-whole-XXXXXX)
# The largest executables (the application's and the web views') take longest: they start first,
# so that the small ones fill the gaps at the end.
mapfile -t binaries < <(cd "$bin_dir" && ls -S test_*)
if [ ${#binaries[@]} -eq 0 ]; then
  echo "No test executables in $bin_dir" >&2
  exit 1
fi

run_one() {
  local name=$1; shift
  local dir rc start
  dir=$(mktemp -d /tmp/radodora-whole-cwd-XXXXXX)
  start=$SECONDS
  (cd "$dir" && timeout -k 10 "$limit" "$bin_dir/$name" "$@" </dev/null >"$logs/$name.log" 2>&1)
  rc=$?
  rm -rf "$dir"
  echo "$rc $((SECONDS - start))" >"$logs/$name.rc"
}
export -f run_one
export bin_dir logs limit

start=$SECONDS
printf '%s\n' "${binaries[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$@"

failed=()
for name in "${binaries[@]}"; do
  read -r rc took <"$logs/$name.rc" 2>/dev/null || { rc=255; took=?; }
  if [ "$rc" != 0 ]; then
    failed+=("$name")
    if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
      why="did not end within ${limit} s"
    elif [ "$rc" -gt 128 ] 2>/dev/null; then
      why="ended by signal $((rc - 128))"
    else
      why="exit status $rc"
    fi
    echo "=== $name failed run whole ($why, ${took} s); its log: $logs/$name.log"
    # The failing tests as GoogleTest lists them at the end; a run that never got there (a crash,
    # a hang) names the test it was in and its last lines.
    if grep -q '^\[  FAILED  \] [0-9]* tests\?, listed below:' "$logs/$name.log"; then
      sed -n '/^\[  FAILED  \] [0-9]* tests\?, listed below:/,$p' "$logs/$name.log" |
        grep '^\[  FAILED  \] [^ ]*$'
    else
      grep '^\[  FAILED  \] .* ([0-9]* ms)$' "$logs/$name.log"
      echo "--- the last test it started: $(grep '^\[ RUN      \]' "$logs/$name.log" | tail -n 1 | cut -c14-)"
      echo "--- its last lines:"
      tail -n 15 "$logs/$name.log"
    fi
  fi
done
longest=$(for name in "${binaries[@]}"; do
            read -r _ took <"$logs/$name.rc" 2>/dev/null && echo "$took $name"
          done | sort -rn | head -n 3 | awk '{printf "%s%s %s s", (NR > 1 ? ", " : ""), $2, $1}')
echo "Whole test executables: ${#binaries[@]} run in $((SECONDS - start)) s (longest: $longest)," \
     "${#failed[@]} of them failing${failed:+: ${failed[*]}}"
if [ ${#failed[@]} -ne 0 ]; then
  exit 1
fi
rm -rf "$logs"
