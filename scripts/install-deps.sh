#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Does nothing when all of them are present already.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # the compiler cache every build goes through, and the linker of every build
  ccache lld
  # Qt 6 for the launcher
  qt6-base-dev qt6-declarative-dev qt6-svg-dev libgl-dev
  qml6-module-qtquick qml6-module-qtquick-layouts qml6-module-qtquick-window
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtqml
  qt6-qpa-plugins
  # libraries
  libarchive-dev zlib1g-dev libplist-dev libcurl4-openssl-dev libssl-dev nlohmann-json3-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev openssl curl
  # the sanitizer run: clang, its sanitizer runtimes, and llvm-symbolizer for
  # readable stacks
  clang libclang-rt-14-dev llvm
  # an independent reader and writer of zip archives for the archive tests and benchmark
  unzip zip
  # bsdtar, the anchor of the update unpack benchmark
  libarchive-tools
  # the launch script's shell and pseudo-terminal
  zsh util-linux
  # haulnet-cli's Proton helper scripts (the whole-program test runs them); tar for its archive
  python3 tar
  # a display for running the window without a desktop
  xvfb xauth
  # the real-Wine tests: Debian's Wine, and the MinGW cross compiler that builds our own small
  # Windows programs for them
  wine64 mingw-w64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
