#!/usr/bin/env bash
# The layers of the source tree, from the bottom up; a file may include
# headers of its own layer and of the layers below it only. The layers
# below the window code include no X or Motif header, and only main.cpp
# includes the start-up.
set -u
cd "${1:-$(dirname "$0")/../..}" || exit 2
layers=(base lang db edit ui/xm ui/program ui/draw ui/dialogs ui/modes ui/app)

layer_of() {  # path -> index in layers, or -1
  local i
  for ((i = ${#layers[@]} - 1; i >= 0; i--)); do
    case "$1" in "${layers[$i]}"/*) echo "$i"; return ;; esac
  done
  echo -1
}

faults=0
while IFS= read -r file; do
  from=$(layer_of "$file")
  [ "$from" -ge 0 ] || continue
  while IFS= read -r line; do
    target=${line#*\"}
    target=${target%%\"*}
    to=$(layer_of "$target")
    if [ "$to" -gt "$from" ]; then
      echo "$file includes $target, a layer above it (${layers[$from]} < ${layers[$to]})"
      faults=$((faults + 1))
    fi
    if [ "$target" = ui/app/startup.h ] && [ "$file" != ui/app/main.cpp ] && [ "$file" != ui/app/startup.cpp ]; then
      echo "$file includes the start-up"
      faults=$((faults + 1))
    fi
  done < <(grep -E '^#include "' "$file")
  if [ "$from" -le "$(layer_of edit/x)" ] && grep -qE '^#include <(X11|Xm)/' "$file"; then
    echo "$file, below the window code, includes an X or Motif header"
    faults=$((faults + 1))
  fi
done < <(find base lang db edit ui -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.l' -o -name '*.y' \) | sort)

if [ "$faults" -ne 0 ]; then
  echo "$faults include(s) out of their layers"
  exit 1
fi
echo "every include points down the layers: ${layers[*]}"
