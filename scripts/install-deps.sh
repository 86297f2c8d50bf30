#!/usr/bin/env bash
# Installs the Debian 12 packages the build and tests need; does nothing when all are present.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build make lld python3
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-httpserver-dev qcoro-qt6-dev
  qt6-declarative-dev qt6-multimedia-dev qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript fonts-dejavu-core
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qt6-translations-l10n
  nlohmann-json3-dev libsqlite3-dev
  libserialport-dev libcups2-dev cups-daemon cups-client cups pkg-config libqrencode-dev libzbar-dev libzip-dev libssl-dev libsodium-dev
  chromium
  xvfb xauth xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
