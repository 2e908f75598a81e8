#!/usr/bin/env bash
# Installs what is missing, builds (normal and sanitizer builds, plus the
# fuzz targets), starts a private Xvfb and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
JOBS=$(nproc)
FUZZ_SECONDS=${VORNA_FUZZ_SECONDS:-15}

./scripts/install-deps.sh

configure() {  # dir, cmake options...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNA_WERROR=ON "$@" >/dev/null
  mkdir -p "$dir"
  if ! cmake --build "$dir" -j "$JOBS" >"$dir/build.log" 2>&1; then
    grep -v '^\[' "$dir/build.log" | tail -n 80; exit 1
  fi
}

echo "== build (normal)"
configure build
echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
configure build-asan -DVORNA_SANITIZE=ON -DVORNA_BENCH=OFF
echo "== build (fuzz targets)"
CC=clang CXX=clang++ configure build-fuzz -DVORNA_FUZZ=ON -DVORNA_UI=OFF -DVORNA_BENCH=OFF

# A private X server for the editor's tests; fonts are installed before it
# starts, since it reads its font path only then. Without -noreset the server
# resets whenever its last client leaves, and an editor connecting at that
# moment loses its connection: the tests start and end many editors in turn.
XVFB_PID=""
cleanup() { [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; rm -rf "${TMPD:-}"; }
trap cleanup EXIT
TMPD=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$TMPD/display" 2>"$TMPD/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$TMPD/display" ] && break; sleep 0.05; done
[ -s "$TMPD/display" ] || { echo "Xvfb did not start"; cat "$TMPD/xvfb.log"; exit 1; }
export DISPLAY=":$(head -n1 "$TMPD/display")"
export XAPPLRESDIR="$TMPD"   # no app-defaults file may hide the fallback resources

passed=0; failed=0; skipped=0
count() {  # adds a ctest log's totals to passed/failed
  local line total nfail nskip
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n1 || true)
  [ -n "$line" ] || { failed=$((failed + 1)); return; }
  nfail=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"$line")
  nskip=$(grep -cE '^[[:space:]]+[0-9]+ - .* \((Skipped|Disabled)\)$' "$1" || true)
  passed=$((passed + total - nfail - nskip)); failed=$((failed + nfail)); skipped=$((skipped + nskip))
}

# The targets are independent and single-threaded: they run side by side.
echo "== fuzz targets (${FUZZ_SECONDS}s each, side by side)"
shopt -s nullglob
fuzz_pids=()
for f in build-fuzz/bin/fuzz_*; do
  name=$(basename "$f")
  seeds="$ROOT/tests/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$TMPD/$name"
  "$f" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$TMPD/$name" "$seeds" \
    >"$TMPD/$name.log" 2>&1 &
  fuzz_pids+=("$!:$name")
done
for entry in "${fuzz_pids[@]}"; do
  name=${entry#*:}
  if wait "${entry%%:*}"; then
    echo "$name: ok"; passed=$((passed + 1))
  else
    echo "$name: FAILED"; tail -n 40 "$TMPD/$name.log"; failed=$((failed + 1))
  fi
done

status=0
for dir in build build-asan; do
  echo "== ctest ($dir)"
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 300 \
    >"$TMPD/ctest-$dir.log" 2>&1 || status=1
  grep -vE '^ *([0-9]+/[0-9]+ Test +#[0-9]+: .* Passed| +Start +[0-9]+:)' "$TMPD/ctest-$dir.log" || true
  count "$TMPD/ctest-$dir.log"
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
