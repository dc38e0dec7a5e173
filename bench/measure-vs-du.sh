#!/usr/bin/env bash
# Times the measurer against `du -s` on the same tree, in one run, on a warm cache, and prints the
# ratio (goal: at most 1.2) and the measurer's peak memory.
#   bench/measure-vs-du.sh BUILD_DIR [TREE]
# BUILD_DIR holds a Release build (bench/bench-measure-folder). TREE defaults to
# /var/tmp/quillmoor-bench-tree and is generated (1,000,000 file entries, about 6 GiB) when missing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=${1:?usage: measure-vs-du.sh BUILD_DIR [TREE]}/bench/bench-measure-folder
tree=${2:-/var/tmp/quillmoor-bench-tree}
[[ -x $program ]] || { echo "no $program: build the bench-measure-folder target first" >&2; exit 1; }

if [[ ! -d $tree ]]; then
  python3 "$here/../../shared/bench/make-tree.py" home "$tree" --jobs "$(nproc)" >/dev/null
fi

elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

du -s "$tree" >/dev/null  # warm the cache
start=$EPOCHREALTIME
du -s "$tree" >/dev/null
du_seconds=$(elapsed "$start" "$EPOCHREALTIME")
start=$EPOCHREALTIME
report=$("$program" "$tree")
measure_seconds=$(elapsed "$start" "$EPOCHREALTIME")

echo "$report"
echo "du -s          $du_seconds s"
echo "measure        $measure_seconds s (whole program)"
awk -v m="$measure_seconds" -v d="$du_seconds" 'BEGIN { printf "ratio          %.2f (goal: at most 1.20)\n", m / d }'
