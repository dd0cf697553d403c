#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests use.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3 git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects
  qml6-module-qt-labs-folderlistmodel qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qttest qml6-module-qtpositioning qml6-module-qtmultimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  qt6-positioning-dev qt6-multimedia-dev qt6-svg-dev qt6-pdf-dev qt6-l10n-tools
  qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev
  libsqlite3-dev libssl-dev zlib1g-dev libminizip-dev libicu-dev libqrencode-dev libzxing-dev
  libgtest-dev libgmock-dev googletest
  fonts-noto-core fonts-material-design-icons-iconfont
  postgresql libpq-dev libcpp-httplib-dev
  xvfb xauth poppler-utils libxml2-utils
  xdotool x11-apps netpbm
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
