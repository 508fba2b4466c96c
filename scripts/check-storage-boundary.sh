#!/usr/bin/env bash
# Fails when code of the program outside its storage layer (app/core/storage)
# reaches SQLite itself or the layer's private headers: everything the
# program asks of the database goes through the layer.
set -euo pipefail
cd "$(dirname "$0")/.."

hits=$(git grep -n -E '#include <sqlite3\.h>|\bsqlite3_[a-z_0-9]+ *\(|"core/storage/(QueryPass|SqliteErrors)\.h"' \
  -- app ':!app/core/storage' || true)
if [ -n "$hits" ]; then
  echo "These lines reach SQLite outside app/core/storage:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "storage boundary: only app/core/storage calls SQLite"
