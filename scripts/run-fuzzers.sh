#!/usr/bin/env bash
# Runs every libFuzzer target of BUILD_DIR for SECONDS each, growing its
# corpus in fuzz/corpus/<name>/.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for fuzzer in "$build"/fuzz/*_fuzzer; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer" _fuzzer)
  corpus="$root/fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "== $name for ${seconds}s"
  QT_QPA_PLATFORM=offscreen "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=4096 \
    -artifact_prefix="$build/fuzz/$name-" "$corpus" || status=1
done
exit $status
