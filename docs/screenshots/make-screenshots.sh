#!/usr/bin/env bash
# Pictures of the accounts and movements lists, the report chooser, a
# report and the preview of a bank statement import: the real program on an X server of its own (Xvfb), Italian locale,
# a copy of the delivered database with the demo data of demo-data.sql.
# Usage: make-screenshots.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target vantrelo_screenshots vantrelo_database
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/app/vantrelo.db3" "$work/"
sqlite3 "$work/vantrelo.db3" < "$root/docs/screenshots/demo-data.sql"
cp "$root/tests/corpus/statements/csv/01_punto_e_virgola_utf8.csv" "$work/estratto.csv"
LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 QT_QPA_PLATFORM=xcb \
  xvfb-run -a -s "-screen 0 1280x800x24" "$build/app/vantrelo_screenshots" "$work" "$root/docs/screenshots"
