#!/usr/bin/env bash
# Figures of the browser flip-book viewer: time to the first page, page-turn
# frame times and browser memory for a 300-page book beside a 12-page one.
#
# Usage:   bash bench/browser_viewer.sh [BUILD_DIR]      (default: build)
# Builds pagora_make_test_book, installs playwright-core into the build tree
# (as the browser tests do) and drives Debian's chromium headless. The books
# are made once in $BENCH_CACHE (default /tmp/pagora-viewer-bench), about a
# minute for 300 pages of 1200x900.
#
# Environment (optional): RUNS (5) page loads timed per book, TURNS (30)
# pages turned, PAGE_SIZE (1200x900), BOOKS ("12 300") page counts, BENCH_CACHE.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
cmake --build "$build" --target pagora_make_test_book >/dev/null
node_dir=$build/tests/viewer/web/node
"$here/tests/viewer/web/npm-ci.sh" "$here/tests/viewer/web" "$node_dir"
export NODE_PATH=$node_dir/node_modules
export PAGORA_MAKE_TEST_BOOK=$build/tests/pagora_make_test_book
exec node "$here/bench/browser_viewer_bench.cjs"
