#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine.
# Idempotent: when every package is there and web/node_modules matches the
# lockfile, it only checks and returns.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev libqt6webenginecore6-bin qt6-l10n-tools
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libsodium-dev libidn2-dev libzip-dev
  libbrotli-dev brotli libsdl2-dev libpng-dev librsvg2-bin minisign openssl
  libx11-dev libxi-dev libxfixes-dev libxext-dev libxtst-dev libx11-xcb-dev
  libxcb1-dev libxcb-xinput-dev libxcb-shape0-dev libxcb-xfixes0-dev libxcb-ewmh-dev
  libxcb-randr0-dev pci.ids
  libxcb-res0-dev libglib2.0-dev
  nsis
  googletest libgtest-dev libgmock-dev libbenchmark-dev strace
  clang libclang-rt-14-dev
  xvfb xauth openbox xcompmgr trayer xdotool wmctrl x11-utils x11-xserver-utils imagemagick
  chromium fonts-dejavu-core fonts-noto-cjk fonts-thai-tlwg
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # node and npm may come from elsewhere than Debian; a working binary is enough.
    case "$p" in
      nodejs) command -v node >/dev/null && continue ;;
      npm) command -v npm >/dev/null && continue ;;
    esac
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${#missing[@]} Debian packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all Debian packages present"
fi

# npm ci only when the installed tree does not match the lockfile.
cd "$root/web"
stamp=node_modules/.nolu-lock-stamp
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "setup: web dependencies up to date"
else
  echo "setup: npm ci in web/"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > "$stamp"
fi
