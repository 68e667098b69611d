#!/usr/bin/env bash
# Start-up time, CPU and peak memory of the vantor program: it runs the program RUNS times for
# SECONDS in a window (under Xvfb on DISPLAY :99, started here if nobody serves it) and headless,
# against a vantor-devserver of its own (free ports), with a cached configuration in the client's
# data folder (a first run fills it), then again with the server stopped, so that the cached copy is
# what the lobby applies. The window runs twice: --renderer accelerated (frames drawn by any GL, also
# Mesa's software one), then the default (auto: on a GPU if there is one, else in software). Per
# run: the start-up time the program logs ("first frame ... after exec"), user+system CPU seconds
# and peak RSS; then the medians of each mode.
#   bench/startup_cpu.sh [BUILD_DIR (build/gcc-release)] [SECONDS (3)] [RUNS (3)] [CPU (none)]
# CPU, when given, pins the program to that core (taskset -c).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/gcc-release}"
seconds="${2:-3}"
runs="${3:-3}"
cpu="${4:-}"
[[ -x "$build/vantor" && -x "$build/vantor-devserver" ]] || {
    echo "startup_cpu.sh: build $build/vantor and $build/vantor-devserver first" >&2
    exit 2
}
work="$(mktemp -d /tmp/vantor-startup.XXXXXX)"
devserver=""
xvfb=""
cleanup() {
    [[ -n "$devserver" ]] && { kill -TERM "$devserver" 2>/dev/null; wait "$devserver" 2>/dev/null || true; }
    [[ -n "$xvfb" ]] && { kill -TERM "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

"$build/vantor-devserver" --data "$work/dev" --port 0 --client-settings "$work/settings.json" \
    >"$work/devserver.log" 2>&1 &
devserver=$!
for _ in $(seq 100); do
    grep -q '^vantor-devserver: ready' "$work/devserver.log" 2>/dev/null && break
    sleep 0.1
done
grep -q '^vantor-devserver: ready' "$work/devserver.log" || {
    cat "$work/devserver.log" >&2
    exit 1
}

display=:99
if ! DISPLAY=$display xdpyinfo >/dev/null 2>&1 && [[ ! -e /tmp/.X11-unix/X99 ]]; then
    Xvfb $display -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X99 ]] && break
        sleep 0.1
    done
fi

pin=()
[[ -n "$cpu" ]] && pin=(taskset -c "$cpu")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# One run: prints "exec_ms cpu_s rss_kib".
run() {
    local log="$work/run.log"
    env "$@" /usr/bin/time -f 'time %U %S %M' "${pin[@]}" "$build/vantor" --data "$work/data" \
        --settings "$work/settings.json" --seconds "$seconds" ${headless:+--headless} \
        ${renderer:+--renderer "$renderer"} >"$log" 2>&1 || {
        cat "$log" >&2
        return 1
    }
    local startup cpu_s rss
    startup="$(sed -n 's/.*vantor: first frame \([0-9.]*\) ms after exec.*/\1/p' "$log" | head -1)"
    read -r cpu_s rss < <(awk '/^time / { printf "%.2f %d\n", $2 + $3, $4 }' "$log")
    echo "${startup:-?} $cpu_s $rss"
    grep -o 'vantor: first frame.*' "$log" >>"$work/breakdown.log"
}

measure() {
    local label="$1"
    shift
    : >"$work/rows"
    for _ in $(seq "$runs"); do
        run "$@" | tee -a "$work/rows" | awk -v l="$label" '{ printf "  %-26s start-up %7s ms  cpu %5s s  peak rss %7s KiB\n", l, $1, $2, $3 }'
    done
    printf "  %-26s median: start-up %s ms, cpu %s s, peak rss %s KiB\n" "$label" \
        "$(cut -d' ' -f1 "$work/rows" | median)" "$(cut -d' ' -f2 "$work/rows" | median)" \
        "$(cut -d' ' -f3 "$work/rows" | median)"
}

# The first launch stores the configuration; every measured run starts with it cached.
headless=1 run >/dev/null
: >"$work/breakdown.log"
echo "vantor start-up, $runs runs of $seconds s each (${build})"
headless="" renderer=accelerated measure "window (any GL), server up" DISPLAY=$display
headless="" renderer="" measure "window (auto), server up" DISPLAY=$display
headless=1 measure "headless, server up"
kill -TERM "$devserver" 2>/dev/null
wait "$devserver" 2>/dev/null || true
devserver=""
headless="" renderer=accelerated measure "window (any GL), cached" DISPLAY=$display
headless="" renderer="" measure "window (auto), cached copy" DISPLAY=$display
headless=1 measure "headless, cached copy"
echo "breakdowns:"
sed 's/^/  /' "$work/breakdown.log"
