#!/usr/bin/env bash
# Fails when a test, benchmark, fuzz target, CMake file or script reaches outside the repository:
# a user's clone has nothing beside it, so everything the build and the tests read lives here.
set -euo pipefail
cd "$(dirname "$0")/.."

# A path that climbs above the project root from one of its anchors, a sibling folder of the
# clone, or a machine-specific absolute folder.
pattern='(PROJECT_SOURCE_DIR|CMAKE_SOURCE_DIR|ZW_SOURCE_DIR)[}"]*/\.\.|\.\./shared|dirname[^)]*\)"?/\.\./\.\.|(^|[^A-Za-z0-9_./-])/(work|home|root|mnt)/'
hits=$(git grep -n -I -E "$pattern" -- tests bench fuzz cmake scripts app suite .ci \
  '*CMakeLists.txt' Makefile ':!scripts/check-repo-paths.sh' ':!tests/corpus' ':!fuzz/corpus' || true)
if [ -n "$hits" ]; then
  echo "These lines refer to paths outside the repository:" >&2
  echo "$hits" >&2
  exit 1
fi
echo "repository paths: nothing refers outside the clone"
