#!/usr/bin/env bash
# Installs what the build and the tests need on Debian, only when something is
# missing, so that on a prepared machine it needs no network and no privileges.
set -euo pipefail
packages=(g++ make cmake libgtest-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    cat >&2 <<MESSAGE
install-build-deps.sh: missing packages: ${missing[*]}
Installing them needs root, and sudo is not available. Either run this script
as root (for example: su -c ./tools/install-build-deps.sh), or have an
administrator run:
  apt-get update && apt-get install -y ${missing[*]}
then run this script again.
MESSAGE
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
