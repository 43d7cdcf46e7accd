#!/usr/bin/env bash
# Starts Pagora from the build tree: the window when a display is present,
# otherwise a summary of the bundled sample album on the terminal, and the
# album published as a flip book in the build tree.
set -euo pipefail
build=$1
sample=$2
bin="$build/bin/pagora"

# A root shell on a fresh machine often has no session runtime folder; Qt
# would fall back to one of its own and warn about it on every start.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
  export XDG_RUNTIME_DIR="/tmp/runtime-$(id -u)"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] && "$bin" --has-window 2>/dev/null; then
  exec "$bin" "$sample"
fi

echo "No display: showing the bundled sample album."
"$bin" info "$sample"

out="$(cd "$build" && pwd)/sample-book"
echo "Publishing the sample album to $out"
"$bin" publish "$sample" --type html --out "$out"
echo "Open $out/HTML/book.html in a browser to leaf through it."
