#!/usr/bin/env bash
# Installs what the build and the tests need on Debian, only when something is
# missing, so that on a prepared machine it needs no network and no privileges.
# With --training it adds what training the evaluation network needs
# (PyTorch and NumPy for Debian's own python3); nothing else asks for them.
set -euo pipefail
packages=(g++ make cmake libgtest-dev libbenchmark-dev python3)
if [ "${1:-}" = "--training" ]; then
  packages+=(python3-torch python3-numpy)
elif [ $# -gt 0 ]; then
  echo "usage: install-build-deps.sh [--training]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The browser board: judged by the programs, because a Node.js build from
# another source carries its own npm and conflicts with Debian's npm package.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ -x /usr/bin/chromium ] || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      cat >&2 <<MESSAGE
install-build-deps.sh: missing packages: ${missing[*]}
Installing them needs root, and sudo is not available. Either run this script
as root (for example: su -c ./tools/install-build-deps.sh), or have an
administrator run:
  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}
then run this script again.
MESSAGE
      exit 1
    fi
    as_root=(sudo)
  fi
  "${as_root[@]}" apt-get update
  # Recommended packages are desktop extras (Chromium's bring printing, Avahi and
  # Samba libraries, and upgrades of systemd and perl); the build, the tests and
  # the headless browser need none of them.
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The board's npm packages, again only when the lock file changed since the
# last install; playwright-core drives the Debian Chromium and never fetches one.
web="$(dirname "$0")/../web"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.installed-lock.json"; then
  (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
  cp "$web/package-lock.json" "$web/node_modules/.installed-lock.json"
fi
