#!/usr/bin/env bash
# npm-ci.sh SOURCE_DIR NODE_DIR
#
# Installs the browser tests' node packages into NODE_DIR (in the build tree)
# from the committed lock file, again only when the lock file has changed.
# No package script runs and no browser is downloaded: the tests use the
# system's chromium.
set -euo pipefail
src=$(cd "$1" && pwd)
mkdir -p "$2"
dst=$(cd "$2" && pwd)
stamp=$dst/node_modules/.pagora-package-lock.json
if [[ -f $stamp ]] && cmp -s "$src/package-lock.json" "$stamp"; then
  exit 0
fi
cp "$src/package.json" "$src/package-lock.json" "$dst/"
cd "$dst"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1
npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp "$src/package-lock.json" "$stamp"
