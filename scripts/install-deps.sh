#!/usr/bin/env bash
# Installs the Debian packages the build, the editor and the tests need.
# Quick when everything is present: apt is only called for what is missing.
set -euo pipefail

PKGS=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev
      libmotif-dev libxt-dev libx11-dev libxmu-dev libxtst-dev libxfixes-dev libxres-dev
      libacl1-dev
      flex bison
      xvfb xfonts-base xfonts-75dpi
      x11-apps x11-utils netpbm
      clang libclang-rt-14-dev)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^ii'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
