#!/usr/bin/env bash
# Times one whole scan (every source, bench-whole-scan) against `du -s` of the same home tree, and
# beside gdu and ncdu when they are installed, in one run on a warm cache, and prints the ratios
# (goal: the scan within 1.5 times du -s) with the scan's peak memory (goal: under 500 MiB).
#   bench/whole-scan-vs-du.sh [--small] BUILD_DIR [TREE]
# BUILD_DIR holds a Release build (bench/bench-whole-scan). Without TREE a home tree of 300,000
# file entries and at most 1.5 GiB is generated for the run by the shared generator ($MAKE_TREE,
# by default make-tree.py in the shared bench folder beside the repository) and removed after it;
# --small uses the repository's own generator for 2,000 files.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
small=false
if [[ ${1:-} == --small ]]; then
  small=true
  shift
fi
program=${1:?usage: whole-scan-vs-du.sh [--small] BUILD_DIR [TREE]}/bench/bench-whole-scan
[[ -x $program ]] || { echo "no $program: build the bench-whole-scan target first" >&2; exit 1; }

tree=${2:-}
if [[ -z $tree ]]; then
  work=$(mktemp -d /var/tmp/quillmoor-whole-scan-XXXXXX)
  trap 'rm -rf "$work"' EXIT
  tree=$work/home
  if $small; then
    python3 "$here/make-home-tree.py" "$tree" --files 2000 >/dev/null
  else
    generator=${MAKE_TREE:-$here/../../shared/bench/make-tree.py}
    [[ -f $generator ]] || { echo "no generator at $generator: set MAKE_TREE" >&2; exit 1; }
    python3 "$generator" home "$tree" --files 300000 --budget 1536M --jobs 2 >/dev/null
  fi
fi

elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
timed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  elapsed "$start" "$EPOCHREALTIME"
}

du -s "$tree" >/dev/null  # warms the cache for every tool
echo "tree           $(du -sh "$tree" | cut -f1) on disk, $(find "$tree" | wc -l) entries"
du_seconds=$(timed du -s "$tree")
start=$EPOCHREALTIME
report=$("$program" "$tree")
scan_seconds=$(elapsed "$start" "$EPOCHREALTIME")
echo "$report"
echo "du -s          $du_seconds s"
echo "whole scan     $scan_seconds s (whole program)"
ratio() { awk -v a="$1" -v b="$2" -v name="$3" 'BEGIN { printf "%-14s %.2f\n", name, a / b }'; }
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
echo "goal           scan within 1.50 x du -s, peak memory under 500 MiB"
