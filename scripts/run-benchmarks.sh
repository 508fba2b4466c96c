#!/usr/bin/env bash
# Runs every benchmark of BUILD_DIR; each ends with its "ratio" lines.
set -euo pipefail
build=${1:-build}
for bench in "$build"/bench/*_bench; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  QT_QPA_PLATFORM=offscreen "$bench" --benchmark_min_time=0.2
done
