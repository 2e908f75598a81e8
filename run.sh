#!/usr/bin/env bash
# Installs what is missing, builds and opens the editor on the sample library.
# Without a DISPLAY it runs the editor in a private Xvfb, saves a screenshot,
# prints its path and stops what it started.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >build/build.log 2>&1 || { tail -n 60 build/build.log; exit 1; }

export DAGDIR=${DAGDIR:-$ROOT/examples/dags}
export CELLDIR=${CELLDIR:-$ROOT/examples/cells}
# The sample library's top cell, read with its whole hierarchy.
ARGS=(-hry_load demo_top)

if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/vorna "${ARGS[@]}"
fi

TMPD=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMPD/display" 2>/dev/null &
XVFB_PID=$!
EDITOR_PID=""
trap 'kill $EDITOR_PID $XVFB_PID 2>/dev/null || true; rm -rf "$TMPD"' EXIT
for _ in $(seq 100); do [ -s "$TMPD/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$TMPD/display")"
build/bin/vorna "${ARGS[@]}" &
EDITOR_PID=$!
sleep 2
shot="$ROOT/build/vorna-screenshot.png"
xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
echo "No DISPLAY: the editor ran in a private Xvfb; screenshot: $shot"
