#!/usr/bin/env bash
# Installs what building, running and testing Dalvero needs on Debian 12:
# Debian packages (only those missing) and the pinned npm packages.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config make git ca-certificates
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libsqlite3-dev libssl-dev libcpp-httplib-dev nlohmann-json3-dev
  liblzma-dev libexpat1-dev libzip-dev libpng-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-16 libclang-rt-16-dev libfuzzer-16-dev clang-format
  chromium xvfb xauth xdg-utils
  fonts-noto-cjk
  librsvg2-bin dpkg-dev desktop-file-utils dbus-daemon
  libmosquitto-dev mosquitto mosquitto-clients
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "Node.js 20 or newer is needed for the front-end build (found $(node --version))." >&2
  exit 1
fi

# The front end's packages, exactly as locked.
scripts/install_frontend_packages.sh
