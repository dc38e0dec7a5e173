#!/usr/bin/env bash
# Times one whole scan (every source, bench-whole-scan) against `du -s` of the same home tree, and
# beside gdu and ncdu when they are installed, on a warm cache, in turns over several rounds (who
# goes first alternates), and prints each round, the medians and the ratio of the medians (goal:
# the scan within 1.5 times du -s) with the scan's largest peak memory (goal: under 500 MiB) and
# the load average before and after.
#   bench/whole-scan-vs-du.sh [--small] [--npm-projects] BUILD_DIR [TREE] [ROUNDS]
# BUILD_DIR holds a Release build (bench/bench-whole-scan). Without TREE (or with an empty one) a
# home tree of 300,000 file entries, or 200 with --small, is made for the run by the project's
# generator (make-home-tree.py) and removed after it; with --npm-projects a home of 20,000 small
# npm projects instead, or 200 with --small (goal there: within 1.3 times du -s on 2 cores and
# 0.7 times on 4; pin the run with taskset). ROUNDS: 5, or 1 with --small.
# QUILLMOOR_PYTHON names the interpreter that runs the generator (default: python3).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
small=false
projects=false
while [[ ${1:-} == --* ]]; do
  case $1 in
    --small) small=true ;;
    --npm-projects) projects=true ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
program=${1:?usage: whole-scan-vs-du.sh [--small] [--npm-projects] BUILD_DIR [TREE] [ROUNDS]}/bench/bench-whole-scan
[[ -x $program ]] || { echo "no $program: build the bench-whole-scan target first" >&2; exit 1; }
rounds=${3:-$($small && echo 1 || echo 5)}

tree=${2:-}
if [[ -z $tree ]]; then
  work=$(mktemp -d /var/tmp/quillmoor-whole-scan-XXXXXX)
  trap 'rm -rf "$work"' EXIT
  tree=$work/home
  if $projects; then
    shape=(--npm-projects "$($small && echo 200 || echo 20000)")
  else
    shape=(--files "$($small && echo 200 || echo 300000)")
  fi
  "${QUILLMOOR_PYTHON:-python3}" "$here/make-home-tree.py" "$tree" "${shape[@]}" >/dev/null
fi

elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
timed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  elapsed "$start" "$EPOCHREALTIME"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }
ratio() { awk -v a="$1" -v b="$2" -v name="$3" 'BEGIN { printf "%-14s %.2f\n", name, a / b }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

du -s "$tree" >/dev/null  # warms the cache for every tool
echo "tree           $(du -sh "$tree" | cut -f1) on disk, $(find "$tree" | wc -l) entries"
echo "load average   $(load) (before)"
du_times=() scan_times=() peaks=() report=
scan_once() {
  local start=$EPOCHREALTIME
  report=$("$program" "$tree")
  scan_times+=("$(elapsed "$start" "$EPOCHREALTIME")")
  peaks+=("$(awk '/^peak memory/ { print $3 }' <<<"$report")")
}
for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    du_times+=("$(timed du -s "$tree")")
    scan_once
  else
    scan_once
    du_times+=("$(timed du -s "$tree")")
  fi
  echo "round $round        scan ${scan_times[-1]} s (whole program, ${peaks[-1]} MiB), du -s ${du_times[-1]} s"
done
echo "$report"
du_seconds=$(median "${du_times[@]}")
scan_seconds=$(median "${scan_times[@]}")
echo "du -s          $du_seconds s (median of $rounds)"
echo "whole scan     $scan_seconds s (median of $rounds, whole program)"
echo "peak memory    $(printf '%s\n' "${peaks[@]}" | sort -g | tail -1) MiB (largest of $rounds)"
ratio "$scan_seconds" "$du_seconds" "scan / du -s"
if command -v gdu >/dev/null; then
  gdu_seconds=$(timed gdu --non-interactive --no-progress "$tree")
  echo "gdu            $gdu_seconds s"
  ratio "$scan_seconds" "$gdu_seconds" "scan / gdu"
fi
if command -v ncdu >/dev/null; then
  ncdu_seconds=$(timed ncdu -x -o /dev/null "$tree")
  echo "ncdu           $ncdu_seconds s"
  ratio "$scan_seconds" "$ncdu_seconds" "scan / ncdu"
fi
echo "load average   $(load) (after)"
echo "cores          $(nproc) (the processors this run may use)"
if $projects; then
  echo "goal           scan within 1.30 x du -s on 2 cores and 0.70 x on 4, peak memory under 500 MiB"
else
  echo "goal           scan within 1.50 x du -s, peak memory under 500 MiB"
fi
