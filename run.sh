#!/usr/bin/env bash
# Installs what is missing, builds and opens the editor on the designs named
# (default: the sample library's demo_top and typed_top), each read with its
# whole hierarchy. Without a DISPLAY it runs the editor in a private Xvfb,
# prints what each load printed, saves a screenshot of each design, prints
# their paths and stops what it started.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >build/build.log 2>&1 || { tail -n 60 build/build.log; exit 1; }

export DAGDIR=${DAGDIR:-$ROOT/examples/dags}
export CELLDIR=${CELLDIR:-$ROOT/examples/cells}
DESIGNS=("$@")
[ ${#DESIGNS[@]} -gt 0 ] || DESIGNS=(demo_top typed_top)

if [ -n "${DISPLAY:-}" ]; then
  for d in "${DESIGNS[@]}"; do build/bin/vorna -hry_load "$d" & done
  wait
  exit 0
fi

TMPD=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMPD/display" 2>/dev/null &
XVFB_PID=$!
EDITOR_PID=""
trap 'kill $EDITOR_PID $XVFB_PID 2>/dev/null || true; rm -rf "$TMPD"' EXIT
for _ in $(seq 100); do [ -s "$TMPD/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$TMPD/display")"
shots=()
for d in "${DESIGNS[@]}"; do
  echo "== vorna -hry_load $d"
  build/bin/vorna -hry_load "$d" &
  EDITOR_PID=$!
  sleep 2
  shot="$ROOT/build/vorna-$d.png"
  xwd -silent -root | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
  kill "$EDITOR_PID" 2>/dev/null || true
  wait "$EDITOR_PID" 2>/dev/null || true
  EDITOR_PID=""
  shots+=("$shot")
done
echo "No DISPLAY: the editor ran in a private Xvfb; screenshots: ${shots[*]}"
